// TerminalProgress: the batch tool's progress bar. A ProgressSink that
// draws one line on a terminal stream ("[#####.....]  50%  0:12 left"),
// redrawn in place with a carriage return, and wipes it when hidden.
//
// The fraction shown is of the comparison work, not of the persons: with
// all pairs, the first persons of the pedigree have many more partners
// than the last, so the position is weighted by the pairs it has done.
// The time left is extrapolated from the time the comparison has taken.
#ifndef PELMARK_BATCH_TERMINALPROGRESS_H_
#define PELMARK_BATCH_TERMINALPROGRESS_H_

#include <chrono>
#include <cstdio>
#include <string>

#include "analysis/Progress.h"

namespace pelmark::batch {

class TerminalProgress : public ProgressSink {
 public:
  // stream is not owned and must outlive the sink. allPairs says how the
  // analysis pairs the persons (see above).
  TerminalProgress(FILE* stream, bool allPairs);

  void SetMaximum(int maximum) override;
  void SetPosition(int position) override;
  void Show() override;
  void Hide() override;

  // Wipes the bar's line if it is on screen, so that a message can be
  // written from the start of the line. The bar comes back at the next
  // position.
  void Clear();

  // Fraction of the comparison work done when the analysis has reached
  // person `position` of `maximum`, from 0 to 1.
  static double WorkDone(int position, int maximum, bool allPairs);
  // The bar line for a fraction done and the seconds left (negative:
  // not known yet), without line ending.
  static std::string FormatLine(double fraction, double secondsLeft);

 private:
  using Clock = std::chrono::steady_clock;

  void Draw(bool force);

  FILE* stream_;  // not owned
  bool allPairs_;
  bool shown_ = false;
  bool onScreen_ = false;
  int maximum_ = 1;
  int position_ = 0;
  Clock::time_point start_;
  Clock::time_point lastDraw_;
  std::string lastLine_;
};

}  // namespace pelmark::batch

#endif  // PELMARK_BATCH_TERMINALPROGRESS_H_
