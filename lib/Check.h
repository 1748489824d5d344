// Always-on assertions.
//
// PELMARK_CHECK(condition) stops the program when the condition is false, in
// every build type (Release included): it prints
//   <file>:<line>: Assertion `<condition>' failed.
// to standard error and aborts. Used for index preconditions that must never
// be silently skipped.
#ifndef PELMARK_LIB_CHECK_H_
#define PELMARK_LIB_CHECK_H_

namespace pelmark {

[[noreturn]] void CheckFailed(const char* condition, const char* file, int line);

#define PELMARK_CHECK(condition) \
  ((condition) ? static_cast<void>(0) : ::pelmark::CheckFailed(#condition, __FILE__, __LINE__))

}  // namespace pelmark

#endif  // PELMARK_LIB_CHECK_H_
