// CheckFailed: the reporting half of PELMARK_CHECK.

#include "lib/Check.h"

#include <cstdio>
#include <cstdlib>

namespace pelmark {

void CheckFailed(const char* condition, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: Assertion `%s' failed.\n", file, line, condition);
  std::fflush(stderr);
  std::abort();
}

}  // namespace pelmark
