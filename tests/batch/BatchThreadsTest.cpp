// The batch tool's --threads and --timings: the lists do not depend on the
// number of threads, and the timings name every stage once, in run order.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "tests/batch/BatchProcess.h"
#include "tests/batch/GeneratedFixture.h"

namespace {

TEST(BatchThreads, ListsAreTheSameForAnyThreadCount) {
  std::string summary[2], table[2];
  for (int threads : {1, 2}) {
    TempFolder folder;
    BatchResult result = RunBatch(
        {"--threads", std::to_string(threads), "--all-pairs", "--min-genotypes", "0", "--classes",
         "all", "--summary", folder.File("pairs.txt"), "--table", folder.File("pairs.tsv"),
         GeneratedFixture()},
        folder.path());
    ASSERT_EQ(result.status, 0) << result.err;
    summary[threads - 1] = ReadFileText(folder.File("pairs.txt"));
    table[threads - 1] = ReadFileText(folder.File("pairs.tsv"));
  }
  // One person a line; with 80 markers, every two persons share typed ones.
  const size_t persons = SplitLines(ReadFileText(GeneratedFixture())).size();
  EXPECT_EQ(SplitLines(table[0]).size(), 1 + persons * (persons - 1) / 2);
  EXPECT_TRUE(summary[0] == summary[1]);
  EXPECT_TRUE(table[0] == table[1]);
}

TEST(BatchTimings, NameEveryStageOnceInRunOrder) {
  TempFolder folder;
  BatchResult result = RunBatch({"--timings", "--quiet", "--summary", folder.File("pairs.txt"),
                                 "--chart", folder.File("chart.svg"), GeneratedFixture()},
                                folder.path());
  ASSERT_EQ(result.status, 0) << result.err;
  std::vector<std::string> lines = SplitLines(result.err);
  const char* const stages[] = {"read", "prepare", "pairs", "score", "order", "draw", "write"};
  ASSERT_EQ(lines.size(), std::size(stages)) << result.err;
  for (size_t i = 0; i < lines.size(); i++) {
    EXPECT_TRUE(std::regex_match(lines[i], std::regex(std::string(stages[i]) + " \\d+\\.\\d{3} s")))
        << lines[i];
  }
  EXPECT_EQ(result.out, "");
  EXPECT_TRUE(FileExists(folder.File("chart.svg")));
}

}  // namespace
