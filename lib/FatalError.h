// The one way the core reports a condition it cannot go on from.
//
// FatalError formats its message like printf into a 4 096-byte buffer (a
// longer message is cut at 4 095 characters, never overrun), hands the text
// to the installed sink, and ends the process with exit status 1. It never
// returns. The default sink writes the message and a line feed to standard
// error; the desktop program installs a sink that shows a modal error box.
#ifndef PELMARK_LIB_FATALERROR_H_
#define PELMARK_LIB_FATALERROR_H_

// Receives the formatted message. May block (a modal box); must not exit
// itself. FatalError ends the process after the sink returns. A sink may
// instead throw an exception, which then leaves FatalError in place of the
// exit: only the fuzz targets do, to go on with the next input.
using FatalErrorSink = void (*)(const char* message);

// Installs sink (nullptr restores the default) and returns the previous one.
FatalErrorSink SetFatalErrorSink(FatalErrorSink sink);

[[noreturn]] void FatalError(const char* format, ...)
    __attribute__((format(printf, 1, 2)));

#endif  // PELMARK_LIB_FATALERROR_H_
