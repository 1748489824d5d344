// The batch tool's failures: each ends with its exit status and its
// message on standard error, and leaves no output file behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/batch/BatchProcess.h"

namespace {

// Runs the batch tool in a fresh temporary folder for each failure and checks the exit status, the
// message on standard error and what is left in the folder. A table of bad command lines and bad
// inputs goes through one shared loop; separate tests cover outputs that cannot be opened, a write
// that fails midway, and a successful run over an older file. Expand puts the folder's path into
// arguments that had to be written before the folder existed. The last test covers the help and
// version texts, which need no pedigree file.
const std::string Tiny = BatchData("tiny.ped");

struct ErrorCase {
  const char* name;
  // Arguments; "{}" stands for the test's empty folder. A table in that
  // folder is always asked for, and a summary there unless the case names
  // its own.
  std::vector<std::string> arguments;
  // In the cases below, 1 goes with a file that cannot be read or opened, and 2 with a command
  // line that cannot be carried out, even when that shows only against the pedigree, as with an
  // unknown family.
  int status;
  const char* message;  // expected in standard error
};

// Replaces the first "{}" only and returns an argument without one unchanged: with the folder
// /tmp/a, "{}/no/chart.png" becomes "/tmp/a/no/chart.png".
std::string Expand(const std::string& argument, const std::string& folder) {
  std::string text = argument;
  size_t at = text.find("{}");
  if (at != std::string::npos) text.replace(at, 2, folder);
  return text;
}

TEST(BatchErrors, EachFailureHasItsStatusAndMessageAndWritesNothing) {
  const char* const problem = "There is a problem with the pedigree file";
  const char* const opening = "Error opening output file!";
  // The "two outputs, one file" case spells the always requested table as "{}/./pairs.tsv", so
  // comparing the two paths as plain text would not catch it.
  const ErrorCase cases[] = {
      {"missing pedigree file", {"{}/absent.ped"}, 1, problem},
      {"header line", {BatchData("header_line.ped")}, 1, problem},
      {"line with too few items", {BatchData("short_line.ped")}, 1, "too few data items"},
      {"no marker left", {"--skip-first", "3", "--skip-last", "3", Tiny}, 2, "no markers to load"},
      {"odd column only", {"--skip-first", "5", Tiny}, 2, "no markers to load"},
      {"negative skip", {"--skip-last", "-1", Tiny}, 2, "--skip-last"},
      {"unknown method", {"--method", "median", Tiny}, 2, "--method"},
      {"unknown class", {"--classes", "sib,cousins", Tiny}, 2, "--classes"},
      {"bad size", {"--chart", "{}/chart.png", "--size", "0x100", Tiny}, 2, "--size"},
      {"huge size", {"--chart", "{}/chart.png", "--size", "100000x100", Tiny}, 2, "--size"},
      {"size without x", {"--chart", "{}/chart.png", "--size", "800", Tiny}, 2, "--size"},
      {"chart format", {"--chart", "{}/chart.gif", Tiny}, 2, ".png, .svg or .pdf"},
      {"negative top", {"--top", "-3", Tiny}, 2, "--top"},
      {"no threads", {"--threads", "0", Tiny}, 2, "--threads"},
      {"threads not a number", {"--threads", "x", Tiny}, 2, "--threads"},
      {"unknown option", {"--frobnicate", Tiny}, 2, "frobnicate"},
      {"no pedigree file", {}, 2, "PEDIGREE_FILE"},
      {"chart in a missing folder", {"--chart", "{}/no/chart.png", Tiny}, 1, opening},
      {"summary names a folder", {"--summary", "{}", Tiny}, 1, opening},
      {"two outputs, one file", {"--summary", "{}/./pairs.tsv", Tiny}, 2, "the same file"},
      {"unknown family", {"--family", "99", Tiny}, 2, "no family 99"},
      {"family in other case", {"--family", "family0001", Tiny}, 2, "did you mean FAMILY0001"},
      {"family in other case, streamed", {"--stream", "--family", "family0001", Tiny}, 2,
       "did you mean FAMILY0001"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each case, so that a file left by one case cannot be blamed on the next.
    TempFolder folder;
    std::vector<std::string> arguments = {"--table", folder.File("pairs.tsv")};
    bool ownSummary = false;
    for (const std::string& argument : c.arguments)
      ownSummary = ownSummary || argument == "--summary";
    // The default summary goes in before the case's own arguments, which keeps the pedigree file
    // last; a case with its own --summary must not get the option twice.
    if (!ownSummary) arguments.insert(arguments.end(), {"--summary", folder.File("pairs.txt")});
    for (const std::string& argument : c.arguments)
      arguments.push_back(Expand(argument, folder.path()));
    BatchResult result = RunBatch(arguments, folder.path());
    EXPECT_EQ(result.status, c.status) << result.err;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "");
    std::vector<std::string> left = folder.Entries();
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(left.empty()) << left.front();
  }
}

TEST(BatchErrors, OutputThatCannotBeOpenedIsReportedBeforeTheAnalysis) {
  struct Case {
    const char* name;
    const char* summary;  // "{}" is the folder
  };
  const Case cases[] = {
      {"missing folder", "{}/no/pairs.txt"},
      {"a folder", "{}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    // The pedigree file is broken: had the analysis run, its message
    // would have come instead.
    BatchResult result = RunBatch({"--table", folder.File("pairs.tsv"), "--summary",
                                   Expand(c.summary, folder.path()), BatchData("short_line.ped")},
                                  folder.path());
    EXPECT_EQ(result.status, 1);
    // Position 0 means that nothing else may come before this message on standard error.
    EXPECT_EQ(result.err.find("Error opening output file!"), 0u) << result.err;
    EXPECT_EQ(result.err.find("too few"), std::string::npos) << result.err;
    EXPECT_TRUE(folder.Entries().empty());
  }
}

TEST(BatchErrors, FailedWriteLeavesEveryOtherOutputAsItWas) {
  TempFolder folder;
  WriteFileText(folder.File("pairs.txt"), "old summary\n");
  // The table goes to a device that is always full: the write fails after
  // the summary was made, so neither the new summary nor a hidden file
  // may stay, and the old summary must survive.
  BatchResult result = RunBatch({"--min-genotypes", "0", "--summary", folder.File("pairs.txt"),
                                 "--table", "/dev/full", "--chart", folder.File("chart.svg"), Tiny},
                                folder.path());
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("Error writing output file!"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("/dev/full: no output file was changed"), std::string::npos)
      << result.err;
  EXPECT_EQ(ReadFileText(folder.File("pairs.txt")), "old summary\n");
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"pairs.txt"});
}

TEST(BatchErrors, SuccessReplacesEarlierOutputsWhole) {
  TempFolder folder;
  // Far longer than the new summary, so writing over the old file without shortening it would
  // leave a tail of x characters.
  WriteFileText(folder.File("pairs.txt"), std::string(100000, 'x'));
  BatchResult result = RunBatch(
      {"--min-genotypes", "0", "--summary", folder.File("pairs.txt"), Tiny}, folder.path());
  ASSERT_EQ(result.status, 0) << result.err;
  std::string summary = ReadFileText(folder.File("pairs.txt"));
  EXPECT_EQ(summary.find('x'), std::string::npos);
  // The heading line and one line for each of seven pairs.
  EXPECT_EQ(SplitLines(summary).size(), 1u + 7);
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"pairs.txt"});
}

TEST(BatchHelp, ExplainsTheToolAndItsOptionsAndShowsTheVersion) {
  TempFolder folder;
  BatchResult help = RunBatch({"--help"}, folder.path());
  // Help succeeds without a pedigree file, although leaving that file out of an ordinary run is an
  // error with status 2.
  EXPECT_EQ(help.status, 0);
  for (const char* text :
       {"Usage: pelmark-batch [OPTIONS] PEDIGREE_FILE", "Linkage-format", "--skip-first",
        "--all-pairs", "--min-genotypes", "--method", "--family", "--classes", "--summary",
        "--table", "--top", "--chart", "--size", "--title", "--quiet", "--threads", "--timings",
        "Exit status", "Examples"}) {
    EXPECT_NE(help.out.find(text), std::string::npos) << text;
  }
  BatchResult version = RunBatch({"--version"}, folder.path());
  EXPECT_EQ(version.status, 0);
  // Checks the program name and the space after it but not the number, so a new version needs no
  // change here.
  EXPECT_EQ(version.out.find("pelmark-batch "), 0u) << version.out;
  EXPECT_TRUE(folder.Entries().empty());
}

}  // namespace
