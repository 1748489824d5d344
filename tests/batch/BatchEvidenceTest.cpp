// The table's relationship evidence against a KING-robust kinship worked out
// here from the genotype text alone, and --flagged-only against the FLAG
// column of the full table.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/batch/BatchProcess.h"
#include "tests/batch/GeneratedFixture.h"
#include "tools/generator/PedigreeGenerator.h"

namespace {

// Columns of the evidence in the table.
enum Column { Ibs0 = 9, Ibs1, Ibs2, KinMarkers, HetHet, Ibs0Share, Kinship, Expected, Inferred, Flag };

// One person of a Linkage text with "a/b" genotypes: the allele pairs.
struct Genotypes {
  // One pair for each marker, in column order, which makes the index the marker number; 0 is an
  // allele that was not typed.
  std::vector<std::pair<int, int>> alleles;
};

// The persons by "family:person", read from the text.
std::map<std::string, Genotypes> ReadGenotypes(const std::string& text) {
  // Each line starts with five fields, of which only family and person are kept; every field after
  // them is one genotype.
  std::map<std::string, Genotypes> persons;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string family, person, skip;
    fields >> family >> person >> skip >> skip >> skip;
    Genotypes& g = persons[family + ":" + person];
    std::string token;
    while (fields >> token) {
      // The token "1/2" splits at the slash into the alleles 1 and 2.
      const size_t slash = token.find('/');
      g.alleles.push_back({std::atoi(token.substr(0, slash).c_str()),
                           std::atoi(token.substr(slash + 1).c_str())});
    }
  }
  return persons;
}

// True for the markers with at most two alleles in the whole file.
std::vector<bool> Biallelic(const std::map<std::string, Genotypes>& persons, size_t markers) {
  std::vector<std::set<int>> seen(markers);
  for (const auto& [name, g] : persons) {
    // The index is not checked, so every person must have at least this many genotypes.
    for (size_t m = 0; m < markers; m++) {
      if (g.alleles[m].first != 0) seen[m].insert(g.alleles[m].first);
      if (g.alleles[m].second != 0) seen[m].insert(g.alleles[m].second);
    }
  }
  std::vector<bool> biallelic(markers);
  // A marker with one allele, or with none typed, also counts as biallelic.
  for (size_t m = 0; m < markers; m++) biallelic[m] = seen[m].size() <= 2;
  return biallelic;
}

// Runs the tool on generated text, then works out each row's evidence again from that text with
// the helpers above, so that the tool's own reading and counting are not used to check themselves.
TEST(BatchEvidence, KinshipAndSharesAsWorkedOutFromTheGenotypes) {
  GeneratorOptions options;
  options.seed = 5;
  options.familyCount = 6;
  options.markerCount = 300;
  options.multiallelicShare = 0.2;
  options.missingRate = 0.1;
  options.plantProblems = true;
  const std::string text = GeneratePedigree(options).text;
  TempFolder folder;
  WriteFileText(folder.File("study.ped"), text);
  // The row count checked below needs every pair in the table, so neither a minimum of genotypes
  // nor a choice of classes may drop one.
  BatchResult result = RunBatch({"--all-pairs", "--min-genotypes", "-1", "--classes", "all",
                                 "--table", folder.File("pairs.tsv"), folder.File("study.ped")},
                                folder.path());
  ASSERT_EQ(result.status, 0) << result.err;

  const std::map<std::string, Genotypes> persons = ReadGenotypes(text);
  const std::vector<bool> biallelic = Biallelic(persons, options.markerCount);
  const std::vector<std::string> lines = SplitLines(ReadFileText(folder.File("pairs.tsv")));
  // A heading line and each unordered pair once: 4 persons would give 1 + 4 * 3 / 2 = 7 lines.
  ASSERT_EQ(lines.size(), 1 + persons.size() * (persons.size() - 1) / 2);
  for (size_t i = 1; i < lines.size(); i++) {
    const std::vector<std::string> f = SplitTabs(lines[i]);
    ASSERT_EQ(f.size(), 19u) << lines[i];
    // The first four columns name the two persons; at() throws if the table names someone who is
    // not in the text.
    const Genotypes& a = persons.at(f[0] + ":" + f[1]);
    const Genotypes& b = persons.at(f[2] + ":" + f[3]);
    // The usual definitions over biallelic markers typed in both: copies of
    // the larger allele of each marker, so 1 is heterozygous.
    int markers = 0, ibs0 = 0, hethet = 0, het1 = 0, het2 = 0;
    for (size_t m = 0; m < biallelic.size(); m++) {
      const auto [a1, a2] = a.alleles[m];
      const auto [b1, b2] = b.alleles[m];
      if (!biallelic[m] || a1 == 0 || a2 == 0 || b1 == 0 || b2 == 0) continue;
      const bool hetA = a1 != a2, hetB = b1 != b2;
      markers++;
      // Counts opposite homozygotes only: 1/1 against 2/2 adds to ibs0, while 1/1 against 1/2 adds
      // to het2.
      ibs0 += !hetA && !hetB && a1 != b1;
      hethet += hetA && hetB;
      het1 += hetA && !hetB;
      het2 += hetB && !hetA;
    }
    SCOPED_TRACE(lines[i]);
    EXPECT_EQ(std::atoi(f[KinMarkers].c_str()), markers);
    // This sum is held against the row's own column 4, not against the count above, which leaves
    // out markers with more than two alleles.
    EXPECT_EQ(std::atoi(f[Ibs0].c_str()) + std::atoi(f[Ibs1].c_str()) + std::atoi(f[Ibs2].c_str()),
              std::atoi(f[4].c_str()));
    // The tolerance of 5e-7 is half a unit of the sixth decimal. A pair with no usable marker
    // would give NaN here, and the check would fail.
    EXPECT_NEAR(std::strtod(f[HetHet].c_str(), nullptr), double(hethet) / markers, 5e-7);
    EXPECT_NEAR(std::strtod(f[Ibs0Share].c_str(), nullptr), double(ibs0) / markers, 5e-7);
    // With ibs0 = 2, hethet = 30, het1 = 20 and het2 = 24 this is 0.5 - (8 + 44) / (4 * 50) =
    // 0.24; two identical persons with some heterozygous marker get 0.5. Adding the smaller of
    // het1 and het2 makes the divisor rest on the person with fewer heterozygous markers.
    const double kinship = 0.5 - (4.0 * ibs0 + het1 + het2) / (4.0 * (hethet + std::min(het1, het2)));
    EXPECT_NEAR(std::strtod(f[Kinship].c_str(), nullptr), kinship, 5e-7);
  }
}

TEST(BatchEvidence, FlaggedOnlyKeepsTheFlaggedRowsInOrder) {
  TempFolder folder;
  BatchResult every = RunBatch({"--all-pairs", "--classes", "all", "--table",
                                folder.File("all.tsv"), GeneratedFixture()},
                               folder.path());
  ASSERT_EQ(every.status, 0) << every.err;
  BatchResult flagged = RunBatch({"--all-pairs", "--classes", "all", "--flagged-only", "--table",
                                  folder.File("flagged.tsv"), "--summary",
                                  folder.File("flagged.txt"), GeneratedFixture()},
                                 folder.path());
  ASSERT_EQ(flagged.status, 0) << flagged.err;

  const std::vector<std::string> all = SplitLines(ReadFileText(folder.File("all.tsv")));
  // The heading line stays in the filtered table, so it starts the expected list.
  std::vector<std::string> expected = {all[0]};
  for (size_t i = 1; i < all.size(); i++) {
    if (SplitTabs(all[i])[Flag] == "1") expected.push_back(all[i]);
  }
  // This check and the next make sure that the fixture has both flagged and unflagged rows;
  // otherwise a filter that keeps everything or nothing could pass.
  ASSERT_GT(expected.size(), 1u) << "the fixture's planted problems are flagged";
  ASSERT_LT(expected.size(), all.size());
  EXPECT_EQ(SplitLines(ReadFileText(folder.File("flagged.tsv"))), expected);
  // Only the number of lines is compared for the summary, to show that the filter applies to it as
  // well as to the table.
  EXPECT_EQ(SplitLines(ReadFileText(folder.File("flagged.txt"))).size(), expected.size());
}

}  // namespace
