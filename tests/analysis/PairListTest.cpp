// Pair lists: the rectangle selection, the display texts and the pair
// summary file with its safe replacement of an earlier file.
#include "analysis/PairList.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/RecordingCanvas.h"
#include "tests/support/TestPairs.h"

using namespace pelmark;
using enum pelmark::RelationshipClass;

namespace {

// A mapping where pixel x is mean * 100 and pixel y is 100 - sd * 100,
// with squares of half size 2 (so a click reaches 0.04 either way).
ChartMapping HundredPixelMapping() {
  ChartMapping mapping;
  mapping.plotOriginX = 0;
  mapping.plotOriginY = 100;
  mapping.plotSpanX = 200;
  // The negative span turns the SD axis round, since pixel rows grow downward: SD 0.5 lies at 100
  // - 0.5 * 100 = row 50, and a larger SD at a smaller row.
  mapping.plotSpanY = -100;
  mapping.meanAxisMin = 0;
  mapping.meanAxisSpan = 2;
  mapping.sdAxisMin = 0;
  mapping.sdAxisSpan = 1;
  mapping.pointHalfSize = 2;
  return mapping;
}

using Indexes = std::vector<uint32_t>;

// Tests add pairs, adjust view or mapping, then call Select, which reads both as they stand at the
// call. The expected lists run from the highest record index down, so among the pairs added here a
// later one comes first.
class SelectPairsTest : public ::testing::Test {
 protected:
  // The record indexes of the selected pairs, in list order.
  Indexes Select(int startX, int startY, int x, int y) {
    return pairs.Indexes(SelectPairs(pairs.store, view, mapping, startX, startY, x, y));
  }

  TestPairs pairs;
  ChartView view;
  ChartMapping mapping = HundredPixelMapping();
};

// A drag from (95, 55) to (125, 35) is centred on (1.10, 0.55) and reaches
// 0.15 + 0.04 in mean and 0.10 + 0.04 in SD.
TEST_F(SelectPairsTest, DragListsPairsInsideMostOutlyingFirstInEitherDirection) {
  uint32_t p0 = pairs.Add(1.0, 0.5);
  pairs.Add(1.5, 0.5);
  uint32_t p2 = pairs.Add(1.1, 0.5);
  pairs.Add(1.1, 0.9);
  uint32_t p4 = pairs.Add(1.2, 0.6);
  uint32_t p5 = pairs.Add(1.28, 0.55);  // just inside in mean
  pairs.Add(1.30, 0.55);                // just outside
  uint32_t p7 = pairs.Add(1.1, 0.68);   // just inside in SD
  pairs.Add(1.1, 0.70);                 // just outside
  // The selection spans mean 0.91 to 1.29 and SD 0.41 to 0.69, so 1.28 and 0.68 are in while 1.30
  // and 0.70 are out. Record indexes count from 0 in the order of adding.
  const Indexes expected = {p7, p5, p4, p2, p0};

  EXPECT_EQ(Select(95, 55, 125, 35), expected);
  // The same rectangle dragged from the opposite corner must give the same list, so the reach may
  // not depend on the sign of the drag.
  EXPECT_EQ(Select(125, 35, 95, 55), expected);
}

// A click is a drag of zero length, which leaves only the reach of 4 pixels, or 0.04. The pairs at
// 0.039 from the centre are in, those at 0.041 out, on each axis.
TEST_F(SelectPairsTest, ClickReachesTwiceTheHalfSize) {
  uint32_t centre = pairs.Add(1.0, 0.5);
  uint32_t right = pairs.Add(1.039, 0.5);
  pairs.Add(1.041, 0.5);
  uint32_t below = pairs.Add(1.0, 0.461);
  pairs.Add(1.0, 0.459);

  EXPECT_EQ(Select(100, 50, 100, 50), (Indexes{below, right, centre}));
  // This click is at mean 1.5 and SD 0.8, far from the pairs, and gives an empty list.
  EXPECT_TRUE(Select(150, 20, 150, 20).empty());
}

// The centre of a drag from x 100 to 101 is pixel 100 (an integer half),
// mean 1.0, and the drag adds 0.005 to the reach of 0.04.
TEST_F(SelectPairsTest, CentreIsTheTruncatedIntegerMiddle) {
  // The selection spans 1.0 - 0.045 = 0.955 to 1.045, which takes 0.957 and leaves 1.048. An
  // unrounded centre of 1.005 would span 0.960 to 1.050 and turn both results round.
  uint32_t left = pairs.Add(0.957, 0.5);
  pairs.Add(1.048, 0.5);
  EXPECT_EQ(Select(100, 50, 101, 50), Indexes{left});
}

TEST_F(SelectPairsTest, StopsAfter256MostOutlying) {
  for (int i = 0; i < 300; i++) pairs.Add(1.0, 0.5);
  Indexes selected = Select(100, 50, 100, 50);
  ASSERT_EQ(selected.size(), 256u);
  // With equal values the list still runs down from the last record: 256 entries from 299 end at
  // 299 - 255 = 44.
  EXPECT_EQ(selected.front(), 299u);
  EXPECT_EQ(selected.back(), 44u);
}

TEST_F(SelectPairsTest, OnlyPairsTheChartShowsAreListed) {
  // In the default view 51 markers are enough and 50 are not, and an OtherRelative pair stays out
  // even with 100.
  uint32_t shown = pairs.Add(1.0, 0.5, SibPair, 51);
  pairs.Add(1.0, 0.5, SibPair, 50);
  pairs.Add(1.0, 0.5, OtherRelative, 100);
  EXPECT_EQ(Select(100, 50, 100, 50), Indexes{shown});

  view.classVisible[ClassIndex(SibPair)] = false;
  EXPECT_TRUE(Select(100, 50, 100, 50).empty());
}

TEST_F(SelectPairsTest, FamilyFilterHidesPairsOutsideTheFamily) {
  pairs.LoadPedigree("A 1 0 0 1\nA 2 0 0 2\nB 1 0 0 1\n");
  pairs.Add(1.0, 0.5, SibPair, 100, pairs.Find("A", "1"), pairs.Find("A", "2"));
  // One member in the selected family is enough for a pair to be listed; the pair within A has
  // none in B.
  uint32_t across = pairs.Add(1.0, 0.5, Unrelated, 100, pairs.Find("A", "2"), pairs.Find("B", "1"));
  view.selectedFamily = "B";
  EXPECT_EQ(Select(100, 50, 100, 50), Indexes{across});
}

TEST_F(SelectPairsTest, NothingWithoutAChartWithData) {
  // The pair sits exactly where the clicks below point, so only the unusable mapping can explain
  // an empty list.
  pairs.Add(0.0, 0.0);
  mapping = ChartMapping();
  EXPECT_TRUE(Select(0, 0, 0, 0).empty());
  mapping = HundredPixelMapping();
  mapping.sdAxisSpan = 0;
  EXPECT_TRUE(Select(0, 100, 0, 100).empty());
}

TEST_F(SelectPairsTest, ClickOnADrawnSquareFindsItsPair) {
  pairs.SetRanges(0, 1, 0, 1);
  pairs.Add(0.2, 0.6);
  uint32_t pair = pairs.Add(0.5, 0.5);
  RecordingCanvas canvas;
  // DrawChart gets the address of the fixture's mapping, so Select then reads the click on the
  // scale of the drawn chart.
  DrawChart(canvas, pairs.store, view, 0, 388, 481, 0, true, &mapping);
  std::vector<RecordingCanvas::Call> rects = canvas.Calls(RecordingCanvas::Op::Rectangle);
  ASSERT_EQ(rects.size(), 3u);
  // The middle of two opposite corners is the centre of the square drawn for the pair added last.
  int x = (rects[2].a + rects[2].c) / 2;
  int y = (rects[2].b + rects[2].d) / 2;
  EXPECT_EQ(Select(x, y, x, y), Indexes{pair});
}

TEST(ShownPairs, MostOutlyingFirstUpToTheLimit) {
  TestPairs pairs;
  ChartView view;
  uint32_t first = pairs.Add(1.0, 0.5);
  pairs.Add(1.0, 0.5, OtherRelative);
  uint32_t last = pairs.Add(1.2, 0.5);
  // A limit of -1 means no limit, while 0 gives an empty list. The OtherRelative pair is hidden by
  // the default view and does not count toward the limit.
  EXPECT_EQ(pairs.Indexes(ShownPairs(pairs.store, view, -1)), (Indexes{last, first}));
  EXPECT_EQ(pairs.Indexes(ShownPairs(pairs.store, view, 1)), Indexes{last});
  EXPECT_TRUE(ShownPairs(pairs.store, view, 0).empty());
}

TEST(PairRow, TextsOfAPair) {
  const MarkerRegistry registry;
  Person first(registry), second(registry);
  first.familyId = second.familyId = "12";
  first.personId = "3";
  second.personId = "4";
  PairSummary pair;
  pair.person1 = &first;
  pair.person2 = &second;
  pair.relationship = SibPair;
  pair.markers = 57;
  // Both values have a 5 in the third decimal and must round up, to 1.23 and 0.56.
  pair.ibsMean = 1.225;
  pair.ibsStdDev = 0.555;
  PairRow row = MakePairRow(pair);
  const std::string expected[6] = {"12->3", "12->4", "57", "1.23", "0.56", "SIB-SIB"};
  for (int i = 0; i < 6; i++) EXPECT_EQ(row.text[i], expected[i]);

  pair.relationship = OtherRelative;
  pair.ibsMean = 2;
  pair.ibsStdDev = 0;
  row = MakePairRow(pair);
  EXPECT_EQ(row.text[3], "2.00");
  EXPECT_EQ(row.text[4], "0.00");
  EXPECT_EQ(row.text[5], "Related");
}

// The columns are 10 wide, the last one 15, with a space between them: 5 * 10 + 15 + 5 = 70
// characters before the newline.
const char* const header =
    "   Person1    Person2    Markers   IBS Mean  IBS StDev    Relationship\n";
const char* const exampleLine =
    "     12->3      12->4         57       1.23       0.56         SIB-SIB\n";
// The person texts are 15 characters, 5 more than their column, so each pushes the rest of the
// line right by 5 instead of being cut.
const char* const longLine =
    "FAMILY0001->101 FAMILY0001->102         60       1.50       0.50       Unrelated\n";

PairRow Row(const char* a, const char* b, const char* c, const char* d, const char* e,
            const char* f) {
  PairRow row;
  row.text[0] = a;
  row.text[1] = b;
  row.text[2] = c;
  row.text[3] = d;
  row.text[4] = e;
  row.text[5] = f;
  return row;
}

TEST(PairSummaryLine, FieldsRightAlignedLongTextsWhole) {
  EXPECT_EQ(PairSummaryHeader(), header);
  EXPECT_EQ(PairSummaryLine(Row("12->3", "12->4", "57", "1.23", "0.56", "SIB-SIB").text),
            exampleLine);
  EXPECT_EQ(PairSummaryLine(Row("FAMILY0001->101", "FAMILY0001->102", "60", "1.50", "0.50",
                                "Unrelated")
                                .text),
            longLine);
  EXPECT_EQ(PairSummaryLine(Row("", "", "", "", "", "").text), std::string(70, ' ') + "\n");
}

// Each test works in a new temporary folder, which is removed with its contents afterwards, so
// Entries sees only what the test itself left there.
class SummaryFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "pairlist-XXXXXX").string();
    // mkdtemp overwrites the X characters in place, so it needs a writable buffer, and pattern
    // holds the real folder name only after the call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    path = dir + "/summary.txt";
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  // Binary mode keeps the bytes unchanged for exact comparison. A file that cannot be opened reads
  // as an empty string.
  static std::string Contents(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  static mode_t Mode(const std::string& name) {
    struct stat info;
    stat(name.c_str(), &info);
    // The mask drops the file type bits and keeps the permission, set-id and sticky bits.
    return info.st_mode & 07777;
  }
  // Names in the folder, to see that no temporary file is left behind.
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }

  std::string dir;
  std::string path;
  // Starts as true so that expecting false after a first successful write proves that the call
  // cleared it.
  bool openFailed = true;
};

TEST_F(SummaryFileTest, WritesHeaderAndRowsByteForByte) {
  std::vector<PairRow> rows = {
      Row("12->3", "12->4", "57", "1.23", "0.56", "SIB-SIB"),
      Row("FAMILY0001->101", "FAMILY0001->102", "60", "1.50", "0.50", "Unrelated")};
  ASSERT_TRUE(WritePairSummaryFile(path.c_str(), rows, &openFailed));
  EXPECT_FALSE(openFailed);
  EXPECT_EQ(Contents(path), std::string(header) + exampleLine + longLine);

  // No rows still gives a valid file with the header alone, and nothing of the longer earlier
  // content remains.
  ASSERT_TRUE(WritePairSummaryFile(path.c_str(), {}, &openFailed));
  EXPECT_EQ(Contents(path), header);
  EXPECT_EQ(Entries(), std::vector<std::string>{"summary.txt"});
}

TEST_F(SummaryFileTest, NewFileGetsUmaskPermissionsAndReplacedFileKeepsItsOwn) {
  mode_t old = umask(027);
  bool written = WriteFileAtomically(path.c_str(), "one\n", &openFailed);
  // The mask belongs to the whole process, so it is restored before an assertion can leave the
  // test. A new file gets 0666 without the bits of 027, which is 0640.
  umask(old);
  ASSERT_TRUE(written);
  EXPECT_EQ(Mode(path), 0640u);

  // Mode 0604 is unlike what a common mask gives a new file (022 gives 0644), so finding it again
  // shows that it was carried over.
  chmod(path.c_str(), 0604);
  ASSERT_TRUE(WriteFileAtomically(path.c_str(), "two\n", &openFailed));
  EXPECT_EQ(Contents(path), "two\n");
  EXPECT_EQ(Mode(path), 0604u);
}

TEST_F(SummaryFileTest, PathThatCannotBeOpenedFails) {
  std::string missing = dir + "/missing/summary.txt";
  EXPECT_FALSE(WriteFileAtomically(missing.c_str(), "text", &openFailed));
  EXPECT_TRUE(openFailed);
  // Here the path names an existing folder, which must survive the failed call.
  EXPECT_FALSE(WriteFileAtomically(dir.c_str(), "text", &openFailed));
  EXPECT_TRUE(openFailed);
  EXPECT_TRUE(std::filesystem::is_directory(dir));
  EXPECT_TRUE(Entries().empty());
}

// A file size limit makes the write itself fail after the open succeeded,
// as a full disk would.
TEST_F(SummaryFileTest, FailedWriteReportsAndKeepsEarlierFile) {
  ASSERT_TRUE(WriteFileAtomically(path.c_str(), "earlier\n", &openFailed));

  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  struct rlimit small = saved;
  // Only the soft limit is lowered, because an unprivileged process can raise it back up to the
  // hard limit. The 1000 bytes written below exceed 16.
  small.rlim_cur = 16;
  // By default SIGXFSZ ends the process; when it is ignored, the write returns an error instead.
  void (*savedHandler)(int) = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  bool written = WriteFileAtomically(path.c_str(), std::string(1000, 'x'), &openFailed);
  // Limit and handler are restored before the checks, so a failed expectation cannot leave them in
  // force for later tests.
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, savedHandler);

  EXPECT_FALSE(written);
  EXPECT_FALSE(openFailed);
  EXPECT_EQ(Contents(path), "earlier\n");
  EXPECT_EQ(Entries(), std::vector<std::string>{"summary.txt"});
}

TEST_F(SummaryFileTest, WriteErrorOnADeviceIsReported) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  // This device opens normally but fails each write with a "no space" error, so the failure must
  // not be reported as a failed open.
  EXPECT_FALSE(WriteFileAtomically("/dev/full", "text", &openFailed));
  EXPECT_FALSE(openFailed);
}

TEST_F(SummaryFileTest, WritingThroughALinkReplacesItsTarget) {
  std::string target = dir + "/target.txt";
  std::string link = dir + "/link.txt";
  ASSERT_TRUE(WriteFileAtomically(target.c_str(), "old\n", &openFailed));
  std::filesystem::create_symlink(target, link);
  ASSERT_TRUE(WriteFileAtomically(link.c_str(), "new\n", &openFailed));
  // Renaming a new file onto the link's own name would turn the link into a regular file and leave
  // the target with its old text.
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(Contents(target), "new\n");
}

}  // namespace
