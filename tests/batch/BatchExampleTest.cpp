// The bundled example: the committed file is what the generator makes from
// the options in examples/README.md, and the batch tool puts every planted
// problem at the top of its list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/batch/BatchProcess.h"
#include "tools/generator/PedigreeGenerator.h"

namespace {

const std::string ExampleFile = std::string(PELMARK_EXAMPLES) + "/example.ped";

// The options of the command in examples/README.md:
// pelmark-generate --seed 2024 --families 36 --size 6 --three-generation 0.3
//   --markers 250 --multiallelic 0.3 --missing 0.02 --plant
GeneratorOptions ExampleOptions() {
  GeneratorOptions options;
  options.seed = 2024;
  options.familyCount = 36;
  options.familySize = 6;
  options.threeGenerationShare = 0.3;
  options.markerCount = 250;
  options.multiallelicShare = 0.3;
  options.missingRate = 0.02;
  options.plantProblems = true;
  return options;
}

TEST(BatchExample, FileIsWhatTheGeneratorMakes) {
  std::string committed = ReadFileText(ExampleFile);
  ASSERT_FALSE(committed.empty()) << ExampleFile;
  EXPECT_LT(committed.size(), 1000000u);
  EXPECT_TRUE(committed == GeneratePedigree(ExampleOptions()).text)
      << "examples/example.ped is out of date: regenerate it with the command in "
         "examples/README.md";
}

TEST(BatchExample, PlantedProblemsLeadTheList) {
  GeneratedPedigree generated = GeneratePedigree(ExampleOptions());
  ASSERT_EQ(generated.problems.size(), 5u);
  TempFolder folder;
  // One row per problem, and one more: the swap shows in both families.
  const size_t rows = generated.problems.size() + 1;
  BatchResult result = RunBatch({"--top", std::to_string(rows), ExampleFile}, folder.path());
  ASSERT_EQ(result.status, 0) << result.err;
  std::vector<std::string> lines = SplitLines(result.out);
  ASSERT_EQ(lines.size(), rows + 1);
  for (const PlantedProblem& problem : generated.problems) {
    bool listed = false;
    for (size_t i = 1; i < lines.size() && !listed; i++) {
      // A row points at the problem when it names one of its persons.
      for (const PersonRef& person : problem.persons) {
        std::string label = " " + person.familyId + "->" + person.personId + " ";
        if ((lines[i] + " ").find(label) != std::string::npos) listed = true;
      }
    }
    EXPECT_TRUE(listed) << ProblemKindName(problem.kind) << ": " << problem.description << "\n"
                        << result.out;
  }
}

}  // namespace
