/*
 * Tells a genotype input's form from its extension first, and looks at the disk only when no known
 * extension matches.
 */
#include "analysis/GenotypeSources.h"

#include <sys/stat.h>

#include <cctype>

namespace pelmark {

namespace {

// The suffix must be given in lowercase, since only the text's characters are folded.
bool EndsWithNoCase(const std::string& text, const char* suffix) {
  const std::string tail(suffix);
  if (text.size() < tail.size()) return false;
  for (size_t i = 0; i < tail.size(); i++) {
    const unsigned char c = static_cast<unsigned char>(text[text.size() - tail.size() + i]);
    if (std::tolower(c) != tail[i]) return false;
  }
  return true;
}

bool IsFile(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

InputForm InputFormOf(const std::string& path) {
  if (EndsWithNoCase(path, ".bed")) return InputForm::PlinkBinary;
  if (EndsWithNoCase(path, ".vcf") || EndsWithNoCase(path, ".vcf.gz") ||
      EndsWithNoCase(path, ".bcf"))
    return InputForm::Vcf;
  // An existing regular file wins over a prefix: "study" beside study.bed is PlinkBinary only
  // while "study" itself is no file.
  if (!IsFile(path) && IsFile(path + ".bed")) return InputForm::PlinkBinary;
  return InputForm::Linkage;
}

}  // namespace pelmark
