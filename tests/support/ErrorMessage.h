// ErrorMessageOf: the message of the error a piece of work raises, for tests
// that check the core's messages as values.
#ifndef PELMARK_TESTS_SUPPORT_ERRORMESSAGE_H_
#define PELMARK_TESTS_SUPPORT_ERRORMESSAGE_H_

#include <functional>
#include <string>

#include "lib/Error.h"

// The message of the Error work raised (or gave back through RaiseIfError),
// or "(no error)" when it ran through.
inline std::string ErrorMessageOf(const std::function<void()>& work) {
  const pelmark::ErrorOutcome failure = pelmark::CatchErrors(work);
  return failure ? failure->message : std::string("(no error)");
}

#endif  // PELMARK_TESTS_SUPPORT_ERRORMESSAGE_H_
