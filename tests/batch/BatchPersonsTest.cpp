// pelmark-batch --persons and --mendel: their columns and rows on the
// bundled example, the planted persons at the top of the persons list, and
// all-or-nothing writing with the other outputs.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/batch/BatchProcess.h"

namespace {

const std::string ExampleFile = std::string(PELMARK_EXAMPLES) + "/example.ped";

const char* const PersonsHeader =
    "FID\tIID\tSCORE\tREASON\tPAIRS\tOUTLYING_PAIRS\tMENDEL_ERRORS\tMENDEL_TESTED\tWORST_PARTNER";
const char* const MendelHeader = "FID\tCHILD\tFATHER\tMOTHER\tTESTED\tERRORS";

TEST(BatchPersons, ExampleListsEveryPersonAndChildWithThePlantedOnesFirst) {
  TempFolder folder;
  BatchResult result = RunBatch({"--persons", folder.File("persons.tsv"), "--mendel",
                                 folder.File("mendel.tsv"), ExampleFile},
                                folder.path());
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "");  // no pair summary when a list was asked for

  // The example's persons and children, read from the file itself.
  std::map<std::string, std::vector<std::string>> parents;  // "F\tI" -> father, mother
  size_t persons = 0;
  for (const std::string& line : SplitLines(ReadFileText(ExampleFile))) {
    std::vector<std::string> f;
    size_t start = 0;
    for (size_t i = 0; i < 4; i++) {
      const size_t space = line.find(' ', start);
      f.push_back(line.substr(start, space - start));
      start = space + 1;
    }
    persons++;
    if (f[2] != "0") parents[f[0] + "\t" + f[1]] = {f[2], f[3]};
  }

  const std::vector<std::string> mendel = SplitLines(ReadFileText(folder.File("mendel.tsv")));
  ASSERT_EQ(mendel.size(), parents.size() + 1);
  EXPECT_EQ(mendel[0], MendelHeader);
  std::map<std::string, std::vector<std::string>> mendelOf;
  for (size_t i = 1; i < mendel.size(); i++) {
    const std::vector<std::string> f = SplitTabs(mendel[i]);
    ASSERT_EQ(f.size(), 6u) << mendel[i];
    const std::string key = f[0] + "\t" + f[1];
    ASSERT_EQ(parents.count(key), 1u) << mendel[i];
    EXPECT_EQ(f[2], parents[key][0]);
    EXPECT_EQ(f[3], parents[key][1]);
    EXPECT_GT(std::stoi(f[4]), 200);  // 250 markers, 2 % untyped
    mendelOf[key] = f;
  }

  const std::vector<std::string> lines = SplitLines(ReadFileText(folder.File("persons.tsv")));
  ASSERT_EQ(lines.size(), persons + 1);
  EXPECT_EQ(lines[0], PersonsHeader);
  std::map<std::string, std::string> reasonOf;
  std::map<std::string, size_t> rankOf;
  double previous = 1e300;
  for (size_t i = 1; i < lines.size(); i++) {
    const std::vector<std::string> f = SplitTabs(lines[i]);
    ASSERT_EQ(f.size(), 9u) << lines[i];
    const std::string key = f[0] + "\t" + f[1];
    const double score = std::stod(f[2]);
    EXPECT_LE(score, previous) << lines[i];
    previous = score;
    reasonOf[f[0] + "->" + f[1]] = f[3];
    rankOf[f[0] + "->" + f[1]] = i;
    EXPECT_LE(std::stoi(f[5]), std::stoi(f[4])) << lines[i];
    if (mendelOf.count(key) != 0) {
      EXPECT_EQ(f[6], mendelOf[key][5]) << lines[i];
      EXPECT_EQ(f[7], mendelOf[key][4]) << lines[i];
    } else {
      EXPECT_EQ(f[6] + " " + f[7], "0 0") << lines[i];
    }
  }
  // The planted problems of examples/README.md, each person with its reason,
  // all of them ahead of every other person.
  const std::map<std::string, std::string> planted = {
      {"6->3", "all 6 family pairs outlying: likely sample swap"},
      {"7->3", "all 5 family pairs outlying: likely sample swap"},
      {"14->4", "all 4 family pairs outlying: likely sample swap"},
      {"17->3", "identical to 17->7: duplicate"},
      {"17->7", "identical to 17->3: duplicate"},
      {"26->1", "more related to 26->2 than stated: cryptic relatives"},
      {"26->2", "more related to 26->1 than stated: cryptic relatives"},
      {"20->5", "pairs with stated father only: likely false paternity"},
  };
  for (const auto& [person, reason] : planted) {
    EXPECT_EQ(reasonOf[person], reason) << person;
    EXPECT_LE(rankOf[person], planted.size()) << person;
  }
}

TEST(BatchPersons, AllPairsNameTheFamilyOfACrossFamilyDuplicate) {
  TempFolder folder;
  // The example's family 1 typed again as family 99: each person of 99 is
  // identical to its namesake in family 1.
  std::string text = ReadFileText(ExampleFile);
  std::string copy;
  for (const std::string& line : SplitLines(text)) {
    if (line.rfind("1 ", 0) == 0) copy += "99" + line.substr(1) + "\n";
  }
  WriteFileText(folder.File("twice.ped"), text + copy);
  BatchResult result = RunBatch(
      {"--all-pairs", "--persons", folder.File("persons.tsv"), folder.File("twice.ped")},
      folder.path());
  ASSERT_EQ(result.status, 0) << result.err;
  const std::vector<std::string> lines = SplitLines(ReadFileText(folder.File("persons.tsv")));
  size_t found = 0;
  for (const std::string& line : lines) {
    const std::vector<std::string> f = SplitTabs(line);
    if (f[0] == "99") {
      EXPECT_EQ(f[3], "identical to 1->" + f[1] + " in another family: duplicate") << line;
      found++;
    }
  }
  EXPECT_EQ(found, copy.empty() ? 0u : SplitLines(copy).size());
  EXPECT_GT(found, 0u);
}

TEST(BatchPersons, ListsAreWrittenAllOrNothing) {
  TempFolder folder;
  WriteFileText(folder.File("persons.tsv"), "old persons\n");
  // The Mendel list goes to a device that is always full: the persons list
  // made before it must not replace the old one.
  BatchResult result = RunBatch({"--persons", folder.File("persons.tsv"), "--mendel",
                                 "/dev/full", ExampleFile},
                                folder.path());
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("Error writing output file!"), std::string::npos) << result.err;
  EXPECT_EQ(ReadFileText(folder.File("persons.tsv")), "old persons\n");
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"persons.tsv"});

  // A list that cannot be opened stops the run before the analysis.
  result = RunBatch({"--table", folder.File("pairs.tsv"), "--mendel",
                     folder.File("no/mendel.tsv"), ExampleFile},
                    folder.path());
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err.find("Error opening output file!"), 0u) << result.err;
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"persons.tsv"});
}

}  // namespace
