// RunInputs: the input files of a run, compared by inode.
#include "batch/RunInputs.h"

#include <sys/stat.h>

#include "analysis/GenotypeSources.h"
#include "analysis/PlinkFileset.h"

namespace pelmark::batch {

// Names the files a run opens, by the input form InputFormOf reports, and tells whether two paths
// reach one file by device and inode, so that links and other spellings match.
std::vector<std::string> InputFilesOf(const BatchOptions& options) {
  switch (InputFormOf(options.pedigreeFile)) {
    case InputForm::PlinkBinary: {
      const PlinkFileset fileset(options.pedigreeFile);
      return {fileset.BedPath(), fileset.BimPath(), fileset.FamPath()};
    }
    case InputForm::Vcf:
      return {options.pedigreeFile, options.vcfPedigreeFile};
    case InputForm::Linkage:
      break;
  }
  return {options.pedigreeFile};
}

// A path that stat cannot reach, such as an output not made yet, gives false.
bool SameExistingFile(const std::string& a, const std::string& b) {
  struct stat first, second;
  return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

}  // namespace pelmark::batch
