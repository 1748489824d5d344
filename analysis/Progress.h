// ProgressSink: how a long analysis reports its progress to whoever shows
// it (the desktop program's progress window, the batch tool's progress bar)
// and learns that the user wants it to stop.
//
// The caller passes its sink with the work (AnalysisOptions::progress); the
// core keeps no sink of its own. Every call comes from the thread that runs
// the analysis (the thread that called AnalysePedigreeFile and the like,
// never one of the pair step's helper threads): a sink whose analysis runs
// on a worker thread must hand what it shows over to its own display thread
// and answer StopRequested from a flag the display thread may set at any
// time (an atomic).
#ifndef PELMARK_ANALYSIS_PROGRESS_H_
#define PELMARK_ANALYSIS_PROGRESS_H_

#include "lib/StopRequest.h"

namespace pelmark {

class ProgressSink {
 public:
  virtual ~ProgressSink() = default;
  virtual void SetMaximum(int maximum) = 0;
  virtual void SetPosition(int position) = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  // True when the work should stop: the analysis then ends at its next
  // check (reading, preparing, the pair step) with an ErrorKind::Cancelled
  // error, and the caller's previous result stays as it was.
  virtual bool StopRequested() { return false; }
};

// The core's side of a sink that may be absent: each call does nothing
// without a sink. CheckStop raises the Cancelled error (lib/Error.h) when
// the sink asks to stop.
class ReportedProgress {
 public:
  explicit ReportedProgress(ProgressSink* sink) : sink_(sink) {}

  void SetMaximum(int maximum) const {
    if (sink_ != nullptr) sink_->SetMaximum(maximum);
  }
  void SetPosition(int position) const {
    if (sink_ != nullptr) sink_->SetPosition(position);
  }
  void Show() const {
    if (sink_ != nullptr) sink_->Show();
  }
  void Hide() const {
    if (sink_ != nullptr) sink_->Hide();
  }
  void CheckStop() const;
  // The sink's StopRequested as a StopRequest for the lower layers (the
  // Linkage reader); empty without a sink.
  StopRequest AsStopRequest() const;

 private:
  ProgressSink* sink_;
};

}  // namespace pelmark

#endif  // PELMARK_ANALYSIS_PROGRESS_H_
