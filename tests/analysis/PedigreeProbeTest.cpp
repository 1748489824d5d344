#include "analysis/PedigreeProbe.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "tests/analysis/AnalysisTestSupport.h"

using namespace pelmark;

namespace {

struct ProbeCase {
  const char* name;
  std::string text;
  bool accepted;
  int dataColumns;  // when accepted
};

class ProbeTextTest : public testing::TestWithParam<ProbeCase> {};

TEST_P(ProbeTextTest, CountsDataColumnsOfFirstLineWithTokens) {
  const ProbeCase& c = GetParam();
  TempPedigreeFile file(c.text);
  int dataColumns = -12345;
  EXPECT_EQ(ProbePedigreeFile(file.Path(), &dataColumns), c.accepted);
  EXPECT_EQ(dataColumns, c.accepted ? c.dataColumns : -12345) << "left alone when refused";
}

INSTANTIATE_TEST_SUITE_P(
    PedigreeProbe, ProbeTextTest,
    testing::Values(
        ProbeCase{"SevenTokens", "1 1 0 0 1 1 2\n", true, 2},
        ProbeCase{"SlashSeparates", "1 1 0 0 1 1/2 3/4\n", true, 4},
        ProbeCase{"TabsAndSpaceRuns", "1\t1  0\t\t0 1 1 / 2\n", true, 2},
        ProbeCase{"SixTokens", "1 1 0 0 1 1\n", false, 0},
        ProbeCase{"EmptyFile", "", false, 0},
        ProbeCase{"BlankLinesOnly", "\n   \n\t\n//\n", false, 0},
        // Blank lines and separator-only lines before the data are passed over;
        // only the first line with tokens counts, however long later lines are.
        ProbeCase{"BlankLinesBeforeData", "\n  \n / \n1 1 0 0 1 1 2 3 4\n1 2 0 0 1 1 2\n", true, 4},
        ProbeCase{"LaterLinesNotRead", "1 1 0 0 1 1 2\n1 2 0 0 1 1 2 3 4 5 6 7 8\n", true, 2},
        ProbeCase{"HeaderLineRefused", "family person father mother sex\n1 1 0 0 1 1 2 3 4\n",
                  false, 0},
        ProbeCase{"LastLineWithoutBreak", "\n1 1 0 0 1 1/2", true, 2},
        ProbeCase{"CarriageReturns", "\r\r1 1 0 0 1 1 2 3\r", true, 3}),
    [](const testing::TestParamInfo<ProbeCase>& info) { return std::string(info.param.name); });

TEST(PedigreeProbe, MissingFileIsRefused) {
  int dataColumns = 7;
  EXPECT_FALSE(ProbePedigreeFile("/nonexistent/pelmark/probe.ped", &dataColumns));
  EXPECT_EQ(dataColumns, 7);
}

// A folder opens for reading on POSIX but every read fails without setting
// end-of-file; the probe must give up rather than loop.
TEST(PedigreeProbe, FolderIsRefusedWithoutHanging) {
  int dataColumns = 7;
  EXPECT_FALSE(ProbePedigreeFile(testing::TempDir().c_str(), &dataColumns));
  EXPECT_EQ(dataColumns, 7);
}

TEST(PedigreeProbe, CountsTheFamiliesFixture) {
  int dataColumns = 0;
  ASSERT_TRUE(ProbePedigreeFile(AnalysisFixture("families_3_1_4.ped").c_str(), &dataColumns));
  EXPECT_EQ(dataColumns, 4);
}

TEST(LoadedMarkerCount, TruncatesTowardZero) {
  struct {
    int dataColumns, skipFirst, skipLast, markers;
  } cases[] = {
      {2, 0, 0, 1},   {4, 0, 0, 2},  {9, 1, 0, 4},   {9, 0, 0, 4},  {9, 4, 5, 0},
      {7, 0, 0, 3},   {0, 3, 0, -1},  // -3 / 2 truncates to -1, not -2
      {2, 4, 3, -2},  {9, 0, 1, 4},  {10, 2, 2, 3},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LoadedMarkerCount(c.dataColumns, c.skipFirst, c.skipLast), c.markers)
        << c.dataColumns << " columns, skip " << c.skipFirst << " and " << c.skipLast;
  }
}

TEST(LoadedMarkerCount, ExtremeSkipCountsDoNotOverflow) {
  EXPECT_EQ(LoadedMarkerCount(INT_MAX, INT_MIN, 0), INT_MAX);
  EXPECT_EQ(LoadedMarkerCount(INT_MIN, INT_MAX, INT_MAX), INT_MIN);
  EXPECT_EQ(LoadedMarkerCount(10, INT_MAX, 0), (10 - int64_t{INT_MAX}) / 2);
}

}  // namespace

// The probe reads a file once, in linear time, and tells why a file that is
// no text is refused; the probe of text in memory agrees with the file's.
TEST(PedigreeProbe, TextInMemoryAndNoTextTold) {
  const std::string zero(1, '\0');
  const struct {
    const char* name;
    std::string text;
    bool accepted;
    int dataColumns;
    std::string problem;
  } cases[] = {
      {"byte-order mark", "\xEF\xBB\xBF" "1 1 0 0 1 1 2\n", true, 2, ""},
      {"zero in the first line", "1 1 0" + zero + " 0 1 1 2\n", false, 0,
       "line 1, column 6 holds a zero byte: it is not a text file"},
      {"zero after blank lines", "\r\n\n" + zero, false, 0,
       "line 3, column 1 holds a zero byte: it is not a text file"},
      {"zero after the first data line", "1 1 0 0 1 1 2\n" + zero, true, 2, ""},
      {"identifier of 10 MiB", std::string(10 << 20, 'x') + " 1 0 0 1 1 2\n", true, 2, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempPedigreeFile file(c.text);
    int fromFile = -1, fromText = -1;
    std::string fileProblem, textProblem;
    EXPECT_EQ(ProbePedigreeFile(file.Path(), &fromFile, &fileProblem), c.accepted);
    EXPECT_EQ(ProbePedigreeText(c.text.data(), c.text.size(), &fromText, &textProblem),
              c.accepted);
    EXPECT_EQ(fileProblem, c.problem);
    EXPECT_EQ(textProblem, c.problem);
    if (c.accepted) {
      EXPECT_EQ(fromFile, c.dataColumns);
      EXPECT_EQ(fromText, c.dataColumns);
    }
  }
}

// /dev/zero never ends: the probe refuses it after its first block.
TEST(PedigreeProbe, EndlessZerosAreRefused) {
  int dataColumns = 7;
  std::string problem;
  EXPECT_FALSE(ProbePedigreeFile("/dev/zero", &dataColumns, &problem));
  EXPECT_EQ(problem, "line 1, column 1 holds a zero byte: it is not a text file");
}
