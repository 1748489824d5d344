// Errors as values: how the core reports a condition a load cannot go on
// from (a broken file, a pedigree too large, memory running out, a stop the
// caller asked for).
//
// Inside the core, RaiseError formats the message like printf into an
// ErrorRaised exception; the public entry points (the analysis, the
// readers) catch it with CatchErrors and hand the caller an Error value.
// Nothing in the core ends the process or keeps the message anywhere but in
// the Error itself: what to do with it is the caller's choice.
#ifndef PELMARK_LIB_ERROR_H_
#define PELMARK_LIB_ERROR_H_

#include <exception>
#include <functional>
#include <optional>
#include <string>

namespace pelmark {

enum class ErrorKind {
  Input,        // the input is broken or cannot be analysed
  OutOfMemory,  // memory ran out (or an allocation limit was reached)
  Cancelled,    // the caller asked the work to stop (ProgressSink::StopRequested)
};

struct Error {
  ErrorKind kind = ErrorKind::Input;
  std::string message;
};

// What a step that can fail gives back: no value when it succeeded.
using ErrorOutcome = std::optional<Error>;

// The message of every ErrorKind::OutOfMemory error.
extern const char* const OutOfMemoryMessage;
// The message of every ErrorKind::Cancelled error.
extern const char* const CancelledMessage;

// The exception that carries an Error from where it is raised to the entry
// point that turns it into a value. what() is the message.
class ErrorRaised : public std::exception {
 public:
  explicit ErrorRaised(Error error) : error_(std::move(error)) {}
  const Error& error() const { return error_; }
  const char* what() const noexcept override { return error_.message.c_str(); }

 private:
  Error error_;
};

// Throws ErrorRaised with an ErrorKind::Input error of the formatted text
// (any length).
[[noreturn]] void RaiseError(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Throws ErrorRaised with the ErrorKind::Cancelled error.
[[noreturn]] void RaiseCancelled();

// Raises outcome's error again (inside the core, where a step that gives
// back a value is called by one that raises); nothing when there is none.
void RaiseIfError(ErrorOutcome outcome);

// Runs work and returns no value when it returns normally; the Error when it
// raised one; an ErrorKind::OutOfMemory error when it threw std::bad_alloc
// or std::length_error (a size beyond any allocation). Other exceptions
// pass through.
ErrorOutcome CatchErrors(const std::function<void()>& work);

}  // namespace pelmark

#endif  // PELMARK_LIB_ERROR_H_
