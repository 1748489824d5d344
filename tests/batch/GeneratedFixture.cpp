// The generated pedigree of the batch tests.
#include "tests/batch/GeneratedFixture.h"

#include "tests/batch/BatchProcess.h"
#include "tools/generator/PedigreeGenerator.h"

std::string GeneratedFixture() {
  // Lives until the test process ends; its destructor removes the file.
  static TempFolder folder;
  static std::string path;
  if (path.empty()) {
    GeneratorOptions options;
    options.seed = 11;
    options.familyCount = 12;
    options.familySize = 7;
    options.threeGenerationShare = 0.5;
    options.markerCount = 80;
    options.missingRate = 0.1;
    options.plantProblems = true;
    path = folder.File("generated.ped");
    WriteFileText(path, GeneratePedigree(options).text);
  }
  return path;
}
