// RaiseError and CatchErrors: errors carried as exceptions inside the core
// and handed out as values at its entry points.
#include "lib/Error.h"

#include <cstdarg>
#include <cstdio>
#include <new>
#include <stdexcept>

namespace pelmark {

const char* const OutOfMemoryMessage =
    "Out of memory: the pedigree file needs more memory than this computer can give";
const char* const CancelledMessage = "The analysis was cancelled";

void RaiseError(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  va_list measuring;
  va_copy(measuring, arguments);
  const int length = std::vsnprintf(nullptr, 0, format, measuring);
  va_end(measuring);
  Error error;
  if (length > 0) {
    error.message.resize(static_cast<size_t>(length));
    // vsnprintf writes the terminating zero into the string's own spare byte.
    std::vsnprintf(error.message.data(), error.message.size() + 1, format, arguments);
  }
  va_end(arguments);
  throw ErrorRaised(std::move(error));
}

void RaiseCancelled() { throw ErrorRaised(Error{ErrorKind::Cancelled, CancelledMessage}); }

void RaiseIfError(ErrorOutcome outcome) {
  if (outcome) throw ErrorRaised(std::move(*outcome));
}

ErrorOutcome CatchErrors(const std::function<void()>& work) {
  try {
    work();
  } catch (const ErrorRaised& raised) {
    return raised.error();
  } catch (const std::bad_alloc&) {
    return Error{ErrorKind::OutOfMemory, OutOfMemoryMessage};
  } catch (const std::length_error&) {
    return Error{ErrorKind::OutOfMemory, OutOfMemoryMessage};
  }
  return std::nullopt;
}

}  // namespace pelmark
