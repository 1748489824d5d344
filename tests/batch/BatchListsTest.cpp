// The batch tool's two pair lists: the summary file of the details window
// byte for byte, the tab-separated table, and the filters that choose the
// pairs of both.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "tests/batch/BatchProcess.h"
#include "tests/batch/GeneratedFixture.h"

namespace {

const char* const SummaryHeader =
    "   Person1    Person2    Markers   IBS Mean  IBS StDev    Relationship\n";
// Today's nine columns first, then the pair's relationship evidence.
const char* const TableHeader =
    "FID1\tIID1\tFID2\tIID2\tMARKERS\tIBS_MEAN\tIBS_SD\tRELATIONSHIP\tSCORE\t"
    "IBS0\tIBS1\tIBS2\tKIN_MARKERS\tHETHET\tIBS0_SHARE\tKINSHIP\tEXPECTED_KINSHIP\tINFERRED\t"
    "FLAG\n";

// One row of the table, parsed.
struct TableRow {
  std::string fid1, iid1, fid2, iid2;
  int markers = 0;
  double mean = 0, sd = 0;
  std::string relationship;
  double score = 0;
  std::string text;  // the line as written
};

std::vector<TableRow> ParseTable(const std::string& text) {
  std::vector<std::string> lines = SplitLines(text);
  EXPECT_FALSE(lines.empty());
  if (lines.empty()) return {};
  EXPECT_EQ(lines[0] + "\n", TableHeader);
  std::vector<TableRow> rows;
  for (size_t i = 1; i < lines.size(); i++) {
    std::vector<std::string> f = SplitTabs(lines[i]);
    EXPECT_EQ(f.size(), 19u) << lines[i];
    if (f.size() != 19) continue;
    TableRow row;
    row.fid1 = f[0], row.iid1 = f[1], row.fid2 = f[2], row.iid2 = f[3];
    row.markers = std::atoi(f[4].c_str());
    row.mean = std::strtod(f[5].c_str(), nullptr);
    row.sd = std::strtod(f[6].c_str(), nullptr);
    row.relationship = f[7];
    row.score = std::strtod(f[8].c_str(), nullptr);
    row.text = lines[i];
    rows.push_back(row);
  }
  return rows;
}

// The table of a run that writes only a table, with extra options.
std::vector<TableRow> TableOf(const std::string& pedigree, std::vector<std::string> options) {
  TempFolder folder;
  options.push_back("--table");
  options.push_back(folder.File("pairs.tsv"));
  options.push_back(pedigree);
  BatchResult result = RunBatch(options, folder.path());
  EXPECT_EQ(result.status, 0) << result.err;
  return ParseTable(ReadFileText(folder.File("pairs.tsv")));
}

// A non-negative value rounded to two decimals, a tie away from zero, as
// the details window shows it.
std::string TwoDecimals(double value) {
  long long cents = std::llround(value * 100);
  char text[64];
  std::snprintf(text, sizeof(text), "%lld.%02lld", cents / 100, cents % 100);
  return text;
}

// Digits after the decimal point of a number as written.
size_t Decimals(const std::string& number) {
  size_t point = number.find('.');
  return point == std::string::npos ? 0 : number.size() - point - 1;
}

// The tiny fixture: family 12 with two parents and two children, whose
// pairs were worked out by hand, and two founders of family FAMILY0001,
// whose labels are longer than the summary's ten-character fields.
const std::string Tiny = BatchData("tiny.ped");

TEST(BatchSummary, IsTheDetailsWindowFileByteForByte) {
  TempFolder folder;
  BatchResult result = RunBatch({"--min-genotypes", "0", "--classes", "sib,unrelated", "--summary",
                                 folder.File("pairs.txt"), Tiny},
                                folder.path());
  ASSERT_EQ(result.status, 0) << result.err;
  // Sibs 3 and 4 share 0, 2 and 0 alleles: mean 2/3, SD sqrt(4/3). The
  // unrelated pairs tie in score, so the larger IBS mean lies on top.
  EXPECT_EQ(ReadFileText(folder.File("pairs.txt")),
            std::string(SummaryHeader) +
                "     12->3      12->4          3       0.67       1.15         SIB-SIB\n"
                "FAMILY0001->101 FAMILY0001->102          3       1.00       1.00       Unrelated\n"
                "     12->1      12->2          3       0.00       0.00       Unrelated\n");
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "");
}

TEST(BatchTable, WritesHeaderAndSixDecimalRows) {
  TempFolder folder;
  BatchResult result = RunBatch({"--min-genotypes", "0", "--classes", "sib,unrelated", "--table",
                                 folder.File("pairs.tsv"), Tiny},
                                folder.path());
  ASSERT_EQ(result.status, 0) << result.err;
  // Classic scores: the sib pair is alone in its class (centre 0, SD 1);
  // the two unrelated pairs lie 0.5 from their centre, SD sqrt(0.5).
  // Every marker has more than two alleles: no kinship, only the pedigree's
  // (1/4 for the sibs).
  EXPECT_EQ(ReadFileText(folder.File("pairs.tsv")),
            std::string(TableHeader) +
                "12\t3\t12\t4\t3\t0.666667\t1.154701\tSIB-SIB\t1.154701"
                "\t2\t0\t1\t0\tnan\tnan\tnan\t0.250000\tNA\t0\n"
                "FAMILY0001\t101\tFAMILY0001\t102\t3\t1.000000\t1.000000\tUnrelated\t0.707107"
                "\t1\t1\t1\t0\tnan\tnan\tnan\t0.000000\tNA\t0\n"
                "12\t1\t12\t2\t3\t0.000000\t0.000000\tUnrelated\t0.707107"
                "\t3\t0\t0\t0\tnan\tnan\tnan\t0.000000\tNA\t0\n");
}

TEST(BatchLists, SummaryAndTableHoldTheSamePairsMostOutlyingFirst) {
  TempFolder folder;
  BatchResult result = RunBatch({"--classes", "all", "--summary", folder.File("pairs.txt"),
                                 "--table", folder.File("pairs.tsv"), GeneratedFixture()},
                                folder.path());
  ASSERT_EQ(result.status, 0) << result.err;
  std::vector<std::string> summary = SplitLines(ReadFileText(folder.File("pairs.txt")));
  std::vector<TableRow> table = ParseTable(ReadFileText(folder.File("pairs.tsv")));
  ASSERT_GT(table.size(), 20u);
  ASSERT_EQ(summary.size(), table.size() + 1);
  for (size_t i = 0; i < table.size(); i++) {
    const TableRow& row = table[i];
    char expected[256];
    std::snprintf(expected, sizeof(expected), "%10s %10s %10d %10s %10s %15s",
                  (row.fid1 + "->" + row.iid1).c_str(), (row.fid2 + "->" + row.iid2).c_str(),
                  row.markers, TwoDecimals(row.mean).c_str(), TwoDecimals(row.sd).c_str(),
                  row.relationship.c_str());
    EXPECT_EQ(summary[i + 1], expected);
    std::vector<std::string> fields = SplitTabs(row.text);
    for (int f : {5, 6, 8}) EXPECT_EQ(Decimals(fields[f]), 6u) << row.text;
    if (i > 0) {
      EXPECT_GE(table[i - 1].score, row.score) << "row " << i;
    }
  }
}

TEST(BatchLists, ClassesChooseTheRelationshipsListed) {
  struct Case {
    const char* classes;
    std::set<std::string> allowed;
  };
  const Case cases[] = {
      {nullptr, {"SIB-SIB", "HALF-SIB", "PARENT", "Unrelated"}},
      {"parent-offspring", {"PARENT"}},
      {"sib,other", {"SIB-SIB", "Related"}},
      {"ALL", {"SIB-SIB", "HALF-SIB", "PARENT", "Unrelated", "Related"}},
      {"half-sib", {"HALF-SIB"}},
  };
  std::set<std::string> seenWithAll;
  for (const Case& c : cases) {
    std::vector<std::string> options = {"--min-genotypes", "0"};
    if (c.classes != nullptr) options.insert(options.end(), {"--classes", c.classes});
    // The generated families hold no half-sibs; a small file does.
    bool halfSibs = c.classes != nullptr && std::string(c.classes) == "half-sib";
    std::vector<TableRow> rows =
        TableOf(halfSibs ? BatchData("half_sibs.ped") : GeneratedFixture(), options);
    EXPECT_FALSE(rows.empty()) << (c.classes ? c.classes : "default");
    std::set<std::string> seen;
    for (const TableRow& row : rows) seen.insert(row.relationship);
    for (const std::string& name : seen) {
      EXPECT_TRUE(c.allowed.count(name))
          << name << " listed with --classes " << (c.classes ? c.classes : "(default)");
    }
    if (c.classes != nullptr && std::string(c.classes) == "ALL") seenWithAll = seen;
  }
  // The fixture has every other class, so each filter above was put to work.
  EXPECT_EQ(seenWithAll, (std::set<std::string>{"SIB-SIB", "PARENT", "Unrelated", "Related"}));
}

TEST(BatchLists, MinGenotypesKeepsPairsWithMoreMarkersOnly) {
  std::vector<TableRow> every = TableOf(GeneratedFixture(), {"--min-genotypes", "-1"});
  ASSERT_FALSE(every.empty());
  // A threshold inside the fixture's range of marker counts.
  int low = every[0].markers, high = every[0].markers;
  for (const TableRow& row : every)
    low = std::min(low, row.markers), high = std::max(high, row.markers);
  ASSERT_LT(low, high) << "the fixture needs pairs with different marker counts";
  int threshold = (low + high) / 2;
  std::vector<TableRow> kept =
      TableOf(GeneratedFixture(), {"--min-genotypes", std::to_string(threshold)});
  size_t expected = 0;
  for (const TableRow& row : every) expected += row.markers > threshold;
  EXPECT_EQ(kept.size(), expected);
  for (const TableRow& row : kept) EXPECT_GT(row.markers, threshold);
  // With the default of 50 the tiny fixture (3 markers) lists nothing.
  EXPECT_TRUE(TableOf(Tiny, {}).empty());
}

TEST(BatchLists, FamilyShowsPairsWithAPersonInIt) {
  std::vector<TableRow> within =
      TableOf(Tiny, {"--min-genotypes", "0", "--classes", "all", "--family", "12"});
  EXPECT_EQ(within.size(), 6u);
  for (const TableRow& row : within) EXPECT_TRUE(row.fid1 == "12" && row.fid2 == "12");
  // Across families a pair with one person in the family is shown.
  std::vector<TableRow> across = TableOf(
      Tiny, {"--all-pairs", "--min-genotypes", "0", "--classes", "all", "--family", "FAMILY0001"});
  EXPECT_EQ(across.size(), 1u + 2 * 4);
  for (const TableRow& row : across) {
    EXPECT_TRUE(row.fid1 == "FAMILY0001" || row.fid2 == "FAMILY0001") << row.text;
  }
}

TEST(BatchLists, AllPairsAddsPairsAcrossFamiliesAsUnrelated) {
  std::vector<TableRow> within = TableOf(Tiny, {"--min-genotypes", "0", "--classes", "unrelated"});
  std::vector<TableRow> all =
      TableOf(Tiny, {"--all-pairs", "--min-genotypes", "0", "--classes", "unrelated"});
  EXPECT_EQ(within.size(), 2u);
  // 6 persons give 15 pairs: 6 + 1 within the families (two of them
  // unrelated), 4 x 2 across them, all unrelated.
  EXPECT_EQ(all.size(), 2u + 8);
  for (const TableRow& row : within) EXPECT_EQ(row.fid1, row.fid2);
}

TEST(BatchLists, TopKeepsTheMostOutlyingRowsOfBothLists) {
  std::vector<TableRow> every = TableOf(GeneratedFixture(), {});
  ASSERT_GT(every.size(), 5u);
  TempFolder folder;
  BatchResult result = RunBatch({"--top", "5", "--table", folder.File("pairs.tsv"), "--summary",
                                 folder.File("pairs.txt"), GeneratedFixture()},
                                folder.path());
  ASSERT_EQ(result.status, 0) << result.err;
  std::vector<TableRow> top = ParseTable(ReadFileText(folder.File("pairs.tsv")));
  ASSERT_EQ(top.size(), 5u);
  for (size_t i = 0; i < top.size(); i++) EXPECT_EQ(top[i].text, every[i].text);
  EXPECT_EQ(SplitLines(ReadFileText(folder.File("pairs.txt"))).size(), 6u);
  EXPECT_TRUE(TableOf(GeneratedFixture(), {"--top", "0"}).empty());
}

TEST(BatchLists, MethodChoosesTheScore) {
  std::vector<TableRow> classic = TableOf(GeneratedFixture(), {});
  std::vector<TableRow> mahalanobis = TableOf(GeneratedFixture(), {"--method", "mahalanobis"});
  ASSERT_EQ(classic.size(), mahalanobis.size());
  bool differs = false;
  for (size_t i = 0; i < mahalanobis.size(); i++) {
    if (i > 0) {
      EXPECT_GE(mahalanobis[i - 1].score, mahalanobis[i].score);
    }
    differs = differs || mahalanobis[i].text != classic[i].text;
  }
  EXPECT_TRUE(differs);
}

TEST(BatchLists, StandardOutputTakesTheSummaryByDefaultAndAnyListNamedDash) {
  TempFolder folder;
  BatchResult byDefault = RunBatch({"--min-genotypes", "0", "--top", "1", Tiny}, folder.path());
  ASSERT_EQ(byDefault.status, 0) << byDefault.err;
  EXPECT_EQ(byDefault.out,
            std::string(SummaryHeader) +
                "     12->3      12->4          3       0.67       1.15         SIB-SIB\n");
  BatchResult table =
      RunBatch({"--min-genotypes", "0", "--top", "1", "--table", "-", Tiny}, folder.path());
  ASSERT_EQ(table.status, 0) << table.err;
  EXPECT_EQ(table.out,
            std::string(TableHeader) + "12\t3\t12\t4\t3\t0.666667\t1.154701\tSIB-SIB\t1.154701"
                                       "\t2\t0\t1\t0\tnan\tnan\tnan\t0.250000\tNA\t0\n");
  EXPECT_TRUE(folder.Entries().empty());
}

}  // namespace
