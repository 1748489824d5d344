// The batch tool's runs that do not hold every pair: a streamed run writes
// what the run holding every pair writes, shards merged write what one run
// writes, chosen pairs compare only those pairs, and the Snakemake workflow
// runs the shard steps to the same outputs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/batch/BatchProcess.h"
#include "tests/batch/GeneratedFixture.h"

namespace {

// The five outputs of one run.
struct Outputs {
  // Each holds the whole content of one file, the chart as raw PNG bytes. The order matters:
  // RunWithOutputs and the workflow test fill the struct by position.
  std::string summary, table, chart, persons, mendel;
  std::string err;  // what the run wrote on standard error
};

// The options that ask for the persons and Mendel lists in folder.
std::vector<std::string> PersonListOptions(const TempFolder& folder) {
  // Shared by RunWithOutputs and by the part steps of ShardedRun, so the parts gather for the same
  // lists that the merge is asked to write.
  return {"--persons", folder.File("persons.tsv"), "--mendel", folder.File("mendel.tsv")};
}

// Runs the tool with options plus the five outputs in folder; for a
// merge, the part files follow the options instead of the input.
Outputs RunWithOutputs(std::vector<std::string> options, const TempFolder& folder,
                       const std::vector<std::string>& inputs = {GeneratedFixture()},
                       const std::vector<std::string>& environment = {}) {
  // Timings go to standard error, so only a run without them can be held to an empty one.
  const bool timed = std::find(options.begin(), options.end(), "--timings") != options.end();
  // Tests run the tool several times in one folder. Without this, a run that failed to write a
  // file would be compared by the file of the run before.
  for (const char* name : {"summary.txt", "table.tsv", "chart.png", "persons.tsv", "mendel.tsv"}) {
    std::remove(folder.File(name).c_str());
  }
  options.insert(options.end(), {"--summary", folder.File("summary.txt"), "--table",
                                 folder.File("table.tsv"), "--chart", folder.File("chart.png"),
                                 "--size", "480x360"});
  const std::vector<std::string> lists = PersonListOptions(folder);
  options.insert(options.end(), lists.begin(), lists.end());
  options.insert(options.end(), inputs.begin(), inputs.end());
  BatchResult result = RunBatch(options, folder.path(), {}, environment);
  // EXPECT and not ASSERT, because gtest's fatal checks can only be used in functions that return
  // void.
  EXPECT_EQ(result.status, 0) << result.err;
  if (!timed) {
    EXPECT_EQ(result.err, "");
  }
  // The contents are copied into memory here, so the next run in the same folder may replace the
  // files.
  return {ReadFileText(folder.File("summary.txt")), ReadFileText(folder.File("table.tsv")),
          ReadFileText(folder.File("chart.png")), ReadFileText(folder.File("persons.tsv")),
          ReadFileText(folder.File("mendel.tsv")), result.err};
}

// Checks first that the expected side has something in it, since two empty outputs would be equal
// too. The tables need the header and at least two pairs.
void ExpectSameOutputs(const Outputs& got, const Outputs& expected) {
  EXPECT_GT(SplitLines(expected.table).size(), 2u);
  EXPECT_EQ(got.summary, expected.summary);
  EXPECT_EQ(got.table, expected.table);
  EXPECT_FALSE(expected.chart.empty());
  // Compared inside EXPECT_TRUE so that a failure does not print two PNG files.
  EXPECT_TRUE(got.chart == expected.chart) << "the charts differ";
  // Every person is listed, and the planted problems put some above 0.
  const std::vector<std::string> persons = SplitLines(expected.persons);
  ASSERT_GT(persons.size(), 20u);
  EXPECT_GT(std::stod(SplitTabs(persons[1])[2]), 1.0) << persons[1];
  EXPECT_EQ(got.persons, expected.persons);
  EXPECT_GT(SplitLines(expected.mendel).size(), 2u);
  EXPECT_EQ(got.mendel, expected.mendel);
}

// The first word of the fixture's first line, ended by a blank or a tab. The line must not start
// with either, or the name would be empty.
std::string FirstFamily() {
  return SplitLines(ReadFileText(GeneratedFixture()))[0].substr(
      0, SplitLines(ReadFileText(GeneratedFixture()))[0].find_first_of(" \t"));
}

// Every pair's FID IID FID IID, as a --pairs file lists them.
std::vector<std::string> TablePairs(const std::string& table) {
  std::vector<std::string> pairs;
  std::vector<std::string> lines = SplitLines(table);
  // Starts at 1 to pass over the header.
  for (size_t i = 1; i < lines.size(); i++) {
    std::vector<std::string> f = SplitTabs(lines[i]);
    pairs.push_back(f[0] + " " + f[1] + " " + f[2] + " " + f[3]);
  }
  return pairs;
}

TEST(BatchStream, StreamedRunWritesWhatTheStoredRunWrites) {
  // Each case needs at least three entries, because the trace below prints the first three.
  // Together they cover both a limit by count and one by score, a second method, a minimum of
  // genotypes, a single family and flagged pairs only.
  const std::vector<std::vector<std::string>> cases = {
      {"--all-pairs", "--top", "25"},
      {"--all-pairs", "--method", "mahalanobis", "--top", "25", "--min-genotypes", "62"},
      {"--all-pairs", "--min-score", "2.5", "--classes", "all"},
      {"--flagged-only", "--top", "12", "--classes", "all", "--min-genotypes", "-1"},
      {"--all-pairs", "--family", FirstFamily(), "--top", "15", "--method", "mahalanobis"},
  };
  TempFolder folder;
  for (const std::vector<std::string>& options : cases) {
    SCOPED_TRACE(testing::Message() << options[0] << " " << options[1] << " " << options[2]);
    // Both runs write to the same file names; the stored run's contents are already in memory when
    // the streamed run starts.
    const Outputs stored = RunWithOutputs(options, folder);
    std::vector<std::string> streamed = options;
    streamed.push_back("--stream");
    ExpectSameOutputs(RunWithOutputs(streamed, folder), stored);
  }
}

// On a machine too small to hold every pair the tool streams by itself
// when the lists keep only some pairs, and writes what holding them writes.
// A streamed run's timings name its passes ("sums"), a stored run's its
// scoring ("score").
TEST(BatchStream, RunsTooLargeForTheMemoryStreamByThemselves) {
  struct Case {
    std::vector<std::string> options;
    // Whether the run with little memory is expected to stream by itself.
    bool streams;
  };
  const Case cases[] = {
      {{"--all-pairs", "--top", "25"}, true},
      {{"--all-pairs", "--min-score", "2", "--method", "mahalanobis"}, true},
      {{"--all-pairs"}, false},  // every pair listed: streaming would not save memory
      {{"--top", "25"}, false},  // the pairs within families are few
  };
  // 64 KiB: half of it holds 1 024 pairs, fewer than the fixture's all pairs.
  const std::vector<std::string> smallMachine = {"PELMARK_ASSUMED_MEMORY=65536"};
  TempFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options[0] + " " + c.options.back());
    std::vector<std::string> timed = c.options;
    // The timings are the only sign of which way a run went, as its outputs are meant to be the
    // same either way.
    timed.push_back("--timings");
    const Outputs stored = RunWithOutputs(timed, folder);
    // The leading line feed makes the name count only at the start of a line, not within another
    // word. This run has no assumed memory set and must take the stored way in every case.
    EXPECT_NE(stored.err.find("\nscore "), std::string::npos) << stored.err;
    const Outputs small = RunWithOutputs(timed, folder, {GeneratedFixture()}, smallMachine);
    // The two names exclude each other: a streamed run must show "sums" and no "score", a stored
    // one the reverse. Checking both catches a run that did both kinds of work.
    EXPECT_EQ(small.err.find("\nsums ") != std::string::npos, c.streams) << small.err;
    EXPECT_EQ(small.err.find("\nscore ") != std::string::npos, !c.streams) << small.err;
    ExpectSameOutputs(small, stored);
  }
}

TEST(BatchStream, MinGenotypesLeavesPairsOutOfTheSums) {
  // With 62 of 80 markers needed, some pairs stay out of their class's
  // sums, which moves the other scores; every listed pair must follow.
  TempFolder folder;
  // Run with -1 to serve as the count of pairs without a minimum.
  const Outputs every = RunWithOutputs({"--all-pairs", "--min-genotypes", "-1"}, folder);
  const Outputs some = RunWithOutputs({"--all-pairs", "--min-genotypes", "62"}, folder);
  // Makes sure that 62 really leaves pairs out of this fixture; otherwise the comparison below
  // would show nothing about the sums.
  EXPECT_LT(SplitLines(some.table).size(), SplitLines(every.table).size());
  ExpectSameOutputs(
      RunWithOutputs({"--all-pairs", "--min-genotypes", "62", "--stream"}, folder), some);
}

// Runs the four steps of a sharded run with options in folder and returns
// the merged outputs.
Outputs ShardedRun(const std::vector<std::string>& options, int shards,
                   const TempFolder& folder) {
  // Works in two rounds over the shards with a merge after each. The first round writes one sums
  // file per shard, merge-sums joins them, the second round reads the joined sums and writes one
  // part per shard, and merge makes the outputs from the parts. No step can be moved forward,
  // since each reads the files of the one before.
  std::vector<std::string> sums, parts;
  for (int k = 1; k <= shards; k++) {
    // Shards count from 1, so four shards are named 1/4, 2/4, 3/4 and 4/4.
    const std::string shard = std::to_string(k) + "/" + std::to_string(shards);
    sums.push_back(folder.File("sums." + std::to_string(k)));
    std::vector<std::string> step = options;
    step.insert(step.end(), {"--shard", shard, "--sums-out", sums.back(), GeneratedFixture()});
    BatchResult result = RunBatch(step, folder.path());
    EXPECT_EQ(result.status, 0) << result.err;
  }
  std::vector<std::string> merge = {"merge-sums", "--out", folder.File("sums.all")};
  // The sums of all the shards go in: merge-sums refuses a set with one missing.
  merge.insert(merge.end(), sums.begin(), sums.end());
  BatchResult merged = RunBatch(merge, folder.path());
  EXPECT_EQ(merged.status, 0) << merged.err;
  for (int k = 1; k <= shards; k++) {
    const std::string shard = std::to_string(k) + "/" + std::to_string(shards);
    parts.push_back(folder.File("part." + std::to_string(k)));
    std::vector<std::string> step = options;
    // The lists named are not written by this step: they tell it to
    // gather what merge needs for them.
    const std::vector<std::string> lists = PersonListOptions(folder);
    step.insert(step.end(), lists.begin(), lists.end());
    // Every shard reads the same joined sums, not its own file, which covers only its own pairs.
    // The size is the one RunWithOutputs asks for in the merge.
    step.insert(step.end(), {"--shard", shard, "--sums", folder.File("sums.all"), "--size",
                             "480x360", "--part-out", parts.back(), GeneratedFixture()});
    BatchResult result = RunBatch(step, folder.path());
    EXPECT_EQ(result.status, 0) << result.err;
  }
  std::vector<std::string> mergeOptions = {"merge"};
  mergeOptions.insert(mergeOptions.end(), options.begin(), options.end());
  // The parts take the place of the input file, and RunWithOutputs adds the output options and
  // reads the results back.
  return RunWithOutputs(mergeOptions, folder, parts);
}

TEST(BatchShards, MergedShardsWriteWhatOneRunWrites) {
  const std::vector<std::string> options = {"--all-pairs", "--method", "mahalanobis",
                                            "--top", "40", "--min-genotypes", "60"};
  TempFolder folder;
  // Must be finished before ShardedRun, whose merge writes to the same names in this folder.
  const Outputs single = RunWithOutputs(options, folder);
  ExpectSameOutputs(ShardedRun(options, 4, folder), single);
}

TEST(BatchShards, RefuseFilesOfOtherShardsOrRuns) {
  TempFolder folder;
  // Writes the sums of one shard and returns the path. Options in extra go in front, which lets
  // one file come from a run with other settings.
  auto sumsOf = [&](const std::string& shard, const std::string& name,
                    std::vector<std::string> extra = {}) {
    extra.insert(extra.end(), {"--all-pairs", "--shard", shard, "--sums-out", folder.File(name),
                               GeneratedFixture()});
    EXPECT_EQ(RunBatch(extra, folder.path()).status, 0);
    return folder.File(name);
  };
  const std::string one = sumsOf("1/3", "s1"), two = sumsOf("2/3", "s2"), three = sumsOf("3/3", "s3");
  // Has the right shard number for the set and differs only in --min-genotypes, so nothing but the
  // settings can give it away.
  const std::string otherRun = sumsOf("3/3", "o3", {"--min-genotypes", "10"});
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  };
  // Each set of files has one thing wrong. The second holds all three shards and one of them
  // twice, so that none is missing; the last hands the sums of a single shard to a step that needs
  // the joined ones.
  const Case cases[] = {
      {{"merge-sums", "--out", folder.File("all"), one, two}, "shard 3 of 3 are missing"},
      {{"merge-sums", "--out", folder.File("all"), one, two, two, three}, "given twice"},
      {{"merge-sums", "--out", folder.File("all"), one, two, otherRun}, "different runs"},
      {{"--all-pairs", "--shard", "1/3", "--sums", one, "--part-out", folder.File("p"),
        GeneratedFixture()},
       "of shard 1 of 3 only"},
  };
  for (const Case& c : cases) {
    BatchResult result = RunBatch(c.arguments, folder.path());
    // Files that do not fit together give 1, unlike wrong combinations of options, which give 2.
    EXPECT_EQ(result.status, 1) << c.message;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    // A refused step must leave no output behind. Checked after every case, as no case may write
    // either file.
    EXPECT_FALSE(FileExists(folder.File("all")));
    EXPECT_FALSE(FileExists(folder.File("p")));
  }
}

TEST(BatchChosenPairs, ListedPairsAndVersusEveryoneAreAllPairs) {
  TempFolder folder;
  // Without --all-pairs, so that in the runs below the choice of pairs comes from --pairs or
  // --versus alone.
  const std::vector<std::string> options = {"--top", "60", "--classes", "all"};
  std::vector<std::string> allPairs = options;
  allPairs.push_back("--all-pairs");
  const Outputs all = RunWithOutputs(allPairs, folder);

  // Every pair, the other way round and listed twice.
  const Outputs every = RunWithOutputs({"--min-genotypes", "-1", "--classes", "all", "--all-pairs"},
                                       folder);
  std::string pairs;
  for (const std::string& pair : TablePairs(every.table)) {
    // The position of the second blank, which parts the two persons. In "F1 a F2 b" it is 4, and
    // the lines written are "F2 b  F1 a", then the pair as it was, then an empty line. The doubled
    // blank and the empty line are there for the reader of the file to cope with.
    const size_t second = pair.find(' ', pair.find(' ') + 1);
    pairs += pair.substr(second + 1) + "  " + pair.substr(0, second) + "\n" + pair + "\n\n";
  }
  WriteFileText(folder.File("pairs.txt"), pairs);
  std::vector<std::string> listed = options;
  listed.insert(listed.end(), {"--pairs", folder.File("pairs.txt")});
  // Each pair stands in the file twice, in both directions, yet must count once: a pair counted
  // double would change the sums and with them the scores.
  ExpectSameOutputs(RunWithOutputs(listed, folder), all);

  std::string persons;
  for (const std::string& line : SplitLines(ReadFileText(GeneratedFixture()))) {
    std::vector<std::string> words;
    size_t at = 0;
    // Takes the first two words of the line, the family and person IDs, whatever mix of blanks and
    // tabs stands around them.
    for (int i = 0; i < 2; i++) {
      const size_t start = line.find_first_not_of(" \t", at);
      at = line.find_first_of(" \t", start);
      words.push_back(line.substr(start, at - start));
    }
    // Every person of the fixture gets listed. Both persons of each pair are then in the file, and
    // the pair must still be compared only once.
    persons += words[0] + " " + words[1] + "\n";
  }
  WriteFileText(folder.File("persons.txt"), persons);
  std::vector<std::string> versus = options;
  versus.insert(versus.end(), {"--versus", folder.File("persons.txt")});
  ExpectSameOutputs(RunWithOutputs(versus, folder), all);
}

TEST(BatchChosenPairs, VersusComparesOnePersonWithEveryone) {
  TempFolder folder;
  // The sixth person, so that others stand both before and after this one in the file.
  const std::string person = SplitLines(ReadFileText(GeneratedFixture()))[5];
  std::vector<std::string> words;
  // at moves to the end of each word found; the loop ends with two words, the family and person
  // IDs.
  for (size_t at = 0; words.size() < 2;) {
    const size_t start = person.find_first_not_of(" \t", at);
    at = person.find_first_of(" \t", start);
    words.push_back(person.substr(start, at - start));
  }
  WriteFileText(folder.File("one.txt"), words[0] + " " + words[1] + "\n");
  const Outputs one = RunWithOutputs(
      {"--versus", folder.File("one.txt"), "--min-genotypes", "-1", "--classes", "all"}, folder);
  // The fixture has one person per line.
  const size_t persons = SplitLines(ReadFileText(GeneratedFixture())).size();
  const std::vector<std::string> pairs = TablePairs(one.table);
  // One pair with everybody else and none with the person itself.
  EXPECT_EQ(pairs.size(), persons - 1);
  for (const std::string& pair : pairs) {
    const std::string me = words[0] + " " + words[1];
    // The blank is part of the comparison, so that person 1 is not taken for the start of person
    // 10.
    const bool first = pair.rfind(me + " ", 0) == 0;
    // The same test at the end of the text, with the blank in front. The size check comes first
    // because the subtraction would wrap around for a shorter pair.
    const bool second = pair.size() > me.size() &&
                        pair.compare(pair.size() - me.size() - 1, me.size() + 1, " " + me) == 0;
    EXPECT_TRUE(first || second) << pair;
  }

  WriteFileText(folder.File("bad.txt"), words[0] + " " + words[1] + "\nnobody here\n");
  BatchResult bad = RunBatch({"--versus", folder.File("bad.txt"), GeneratedFixture()},
                             folder.path());
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.err.find("bad.txt line 2: no person nobody here in the pedigree"),
            std::string::npos)
      << bad.err;
}

TEST(BatchStream, WrongCombinationsAreUsageErrors) {
  TempFolder folder;
  // A shard without an output to write, shard numbers above and below the allowed range, a part
  // without sums to read, and options that exclude each other. Streaming with the kinship axes is
  // among them because a streamed run has only the IBS view.
  const std::vector<std::vector<std::string>> cases = {
      {"--shard", "1/2"},
      {"--shard", "3/2", "--sums-out", "s"},
      {"--shard", "0/2", "--sums-out", "s"},
      {"--shard", "1/2", "--part-out", "p"},
      {"--versus", "a", "--pairs", "b"},
      {"--sums-out", "s", "--part-out", "p"},
      {"--stream", "--axes", "kinship"},
  };
  // Taken by value, as the input is appended to it.
  for (std::vector<std::string> arguments : cases) {
    arguments.push_back(GeneratedFixture());
    BatchResult result = RunBatch(arguments, folder.path());
    // 2 stands for a wrong command line, where the tests with bad files expect 1.
    EXPECT_EQ(result.status, 2) << arguments[0] << " " << arguments[1];
    EXPECT_FALSE(result.err.empty());
  }
  EXPECT_TRUE(folder.Entries().empty());
}

// The rows of a report's data, most outlying first, and the text of its
// class counts ("shown":N of each class) and persons list.
struct ReportData {
  // Each row is kept as its text in the page, brackets included, so two reports can be compared
  // without reading the numbers.
  std::vector<std::string> rows;
  std::string shown, persons, kinshipAxes;
};
// Cuts the parts out by searching for their text, so it depends on how the page lays out its data:
// rows parted by a comma and a line feed, and the list ended by two closing brackets. A page
// without pairs data gives an empty result.
ReportData ReportDataOf(const std::string& page) {
  ReportData data;
  const std::string start = "\"pairs\":[";
  size_t at = page.find(start);
  if (at == std::string::npos) return data;
  at += start.size();
  const size_t end = page.find("]]", at);
  // stop is the closing bracket of the row. From "[1,2],\n[3,4]]" the first round takes "[1,2]"
  // and moves on by 3, over the bracket, the comma and the line feed, to the next opening bracket.
  // The last row stops at end, and the same step of 3 then ends the loop.
  for (size_t row = at; end != std::string::npos && row <= end;) {
    const size_t next = page.find("],\n[", row);
    const size_t stop = next == std::string::npos || next > end ? end : next;
    data.rows.push_back(page.substr(row, stop + 1 - row));
    row = stop + 3;
  }
  for (size_t s = page.find("\"shown\":"); s != std::string::npos;
       s = page.find("\"shown\":", s + 1)) {
    // Takes the text up to the next comma, one piece for each class, in the order of the page.
    data.shown += page.substr(s, page.find(',', s) - s) + ";";
  }
  const size_t persons = page.find("\"persons\":");
  if (persons != std::string::npos) data.persons = page.substr(persons, page.find("]]}", persons) - persons);
  const size_t kinship = page.find("\"kinship\":");
  // 16 characters are enough to tell an open brace from null, which is all the test looks at.
  if (kinship != std::string::npos) data.kinshipAxes = page.substr(kinship, 16);
  return data;
}

// The report of a streamed run and of merged shards: the stored run's
// class counts and persons, its pairs that show in the IBS view (the rows
// of a subsequence of its pairs, the most outlying first), and no kinship
// view; merged shards give the streamed run's page byte for byte.
TEST(BatchShards, StreamedAndMergedReportsShowTheStoredReportsIbsView) {
  TempFolder folder;
  const std::vector<std::string> options = {"--all-pairs", "--method", "mahalanobis",
                                            "--min-genotypes", "60"};
  // Asks for the persons file as well, since the report has a persons list only when --persons is
  // given. The options go behind the input or parts, so the same helper does for runs and merges.
  auto report = [&](std::vector<std::string> arguments, const std::string& name) {
    arguments.insert(arguments.end(), {"--html", folder.File(name), "--persons",
                                       folder.File("persons.tsv")});
    BatchResult result = RunBatch(arguments, folder.path());
    EXPECT_EQ(result.status, 0) << result.err;
    return ReadFileText(folder.File(name));
  };
  std::vector<std::string> stored = options, streamed = options;
  stored.push_back(GeneratedFixture());
  streamed.insert(streamed.end(), {"--stream", GeneratedFixture()});
  const ReportData all = ReportDataOf(report(stored, "stored.html"));
  const std::string streamedPage = report(streamed, "streamed.html");
  const ReportData some = ReportDataOf(streamedPage);
  // Both reports need a fair number of rows, or the walk through them below would show little.
  ASSERT_GT(all.rows.size(), 20u);
  ASSERT_GT(some.rows.size(), 20u);
  EXPECT_EQ(some.shown, all.shown);
  EXPECT_NE(all.persons, "");
  EXPECT_EQ(some.persons, all.persons);
  EXPECT_EQ(all.kinshipAxes.rfind("\"kinship\":{", 0), 0u) << all.kinshipAxes;
  EXPECT_EQ(some.kinshipAxes.rfind("\"kinship\":null}", 0), 0u) << some.kinshipAxes;
  EXPECT_EQ(some.rows[0], all.rows[0]);
  // next only moves forward, so the streamed rows must turn up among the stored ones in the same
  // order, with others allowed in between. Stepping past a match keeps one stored row from serving
  // for two equal streamed rows.
  size_t next = 0;
  for (const std::string& row : some.rows) {
    while (next < all.rows.size() && all.rows[next] != row) next++;
    ASSERT_LT(next, all.rows.size()) << "not among the stored report's pairs in order: " << row;
    next++;
  }

  // Three shards, the report gathered in each.
  const int shards = 3;
  std::vector<std::string> sums, parts;
  for (int k = 1; k <= shards; k++) {
    sums.push_back(folder.File("sums." + std::to_string(k)));
    std::vector<std::string> step = options;
    // The "/3" is written out here and below and must agree with shards.
    step.insert(step.end(), {"--shard", std::to_string(k) + "/3", "--sums-out", sums.back(),
                             GeneratedFixture()});
    EXPECT_EQ(RunBatch(step, folder.path()).status, 0);
  }
  std::vector<std::string> mergeSums = {"merge-sums", "--out", folder.File("sums.all")};
  mergeSums.insert(mergeSums.end(), sums.begin(), sums.end());
  EXPECT_EQ(RunBatch(mergeSums, folder.path()).status, 0);
  for (int k = 1; k <= shards; k++) {
    parts.push_back(folder.File("part." + std::to_string(k)));
    std::vector<std::string> step = options;
    // Naming --html and --persons here makes the part carry what the report needs. A part made
    // without --html is refused by the merge, as the end of this test shows.
    step.insert(step.end(), {"--shard", std::to_string(k) + "/3", "--sums",
                             folder.File("sums.all"), "--part-out", parts.back(), "--html",
                             folder.File("merged.html"), "--persons", folder.File("persons.tsv"),
                             GeneratedFixture()});
    BatchResult result = RunBatch(step, folder.path());
    EXPECT_EQ(result.status, 0) << result.err;
  }
  std::vector<std::string> merge = {"merge"};
  merge.insert(merge.end(), options.begin(), options.end());
  merge.insert(merge.end(), parts.begin(), parts.end());
  // EXPECT_TRUE keeps a failure from printing both pages in full.
  EXPECT_TRUE(report(merge, "merged.html") == streamedPage) << "the merged report differs";

  // Parts made without --html cannot give a report.
  std::vector<std::string> plain = options;
  // The joined sums cover all pairs, so they can be used with another division than the three
  // shards they came from, here a single one.
  plain.insert(plain.end(), {"--shard", "1/1", "--sums", folder.File("sums.all"), "--part-out",
                             folder.File("plain.part"), GeneratedFixture()});
  BatchResult made = RunBatch(plain, folder.path());
  ASSERT_EQ(made.status, 0) << made.err;
  // Without --html in the part's own step the merge has to fail with status 1 and write no file.
  BatchResult refused = RunBatch({"merge", "--html", folder.File("refused.html"),
                                  folder.File("plain.part")}, folder.path());
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("made without --html"), std::string::npos) << refused.err;
  EXPECT_FALSE(FileExists(folder.File("refused.html")));
}

TEST(BatchWorkflow, SnakemakeRunsTheShardsToTheSingleRunsOutputs) {
  // With the persons and Mendel lists too.
  ASSERT_EQ(std::system("command -v snakemake >/dev/null 2>&1"), 0)
      << "snakemake is missing (scripts/setup installs it)";
  TempFolder folder;
  const std::string options =
      "--all-pairs --top 30 --method mahalanobis --size 480x360 --persons --mendel";
  // RunWithOutputs adds the chart size and both lists by itself, so this run matches the options
  // text above, which has to spell them out.
  const Outputs single =
      RunWithOutputs({"--all-pairs", "--top", "30", "--method", "mahalanobis"}, folder);
  const std::string snakefile = std::string(PELMARK_EXAMPLES) + "/../workflow/Snakefile";
  // outdir is relative to the folder given as --directory, which keeps the workflow's files in
  // out, apart from those of the single run. The quotes hold the options together as one word for
  // the shell.
  const std::string command =
      "snakemake --quiet all --cores 2 --snakefile '" + snakefile + "' --directory '" +
      folder.path() + "' --config input='" + GeneratedFixture() + "' shards=3 'options=" +
      options + "' outdir=out pelmark_batch='" + PELMARK_BATCH_PATH + "' >'" +
      folder.File("snakemake.log") + "' 2>&1";
  // The log is read only on failure, to show what Snakemake wrote.
  ASSERT_EQ(std::system(command.c_str()), 0) << ReadFileText(folder.File("snakemake.log"));
  // The last member stays empty, as the log takes the workflow's standard error and
  // ExpectSameOutputs does not compare it.
  const Outputs workflow = {ReadFileText(folder.File("out/summary.txt")),
                            ReadFileText(folder.File("out/table.tsv")),
                            ReadFileText(folder.File("out/chart.png")),
                            ReadFileText(folder.File("out/persons.tsv")),
                            ReadFileText(folder.File("out/mendel.tsv")),
                            ""};
  ExpectSameOutputs(workflow, single);
}

}  // namespace
