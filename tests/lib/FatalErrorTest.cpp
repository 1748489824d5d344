// Tests of FatalError (message, sink, bound of the message buffer) and of
// the always-on PELMARK_CHECK.

#include "lib/FatalError.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "lib/Check.h"

namespace {

void PrefixingSink(const char* message) {
  std::fprintf(stderr, "sink got [%s]", message);
  std::fflush(stderr);
}

// Reports what arrived without echoing 4 000 characters.
void MeasuringSink(const char* message) {
  const size_t length = std::strlen(message);
  std::fprintf(stderr, "length %zu, ends with %s", length, message + length - 3);
  std::fflush(stderr);
}

TEST(FatalErrorDeathTest, DefaultSinkWritesMessageToStandardErrorAndExitsWithOne) {
  EXPECT_EXIT(FatalError("Average undefined for null vector %s", "Unknown"),
              ::testing::ExitedWithCode(1), "^Average undefined for null vector Unknown\n$");
  EXPECT_EXIT(FatalError("line one\nline %d of %s", 2, "two"), ::testing::ExitedWithCode(1),
              "^line one\nline 2 of two\n$");
}

TEST(FatalErrorDeathTest, InstalledSinkReceivesTheFormattedText) {
  EXPECT_EXIT(
      {
        SetFatalErrorSink(PrefixingSink);
        FatalError("Person %s has %d parents", "F1->7", 3);
      },
      ::testing::ExitedWithCode(1), "^sink got \\[Person F1->7 has 3 parents\\]$");
}

TEST(FatalErrorDeathTest, LongMessageIsCutToTheBuffer) {
  const std::string longText = std::string(4090, 'x') + "0123456789";
  EXPECT_EXIT(
      {
        SetFatalErrorSink(MeasuringSink);
        FatalError("%s and more", longText.c_str());
      },
      ::testing::ExitedWithCode(1), "^length 4095, ends with 234$");
}

TEST(FatalErrorDeathTest, NullSinkRestoresTheDefault) {
  const FatalErrorSink original = SetFatalErrorSink(PrefixingSink);
  EXPECT_EQ(SetFatalErrorSink(nullptr), PrefixingSink);
  EXPECT_EXIT(FatalError("plain"), ::testing::ExitedWithCode(1), "^plain\n$");
  SetFatalErrorSink(original);
}

TEST(CheckDeathTest, FailedCheckNamesConditionFileAndLineAndAborts) {
  const int size = 3;
  PELMARK_CHECK(size == 3);
  EXPECT_DEATH(PELMARK_CHECK(size < 2),
               "FatalErrorTest\\.cpp:[0-9]+: Assertion `size < 2' failed\\.");
}

}  // namespace
