/*
 * Turns a sink's wish to stop into a raised Cancelled error, or into a callable lower layers can
 * poll.
 */
#include "analysis/Progress.h"

#include "lib/Error.h"

namespace pelmark {

void ReportedProgress::CheckStop() const {
  if (sink_ != nullptr && sink_->StopRequested()) RaiseCancelled();
}

StopRequest ReportedProgress::AsStopRequest() const {
  if (sink_ == nullptr) return {};
  return [sink = sink_] { return sink->StopRequested(); };
}

}  // namespace pelmark
