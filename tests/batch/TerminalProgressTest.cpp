// The progress bar's share of the work done and its line.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "batch/TerminalProgress.h"

using namespace pelmark;
using namespace pelmark::batch;

namespace {

TEST(TerminalProgress, WorkDoneWeighsPersonsByTheirPairs) {
  struct Case {
    int position, maximum;
    bool allPairs;
    double expected;
  };
  // A maximum of 0 gives a share of 0, and a position past the maximum stays at 1. Of two persons,
  // the first already accounts for the only pair: 1 x (4 - 1 - 1) / (2 x 1) = 1.
  const Case cases[] = {
      {0, 100, false, 0.0},
      {50, 100, false, 0.5},
      {100, 100, false, 1.0},
      {0, 100, true, 0.0},
      {100, 100, true, 1.0},
      {5, 0, true, 0.0},
      // With all pairs, the first half of 100 persons has 50 x 49 + ... =
      // 50(200 - 50 - 1)/2 of the 4950 pairs.
      {50, 100, true, 50.0 * 149 / 9900},
      {1, 2, true, 1.0},
      {120, 100, false, 1.0},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(TerminalProgress::WorkDone(c.position, c.maximum, c.allPairs), c.expected)
        << c.position << " of " << c.maximum << (c.allPairs ? " (all pairs)" : "");
  }
}

TEST(TerminalProgress, LineShowsBarPercentAndTimeLeft) {
  // The bar has 30 cells, so a share of 0.5 fills 15; 72 seconds read as 1:12.
  EXPECT_EQ(TerminalProgress::FormatLine(0.5, 72),
            "[###############...............]  50%  1:12 left");
  // A negative number of seconds stands for an unknown time left.
  EXPECT_EQ(TerminalProgress::FormatLine(0, -1),
            "[..............................]   0%  -:-- left");
  // From an hour on, the minutes take two digits: 3725 = 3600 + 2 x 60 + 5.
  EXPECT_EQ(TerminalProgress::FormatLine(1, 3725),
            "[##############################] 100%  1:02:05 left");
}

TEST(TerminalProgress, HideWipesTheLineItDrew) {
  FILE* stream = std::tmpfile();
  ASSERT_NE(stream, nullptr);
  TerminalProgress progress(stream, false);
  progress.SetMaximum(4);
  progress.SetPosition(0);  // not shown yet: nothing drawn
  progress.Show();
  progress.Hide();
  progress.SetPosition(3);  // hidden again: nothing drawn
  // A stream that was written to must be repositioned or flushed before it is read.
  std::rewind(stream);
  std::string written;
  for (int c = std::fgetc(stream); c != EOF; c = std::fgetc(stream))
    written += static_cast<char>(c);
  std::fclose(stream);
  std::string line = "[..............................]   0%  -:-- left";
  // Show draws the line at once, and Hide overwrites it with as many spaces, leaving the cursor at
  // the line's start.
  EXPECT_EQ(written, "\r" + line + "\r" + std::string(line.size(), ' ') + "\r");
}

}  // namespace
