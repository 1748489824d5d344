// StopRequest: how long work in the core's lower layers (the Linkage
// reader, a one-time read of an input) learns that its caller wants it to
// stop, without knowing who asks. The analysis makes one from its
// ProgressSink (analysis/Progress.h).
#ifndef PELMARK_LIB_STOPREQUEST_H_
#define PELMARK_LIB_STOPREQUEST_H_

#include <functional>

namespace pelmark {

// Answers true when the work should stop now; an empty one never does. It
// is asked from the thread that runs the work, every so often.
using StopRequest = std::function<bool()>;

// True when stop is given and asks to stop.
inline bool StopAsked(const StopRequest& stop) { return stop && stop(); }

}  // namespace pelmark

#endif  // PELMARK_LIB_STOPREQUEST_H_
