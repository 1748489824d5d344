// FatalError: format into one static buffer, hand to the sink, exit(1).

#include "lib/FatalError.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {

// One buffer serves every call: FatalError never returns.
char messageBuffer[4096];

void WriteToStandardError(const char* message) {
  std::fputs(message, stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

FatalErrorSink currentSink = WriteToStandardError;

}  // namespace

FatalErrorSink SetFatalErrorSink(FatalErrorSink sink) {
  const FatalErrorSink previous = currentSink;
  currentSink = sink != nullptr ? sink : WriteToStandardError;
  return previous;
}

void FatalError(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  // vsnprintf never writes past the buffer; a longer message is cut.
  std::vsnprintf(messageBuffer, sizeof(messageBuffer), format, arguments);
  va_end(arguments);
  currentSink(messageBuffer);
  std::exit(1);
}
