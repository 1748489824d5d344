// The batch tool's progress bar: drawn on standard error when that is a
// terminal, never otherwise, never with --quiet, and out of the way of a
// message about the file.
#include <gtest/gtest.h>

#include <string>

#include "tests/batch/BatchProcess.h"
#include "tests/batch/GeneratedFixture.h"

namespace {

TEST(BatchProgress, ShowsPercentAndTimeLeftOnATerminalOnly) {
  int status = -1;
  std::string shown =
      RunBatchOnTerminal({"--all-pairs", "--top", "1", GeneratedFixture()}, &status);
  EXPECT_EQ(status, 0) << shown;
  EXPECT_NE(shown.find("%"), std::string::npos) << shown;
  EXPECT_NE(shown.find(" left"), std::string::npos) << shown;
  // The bar is wiped before the summary starts on its own line.
  size_t header = shown.find("   Person1");
  ASSERT_NE(header, std::string::npos) << shown;
  EXPECT_EQ(shown[header - 1], '\r') << shown;

  std::string quiet =
      RunBatchOnTerminal({"--quiet", "--all-pairs", "--top", "1", GeneratedFixture()}, &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(quiet.find(" left"), std::string::npos) << quiet;

  TempFolder folder;
  BatchResult piped = RunBatch({"--all-pairs", "--top", "1", GeneratedFixture()}, folder.path());
  EXPECT_EQ(piped.status, 0);
  EXPECT_EQ(piped.err, "");
}

TEST(BatchProgress, MessageAboutTheFileStartsOnAClearedLine) {
  int status = -1;
  std::string shown = RunBatchOnTerminal({BatchData("short_line.ped")}, &status);
  EXPECT_EQ(status, 1);
  size_t message = shown.find("Loading Pedigree...");
  ASSERT_NE(message, std::string::npos) << shown;
  // The bar was drawn, then wiped with a carriage return.
  EXPECT_NE(shown.find(" left"), std::string::npos) << shown;
  EXPECT_EQ(shown[message - 1], '\r') << shown;
  EXPECT_EQ(shown.find(" left", message), std::string::npos) << shown;
}

}  // namespace
