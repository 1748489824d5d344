#include "analysis/PedigreeProbe.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "tests/analysis/AnalysisTestSupport.h"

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
