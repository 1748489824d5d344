// The batch tool's progress bar on a terminal.
#include "batch/TerminalProgress.h"

#include <cmath>

namespace pelmark::batch {

namespace {

const int BarWidth = 30;
// Shortest time between two redraws, so that a fast analysis does not
// spend its time writing to the terminal.
const std::chrono::milliseconds RedrawInterval(100);
// The time left is guessed only after this much of the work and time, so
// that the first guess is not wild.
const double MinimumFractionForGuess = 0.01;
const double MinimumSecondsForGuess = 1.0;

std::string FormatDuration(double seconds) {
  long total = std::lround(seconds);
  long hours = total / 3600;
  long minutes = total / 60 % 60;
  long secs = total % 60;
  char text[64];
  if (hours > 0) {
    std::snprintf(text, sizeof(text), "%ld:%02ld:%02ld", hours, minutes, secs);
  } else {
    std::snprintf(text, sizeof(text), "%ld:%02ld", minutes, secs);
  }
  return text;
}

}  // namespace

TerminalProgress::TerminalProgress(FILE* stream, bool allPairs)
    : stream_(stream), allPairs_(allPairs), start_(Clock::now()), lastDraw_(start_) {}

double TerminalProgress::WorkDone(int position, int maximum, bool allPairs) {
  if (maximum <= 0 || position <= 0) return 0;
  if (position >= maximum) return 1;
  double j = position;
  double n = maximum;
  // With all pairs, person i is compared with the n - 1 - i persons after
  // it, so persons 0 to j - 1 account for j(2n - j - 1)/2 of n(n - 1)/2.
  if (allPairs) return j * (2 * n - j - 1) / (n * (n - 1));
  return j / n;
}

std::string TerminalProgress::FormatLine(double fraction, double secondsLeft) {
  if (fraction < 0) fraction = 0;
  if (fraction > 1) fraction = 1;
  int filled = static_cast<int>(fraction * BarWidth);
  std::string line = "[";
  line.append(static_cast<size_t>(filled), '#');
  line.append(static_cast<size_t>(BarWidth - filled), '.');
  char percent[16];
  std::snprintf(percent, sizeof(percent), "] %3d%%  ", static_cast<int>(fraction * 100));
  line += percent;
  line += secondsLeft < 0 ? "-:--" : FormatDuration(secondsLeft);
  line += " left";
  return line;
}

void TerminalProgress::SetMaximum(int maximum) {
  // A new maximum starts a new stage of the work (reading the file, then
  // comparing the pairs): the time left is measured from here.
  maximum_ = maximum;
  start_ = Clock::now();
  Draw(true);
}

void TerminalProgress::SetPosition(int position) {
  position_ = position;
  Draw(false);
}

void TerminalProgress::Show() {
  shown_ = true;
  Draw(true);
}

void TerminalProgress::Hide() {
  Clear();
  shown_ = false;
}

void TerminalProgress::Clear() {
  if (!onScreen_) return;
  std::fprintf(stream_, "\r%*s\r", static_cast<int>(lastLine_.size()), "");
  std::fflush(stream_);
  onScreen_ = false;
  lastLine_.clear();
}

void TerminalProgress::Draw(bool force) {
  if (!shown_) return;
  Clock::time_point now = Clock::now();
  if (!force && onScreen_ && now - lastDraw_ < RedrawInterval) return;
  double fraction = WorkDone(position_, maximum_, allPairs_);
  double elapsed = std::chrono::duration<double>(now - start_).count();
  double secondsLeft = -1;
  if (fraction >= MinimumFractionForGuess && elapsed >= MinimumSecondsForGuess) {
    secondsLeft = elapsed * (1 - fraction) / fraction;
  }
  std::string line = FormatLine(fraction, secondsLeft);
  lastDraw_ = now;
  if (onScreen_ && line == lastLine_) return;
  std::fprintf(stream_, "\r%s", line.c_str());
  std::fflush(stream_);
  onScreen_ = true;
  lastLine_ = line;
}

}  // namespace pelmark::batch
