// RunInputs: the input files of a run, compared by inode; a one-time read.
#include "batch/RunInputs.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "analysis/GenotypeSources.h"
#include "analysis/PlinkFileset.h"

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

bool SameExistingFile(const std::string& a, const std::string& b) {
  struct stat first, second;
  return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool IsRegularFile(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

bool ReadInputOnce(const std::string& path, std::string* text) {
  FILE* file = std::fopen(path.c_str(), "r");
  if (file == nullptr) return false;
  text->clear();
  char block[1 << 16];
  size_t got = 0;
  while ((got = std::fread(block, 1, sizeof(block), file)) > 0) {
    text->append(block, got);
    if (std::memchr(block, '\0', got) != nullptr) break;
  }
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  return !failed;
}
