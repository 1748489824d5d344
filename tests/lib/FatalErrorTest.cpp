// Tests of the errors the core raises and hands out as values (RaiseError,
// CatchErrors) and of the always-on PELMARK_CHECK.

#include "lib/Error.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "lib/Check.h"

using namespace pelmark;

namespace {

TEST(ErrorValue, RaisedMessageComesBackFormatted) {
  const struct {
    std::function<void()> raise;
    std::string message;
  } cases[] = {
      {[] { RaiseError("Average undefined for null vector %s", "Unknown"); },
       "Average undefined for null vector Unknown"},
      {[] { RaiseError("line one\nline %d of %s", 2, "two"); }, "line one\nline 2 of two"},
      {[] { RaiseError("Person %s has %d parents", "F1->7", 3); }, "Person F1->7 has 3 parents"},
      {[] { RaiseError("%s", ""); }, ""},
  };
  for (const auto& c : cases) {
    const ErrorOutcome error = CatchErrors(c.raise);
    ASSERT_TRUE(error.has_value()) << c.message;
    EXPECT_EQ(error->kind, ErrorKind::Input);
    EXPECT_EQ(error->message, c.message);
  }
}

// No buffer limits the message: it arrives whole, however long.
TEST(ErrorValue, LongMessageArrivesWhole) {
  const std::string longText = std::string(9000, 'x') + "0123456789";
  const ErrorOutcome error = CatchErrors([&] { RaiseError("%s and more", longText.c_str()); });
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->message, longText + " and more");
}

TEST(ErrorValue, WorkThatRunsThroughGivesNoError) {
  int ran = 0;
  EXPECT_FALSE(CatchErrors([&] { ran++; }).has_value());
  EXPECT_EQ(ran, 1);
}

// Memory running out, and a size no allocation can meet, become the
// OutOfMemory error; a stop request the Cancelled one; other exceptions are
// not the core's errors and pass through.
TEST(ErrorValue, KindsOfFailure) {
  const struct {
    std::function<void()> fail;
    ErrorKind kind;
    std::string message;
  } cases[] = {
      {[] { throw std::bad_alloc(); }, ErrorKind::OutOfMemory, OutOfMemoryMessage},
      {[] { std::vector<double>().reserve(size_t{1} << 62); }, ErrorKind::OutOfMemory,
       OutOfMemoryMessage},
      {[] { RaiseCancelled(); }, ErrorKind::Cancelled, CancelledMessage},
  };
  for (const auto& c : cases) {
    const ErrorOutcome error = CatchErrors(c.fail);
    ASSERT_TRUE(error.has_value()) << c.message;
    EXPECT_EQ(error->kind, c.kind);
    EXPECT_EQ(error->message, c.message);
  }
  EXPECT_THROW(CatchErrors([] { throw std::runtime_error("not ours"); }), std::runtime_error);
}

TEST(ErrorValue, RaiseIfErrorRaisesOnlyAnError) {
  EXPECT_FALSE(CatchErrors([] { RaiseIfError(std::nullopt); }).has_value());
  const ErrorOutcome again =
      CatchErrors([] { RaiseIfError(Error{ErrorKind::Cancelled, "stopped"}); });
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(again->kind, ErrorKind::Cancelled);
  EXPECT_EQ(again->message, "stopped");
}

TEST(CheckDeathTest, FailedCheckNamesConditionFileAndLineAndAborts) {
  const int size = 3;
  PELMARK_CHECK(size == 3);
  EXPECT_DEATH(PELMARK_CHECK(size < 2),
               "FatalErrorTest\\.cpp:[0-9]+: Assertion `size < 2' failed\\.");
}

}  // namespace
