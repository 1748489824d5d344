// The batch tool's --threads and --timings: the lists do not depend on the
// number of threads, and the timings name every stage once, in run order.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "tests/batch/BatchProcess.h"
#include "tests/batch/GeneratedFixture.h"
#include "tools/generator/PedigreeGenerator.h"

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

// A table of many parts (tens of thousands of pairs): made by three
// threads, it is the text of the one-thread run that lists every pair
// through --top, which writes the pairs one after another.
TEST(BatchThreads, TableOfManyPartsIsWrittenInOrder) {
  TempFolder folder;
  GeneratorOptions options;
  options.seed = 5;
  options.familyCount = 50;
  options.familySize = 7;
  options.markerCount = 20;
  const std::string ped = folder.File("many.ped");
  WriteFileText(ped, GeneratePedigree(options).text);
  std::string table[2];
  const std::vector<std::string> runs[2] = {{"--threads", "3"},
                                            {"--threads", "1", "--top", "1000000"}};
  for (int run = 0; run < 2; run++) {
    std::vector<std::string> arguments = runs[run];
    for (const char* argument : {"--all-pairs", "--classes", "all", "--min-genotypes", "-1"}) {
      arguments.push_back(argument);
    }
    arguments.push_back("--table");
    arguments.push_back(folder.File("pairs.tsv"));
    arguments.push_back(ped);
    BatchResult result = RunBatch(arguments, folder.path());
    ASSERT_EQ(result.status, 0) << result.err;
    table[run] = ReadFileText(folder.File("pairs.tsv"));
  }
  EXPECT_GT(SplitLines(table[0]).size(), 50000u);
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
