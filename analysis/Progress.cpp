#include "analysis/Progress.h"

#include "lib/Error.h"

void ReportedProgress::CheckStop() const {
  if (sink_ != nullptr && sink_->StopRequested()) RaiseCancelled();
}
