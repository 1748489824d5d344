#include "analysis/PairAnalysis.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "analysis/PairStore.h"
#include "analysis/PedigreeProbe.h"
#include "analysis/Progress.h"
#include "tests/analysis/AnalysisTestSupport.h"
#include "tests/support/ErrorMessage.h"
#include "tools/generator/PedigreeGenerator.h"

using namespace pelmark;
using enum pelmark::RelationshipClass;

namespace {

TEST(IbsCount, CountsSharedAllelesWhateverTheOrder) {
  struct {
    AllelePair a, b;
    int shared;
  } cases[] = {
      {{1, 2}, {2, 1}, 2}, {{1, 2}, {1, 2}, 2}, {{1, 1}, {1, 1}, 2}, {{1, 1}, {1, 2}, 1},
      {{1, 2}, {2, 3}, 1}, {{2, 1}, {3, 2}, 1}, {{1, 2}, {3, 1}, 1}, {{1, 2}, {3, 4}, 0},
      {{1, 1}, {2, 2}, 0}, {{-1, 2}, {2, -1}, 2},
  };
  for (const auto& c : cases) {
    const AllelePair flippedA{c.a.allele2, c.a.allele1};
    const AllelePair flippedB{c.b.allele2, c.b.allele1};
    SCOPED_TRACE(testing::Message() << c.a.allele1 << "/" << c.a.allele2 << " vs " << c.b.allele1
                                    << "/" << c.b.allele2);
    EXPECT_EQ(IbsCount(c.a, c.b), c.shared);
    EXPECT_EQ(IbsCount(c.b, c.a), c.shared);
    EXPECT_EQ(IbsCount(flippedA, c.b), c.shared);
    EXPECT_EQ(IbsCount(c.a, flippedB), c.shared);
  }
}

// The rule as stated, step by step.
int StepwiseIbs(const AllelePair& a, const AllelePair& b) {
  if (a.allele1 == b.allele1) return a.allele2 == b.allele2 ? 2 : 1;
  if (a.allele1 == b.allele2) return a.allele2 == b.allele1 ? 2 : 1;
  return (a.allele2 == b.allele1 || a.allele2 == b.allele2) ? 1 : 0;
}

TEST(IbsCount, AgreesWithTheStepwiseRuleEverywhere) {
  for (int code = 0; code < 4 * 4 * 4 * 4; code++) {
    const AllelePair a{1 + code % 4, 1 + code / 4 % 4};
    const AllelePair b{1 + code / 16 % 4, 1 + code / 64};
    EXPECT_EQ(IbsCount(a, b), StepwiseIbs(a, b))
        << a.allele1 << "/" << a.allele2 << " vs " << b.allele1 << "/" << b.allele2;
  }
}

using PairStep = PairStoreTest;

// a and b share 2, 1, 2 alleles at the first three markers; the fourth is
// untyped in a (0/5 counts as untyped). c is typed nowhere.
TEST_F(PairStep, SummarisesMarkersTypedInBothOnly) {
  TempPedigreeFile file(
      "1 a 0 0 1 1/2 1/1 3/4 0/5\n"
      "1 b 0 0 2 2/1 1/2 3/4 1/2\n"
      "1 c 0 0 1 0/0 0/0 0/0 0/0\n");
  Analyse(file.Path(), 0, 4, true, store);

  ASSERT_EQ(store.Count(), 1) << "pairs with c share no typed marker";
  const PairSummary pair = store.Ranked(0);
  EXPECT_EQ(pair.person1->personId.Compare("a"), 0);
  EXPECT_EQ(pair.person2->personId.Compare("b"), 0);
  EXPECT_EQ(pair.markers, 3);
  EXPECT_EQ(pair.ibs0, 0);
  EXPECT_EQ(pair.ibs1, 1);
  EXPECT_EQ(pair.ibs2, 2);
  EXPECT_DOUBLE_EQ(pair.ibsMean, 5.0 / 3.0);
  EXPECT_NEAR(pair.ibsStdDev, std::sqrt(1.0 / 3.0), 1e-12);  // about 0.5774
  EXPECT_EQ(pair.relationship, Unrelated);
}

TEST_F(PairStep, SingleCommonMarkerHasZeroDeviation) {
  TempPedigreeFile file(
      "1 a 0 0 1 1/2 0/0\n"
      "1 b 0 0 2 2/1 1/1\n");
  Analyse(file.Path(), 0, 2, false, store);

  ASSERT_EQ(store.Count(), 1);
  EXPECT_EQ(store.Ranked(0).markers, 1);
  EXPECT_EQ(store.Ranked(0).ibsMean, 2);
  EXPECT_EQ(store.Ranked(0).ibsStdDev, 0);
}

TEST_F(PairStep, NoCommonMarkerLeavesStoreEmpty) {
  TempPedigreeFile file(
      "1 a 0 0 1 1/2 0/0\n"
      "1 b 0 0 2 0/0 1/1\n"
      "2 c 0 0 2 0/0 0/0\n");
  Analyse(file.Path(), 0, 2, true, store);
  EXPECT_EQ(store.Count(), 0);
  EXPECT_NE(store.pedigree, nullptr);
}

// Skipped leading columns are not compared, nor columns past the markers.
TEST_F(PairStep, ComparesOnlyTheLoadedColumns) {
  TempPedigreeFile file(
      "1 a 0 0 1 7 1/1 2/2 9\n"
      "1 b 0 0 2 8 1/1 3/3 9\n");
  Analyse(file.Path(), 1, 2, true, store);
  ASSERT_EQ(store.Count(), 1);
  EXPECT_EQ(store.Ranked(0).markers, 2);
  EXPECT_EQ(store.Ranked(0).ibsMean, 1);  // counts 2 and 0
}

using PairStepErrors = PairStoreTest;

// A file the reader rejects gives back the reader's message; the half-built
// pedigree of the failed load is dropped cleanly.
TEST_F(PairStepErrors, FileErrorsComeBackAsValues) {
  TempPedigreeFile duplicated(
      "1 a 0 0 1 1/2\n"
      "1 a 0 0 2 1/2\n");
  EXPECT_THAT(ErrorMessageOf([&] { Analyse(duplicated.Path(), 0, 1, false, store); }),
              testing::ContainsRegex("Family 1: Person a is duplicated"));
  TempPedigreeFile oneParent(
      "1 a 0 0 1 1/2\n"
      "1 b a 0 2 1/2\n");
  EXPECT_THAT(ErrorMessageOf([&] { Analyse(oneParent.Path(), 0, 1, false, store); }),
              testing::ContainsRegex("Only one parent available for Person b in Family 1"));
}

using PairModes = PairStoreTest;

TEST_F(PairModes, WithinFamilyComparesMembersOfEachFamilyOnce) {
  Analyse(AnalysisFixture("families_3_1_4.ped").c_str(), 0, 2, false, store);
  EXPECT_EQ(store.Count(), 3 + 0 + 6);
  for (uint32_t i = 0; i < store.records.size(); i++) {
    const PairSummary pair = store.Ranked(static_cast<int>(i));
    EXPECT_EQ(pair.person1->familyId.Compare(pair.person2->familyId), 0);
    EXPECT_LT(pair.person1->pedigreeIndex, pair.person2->pedigreeIndex);
  }
}

TEST_F(PairModes, AllPairsComparesEveryTwoPersonsOnce) {
  Analyse(AnalysisFixture("families_3_1_4.ped").c_str(), 0, 2, true, store);
  ASSERT_EQ(store.Count(), 28);
  int crossFamily = 0;
  for (uint32_t i = 0; i < store.records.size(); i++) {
    const PairSummary pair = store.Ranked(static_cast<int>(i));
    EXPECT_LT(pair.person1->pedigreeIndex, pair.person2->pedigreeIndex);
    if (pair.person1->familyId.Compare(pair.person2->familyId) != 0) {
      crossFamily++;
      EXPECT_EQ(pair.relationship, Unrelated);
    }
  }
  EXPECT_EQ(crossFamily, 28 - 9);
}

// The stated relationships of relationships.ped, by rule. In family F, dad
// (child of gp1 and gp2) and mom have kid1, kid2 and kid4; dad and other
// have half; step and mom have mhalf; stranger is a founder. "f kid3" joins
// family F (family identifiers group without case) and is linked to dad and
// mom. kid4 names its father "DAD". Family G holds another "dad".
struct ClassCase {
  const char *family1, *person1, *family2, *person2;
  RelationshipClass expected;
  const char* why;
};

class Classification : public PairStoreTest {
 protected:
  void SetUp() override {
    PairStoreTest::SetUp();
    Analyse(AnalysisFixture("relationships.ped").c_str(), 0, 1, true, store);
  }
};

TEST_F(Classification, FollowsTheRulesInOrder) {
  const ClassCase cases[] = {
      {"F", "dad", "F", "kid1", ParentOffspring, "second person's father identifier"},
      {"F", "mhalf", "F", "mom", ParentOffspring, "first person's mother identifier"},
      {"F", "dad", "F", "gp1", ParentOffspring, "first person's father identifier"},
      {"F", "dad", "F", "gp2", ParentOffspring, "first person's mother is second"},
      {"F", "kid1", "F", "mom", ParentOffspring, "child sorts before its mother"},
      {"F", "kid1", "F", "kid2", SibPair, "same linked parents"},
      {"F", "kid1", "F", "kid4", SibPair, "parents linked although DAD is spelt otherwise"},
      {"F", "half", "F", "kid1", HalfSibPair, "same father, other mother"},
      {"F", "kid1", "F", "mhalf", HalfSibPair, "same mother, other father"},
      {"F", "gp1", "F", "kid1", OtherRelative, "grandparent, positive kinship"},
      {"F", "gp1", "F", "half", OtherRelative, "founder first, positive kinship"},
      {"F", "dad", "F", "kid4", OtherRelative, "DAD is not dad with case: kinship decides"},
      {"F", "gp1", "F", "gp2", Unrelated, "two founders: missing parents are not shared"},
      {"F", "mom", "F", "stranger", Unrelated, "two founders"},
      {"F", "dad", "F", "mom", Unrelated, "spouses, kinship 0"},
      {"F", "half", "F", "mhalf", Unrelated, "both with parents, none shared, kinship 0"},
      {"F", "kid2", "f", "kid3", Unrelated, "family identifiers differ in case"},
      {"F", "kid1", "G", "dad", Unrelated, "other family, although the father text matches"},
  };
  for (const ClassCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.family1 << " " << c.person1 << " / " << c.family2 << " "
                                    << c.person2 << ": " << c.why);
    const std::optional<PairSummary> pair =
        FindStoredPair(store, c.family1, c.person1, c.family2, c.person2);
    ASSERT_TRUE(pair.has_value());
    EXPECT_EQ(pair->relationship, c.expected) << "got " << RelationshipName(pair->relationship)
                                              << ", want " << RelationshipName(c.expected);
  }
}

TEST_F(Classification, AllPairsOfTheFileAreStored) {
  EXPECT_EQ(store.Count(), 14 * 13 / 2);
}

TEST(RelationshipNames, DisplayNamesByCode) {
  EXPECT_STREQ(RelationshipNames[ClassIndex(SibPair)], "SIB-SIB");
  EXPECT_STREQ(RelationshipNames[ClassIndex(HalfSibPair)], "HALF-SIB");
  EXPECT_STREQ(RelationshipNames[ClassIndex(ParentOffspring)], "PARENT");
  EXPECT_STREQ(RelationshipNames[ClassIndex(Unrelated)], "Unrelated");
  EXPECT_STREQ(RelationshipNames[ClassIndex(OtherRelative)], "Related");
}

std::vector<int> Entries(const IntArray& array) {
  std::vector<int> values;
  for (int i = 0; i < array.Count(); i++) values.push_back(array[i]);
  return values;
}

TEST(BuildLoadLayout, SkipsThenNamesMarkersByPosition) {
  Pedigree pedigree;
  BuildLoadLayout(pedigree, 2, 3);
  // The pedigree's own registry holds exactly the layout's names.
  EXPECT_EQ(pedigree.registry.markerCount, 3);
  const int m0 = pedigree.registry.FindOrAddMarker("0");
  const int m1 = pedigree.registry.FindOrAddMarker("1");
  const int m2 = pedigree.registry.FindOrAddMarker("2");
  EXPECT_EQ(pedigree.registry.markerCount, 3);
  using enum ColumnType;
  EXPECT_EQ(pedigree.columns.columnTypes,
            (std::vector<ColumnType>{Skip, Skip, Marker, Marker, Marker, End}));
  EXPECT_EQ(Entries(pedigree.columns.columnIndexes), (std::vector<int>{0, 0, m0, m1, m2}));
  EXPECT_EQ(pedigree.columns.columnCount, 5);
  EXPECT_EQ(pedigree.columns.LineTokenCount(), 13);
}

TEST(BuildLoadLayout, NamesAreDecimalTexts) {
  Pedigree pedigree;
  BuildLoadLayout(pedigree, 0, 12);
  EXPECT_EQ(pedigree.columns.columnIndexes[10], pedigree.registry.FindOrAddMarker("10"));
  EXPECT_EQ(pedigree.columns.columnIndexes[11], pedigree.registry.FindOrAddMarker("11"));
}

TEST(BuildLoadLayout, NegativeCountsDescribeNoColumns) {
  Pedigree pedigree;
  BuildLoadLayout(pedigree, -2, -1);
  EXPECT_EQ(pedigree.columns.columnTypes, (std::vector<ColumnType>{ColumnType::End}));
  EXPECT_EQ(pedigree.columns.columnIndexes.Count(), 0);
  EXPECT_EQ(pedigree.columns.columnCount, 0);
}

using LoadRegistry = PairStoreTest;

// A smaller second load has a registry of its own: it holds only the second
// load's markers, and the persons have no slot for the first load's third.
TEST_F(LoadRegistry, SmallerSecondLoadHasItsOwnNames) {
  TempPedigreeFile file(
      "1 a 0 0 1 1/2 1/1 3/3\n"
      "1 b 0 0 2 1/2 2/2 3/3\n");
  Analyse(file.Path(), 0, 3, false, store);
  ASSERT_EQ(store.Count(), 1);
  EXPECT_EQ(store.Ranked(0).markers, 3);
  EXPECT_DOUBLE_EQ(store.Ranked(0).ibsMean, 4.0 / 3.0);
  EXPECT_EQ(store.pedigree->registry.markerCount, 3);

  Analyse(file.Path(), 0, 1, false, store);
  EXPECT_EQ(store.pedigree->registry.markerCount, 1);
  ASSERT_EQ(store.Count(), 1);
  EXPECT_EQ(store.Ranked(0).markers, 1);
  EXPECT_EQ(store.Ranked(0).ibsMean, 2);
  EXPECT_EQ(store.genotypes->BiallelicMarkers() + store.genotypes->MultiallelicMarkers(), 1)
      << "third marker not read by the second load";
  const Person& a = *store.Ranked(0).person1;
  EXPECT_EQ(a.genotypeSlots, 0) << "the persons' genotypes are freed once in the matrix";
  EXPECT_EQ(a.genotypes, nullptr);
}

// Records the progress calls as text; asks to stop once `stopAfter` calls
// have been made (never when negative).
class RecordingSink : public ProgressSink {
 public:
  void SetMaximum(int maximum) override { calls.push_back("max " + std::to_string(maximum)); }
  void SetPosition(int position) override { calls.push_back("pos " + std::to_string(position)); }
  void Show() override { calls.push_back("show"); }
  void Hide() override { calls.push_back("hide"); }
  bool StopRequested() override {
    return stopAfter >= 0 && calls.size() >= static_cast<size_t>(stopAfter);
  }
  std::vector<std::string> calls;
  int stopAfter = -1;
};

class Progress : public PairStoreTest {
 protected:
  // Analyses path with all pairs, reporting to sink.
  ErrorOutcome AnalyseReporting(const std::string& path, int markers, int threads,
                                PairStore& into) {
    AnalysisOptions options;
    options.markers = markers;
    options.allPairs = true;
    options.threads = threads;
    options.progress = &sink;
    return AnalysePedigreeFile(path.c_str(), options, into);
  }
  RecordingSink sink;
};

// The maximum is the person count; the position climbs as blocks of rows
// are done and, on one thread, ends on the count. Only the calling thread
// reports, so with more threads some steps may be missing.
TEST_F(Progress, PositionClimbsThroughThePersons) {
  GeneratorOptions options;
  options.seed = 3;
  options.familyCount = 16;
  options.markerCount = 20;
  GeneratedPedigree generated = GeneratePedigree(options);
  TempPedigreeFile file(generated.text);
  const int n = generated.personCount;
  const std::vector<std::string> start = {"max 1", "pos 0", "show", "max " + std::to_string(n),
                                          "pos 0"};
  for (int threads : {1, 2}) {
    SCOPED_TRACE(testing::Message() << threads << " threads");
    sink.calls.clear();
    RaiseIfError(AnalyseReporting(file.Path(), 20, threads, store));
    ASSERT_GT(sink.calls.size(), start.size());
    EXPECT_EQ(std::vector<std::string>(sink.calls.begin(), sink.calls.begin() + start.size()),
              start);
    EXPECT_EQ(sink.calls.back(), "hide");
    std::vector<int> positions;
    for (size_t i = start.size(); i + 1 < sink.calls.size(); i++) {
      ASSERT_EQ(sink.calls[i].rfind("pos ", 0), 0u) << sink.calls[i];
      positions.push_back(std::stoi(sink.calls[i].substr(4)));
    }
    for (size_t i = 1; i < positions.size(); i++) {
      EXPECT_GE(positions[i], positions[i - 1]);
      if (threads == 1) {
        EXPECT_GT(positions[i], positions[i - 1]);
      }
    }
    for (int position : positions) EXPECT_LE(position, n);
    if (threads == 1) {
      EXPECT_GT(positions.size(), 1u) << "more than one block of rows";
      ASSERT_FALSE(positions.empty());
      EXPECT_EQ(positions.back(), n);
    }
  }
}

// A stop request ends the analysis with the Cancelled error wherever it
// comes: before the reading is done, or in the pair step (after the first
// row block on one thread, or later with two). The progress is hidden, and
// the store keeps the earlier load, whole.
TEST_F(Progress, StopRequestEndsTheAnalysisAndKeepsTheEarlierLoad) {
  TempPedigreeFile file(GeneratedPedigreeText(5, 16, 20));
  TempPedigreeFile earlier("1 a 0 0 1 1/2\n1 b 0 0 2 1/1\n");
  Analyse(earlier.Path(), 0, 1, false, store);
  ASSERT_EQ(store.Count(), 1);
  const Person* earlierPerson = store.Ranked(0).person1;

  const struct {
    int stopAfter;
    int threads;
  } cases[] = {{0, 1}, {3, 1}, {6, 1}, {5, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "stop after " << c.stopAfter << " calls, " << c.threads
                                    << " threads");
    sink.calls.clear();
    sink.stopAfter = c.stopAfter;
    const ErrorOutcome failure = AnalyseReporting(file.Path(), 20, c.threads, store);
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->kind, ErrorKind::Cancelled);
    EXPECT_EQ(failure->message, CancelledMessage);
    EXPECT_EQ(sink.calls.back(), "hide");
    ASSERT_EQ(store.Count(), 1);
    EXPECT_EQ(store.Ranked(0).person1, earlierPerson);
    EXPECT_EQ(store.pedigree->personCount, 2);
    EXPECT_STREQ(store.Ranked(0).person2->personId.Text(), "b");
  }
  // Without a stop request the same sink lets the analysis finish.
  sink.stopAfter = -1;
  EXPECT_FALSE(AnalyseReporting(file.Path(), 20, 1, store).has_value());
  EXPECT_GT(store.pedigree->personCount, 2);
}

TEST(PairBound, CountsInSixtyFourBits) {
  EXPECT_EQ(PairsAmong(0), 0);
  EXPECT_EQ(PairsAmong(1), 0);
  EXPECT_EQ(PairsAmong(8), 28);
  EXPECT_EQ(PairsAmong(46342), 1073767311);  // n(n-1) alone overflows 32 bits
  EXPECT_EQ(PairsAmong(65536), 2147450880);  // still fits a 32-bit count
  EXPECT_GT(PairsAmong(65537), INT_MAX);
  EXPECT_EQ(PairsAmong(100000), 4999950000);
}

using StoredPairs = PairStoreTest;

// The (person1, person2) identifiers of the stored pairs, in store order.
std::vector<std::pair<std::string, std::string>> StoredIds(const PairStore& store) {
  std::vector<std::pair<std::string, std::string>> ids;
  for (uint32_t i = 0; i < store.records.size(); i++) {
    const PairSummary pair = store.Ranked(static_cast<int>(i));
    ids.emplace_back(pair.person1->personId.Text(), pair.person2->personId.Text());
  }
  return ids;
}

// Exactly the pairs typed at a common marker are stored, in loop order: b
// is typed nowhere, a and c (and c and e) at different markers only.
TEST_F(StoredPairs, AreThoseTypedAtACommonMarkerInLoopOrder) {
  TempPedigreeFile file(
      "1 a 0 0 1 1/2 0/0\n"
      "1 b 0 0 2 0/0 0/0\n"
      "1 c 0 0 1 0/0 1/1\n"
      "1 d 0 0 2 2/2 1/2\n"
      "2 e 0 0 1 1/1 0/0\n");
  using Ids = std::vector<std::pair<std::string, std::string>>;
  Analyse(file.Path(), 0, 2, false, store);
  EXPECT_EQ(PairBound(*store.pedigree, false), 6);
  EXPECT_EQ(StoredIds(store), (Ids{{"a", "d"}, {"c", "d"}}));

  Analyse(file.Path(), 0, 2, true, store);
  EXPECT_EQ(PairBound(*store.pedigree, true), 10);
  EXPECT_EQ(StoredIds(store), (Ids{{"a", "d"}, {"a", "e"}, {"c", "d"}, {"d", "e"}}));
  // The records are numbered in analysis order, every score 0.
  ASSERT_EQ(store.Count(), 4);
  for (uint32_t i = 0; i < 4; i++) {
    EXPECT_EQ(store.records[i].analysisIndex, i);
    EXPECT_EQ(store.records[i].score, 0);
  }
}

// What the mode can produce, and what a later load in the other mode
// keeps: nothing of the earlier pairs.
TEST_F(StoredPairs, EachLoadStoresWhatItsModeProduces) {
  const std::string path = AnalysisFixture("families_3_1_4.ped");
  Analyse(path.c_str(), 0, 2, false, store);
  EXPECT_EQ(PairBound(*store.pedigree, false), 9);
  EXPECT_EQ(PairBound(*store.pedigree, true), 28);
  EXPECT_EQ(store.Count(), 9);

  Analyse(path.c_str(), 0, 2, true, store);
  EXPECT_EQ(store.Count(), 28);

  Analyse(path.c_str(), 0, 2, false, store);
  EXPECT_EQ(store.Count(), 9);
}

TEST(PairLimit, StaysWithinHalfTheMemoryAndA32BitCount) {
  EXPECT_EQ(PairLimitForMemory(0), INT_MAX) << "unknown memory: only the count caps";
  EXPECT_EQ(PairLimitForMemory(-1), INT_MAX);
  EXPECT_EQ(PairLimitForMemory(int64_t{1} << 50), INT_MAX);

  const int64_t gib = int64_t{1} << 30;
  const int64_t limit = PairLimitForMemory(gib);
  EXPECT_GT(limit, 0);
  // A stored pair is its record and its entry in the scored order.
  EXPECT_EQ(BytesPerStoredPair, 32);
  EXPECT_LE(limit * BytesPerStoredPair, gib / 2);
  EXPECT_GT((limit + 1) * BytesPerStoredPair, gib / 2) << "half the memory is used";
  EXPECT_LE(PairLimitForMemory(gib / 2), limit);

  EXPECT_GT(PairLimit(), 0);
  EXPECT_EQ(PairLimit(gib), limit);
}

TEST(PairLimit, BoundAtTheLimitIsAccepted) {
  CheckPairBound(8, 28, 28, true);
  CheckPairBound(70000, INT_MAX, INT_MAX, true);
}

using PairRefusal = PairStoreTest;

TEST_F(PairRefusal, AllPairsBeyondA32BitCountIsRefused) {
  EXPECT_THAT(ErrorMessageOf([&] { CheckPairBound(70000, PairsAmong(70000), PairLimitForMemory(0), true); }),
              testing::ContainsRegex("70000 individuals give 2449965000 pairs, but at most 2147483647 pairs can be "
              "held\\.\nChoose within-family pairs instead\\."));
}

TEST_F(PairRefusal, WithinFamilyPairsBeyondTheLimitAreRefused) {
  EXPECT_THAT(ErrorMessageOf([&] { CheckPairBound(500, 3000, 2000, false); }),
              testing::ContainsRegex("too large to compare the pairs within its families\\.\n"
              "500 individuals give 3000 pairs, but at most 2000 pairs can be held\\."));
}

// With the memory of a tiny machine, the 28 pairs of all-pairs mode do not
// fit but the 9 within-family pairs do.
TEST_F(PairRefusal, AnalysisRefusesPairsBeyondMemory) {
  const int64_t tinyMemory = 1000;
  const int64_t limit = PairLimitForMemory(tinyMemory);
  ASSERT_GE(limit, 9);
  ASSERT_LT(limit, 28);
  const std::string path = AnalysisFixture("families_3_1_4.ped");
  const std::string message = "8 individuals give 28 pairs, but at most " +
                              std::to_string(limit) +
                              " pairs can be held\\.\nChoose within-family pairs instead\\.";
  AnalysisOptions options;
  options.markers = 2;
  options.assumedPhysicalMemory = tinyMemory;
  options.allPairs = true;
  EXPECT_THAT(ErrorMessageOf([&] { RaiseIfError(AnalysePedigreeFile(path.c_str(), options, store)); }),
              testing::ContainsRegex(message));

  options.allPairs = false;
  EXPECT_FALSE(AnalysePedigreeFile(path.c_str(), options, store).has_value());
  EXPECT_EQ(store.Count(), 9);
}

}  // namespace

// A layout wider than any line of the file can hold (a large negative skip
// asks for half a billion markers) is refused before it is built, instead
// of registering markers for minutes; a pipe's bytes held in memory give
// the file's pairs.
TEST_F(PairRefusal, LayoutBeyondTheFileIsRefusedAtOnce) {
  const std::string path = AnalysisFixture("families_3_1_4.ped");
  EXPECT_THAT(ErrorMessageOf([&] {
        AnalysisOptions options;
        options.skipFirst = 0;
        options.markers = 400000000;
        PairStore store;
        RaiseIfError(AnalysePedigreeFile(path.c_str(), options, store));
      }),
              testing::ContainsRegex("The pedigree file holds [0-9]+ bytes, too few for one line of the 800000005 columns "
      "asked for \\(400000000 markers of two columns after 0 skipped\\)"));
}

TEST_F(StoredPairs, TextInMemoryGivesTheFilesPairs) {
  const std::string path = AnalysisFixture("families_3_1_4.ped");
  int dataColumns = 0;
  ASSERT_TRUE(ProbePedigreeFile(path.c_str(), &dataColumns));
  AnalysisOptions options;
  options.markers = LoadedMarkerCount(dataColumns, 0, 0);
  options.allPairs = true;
  PairStore fromFile, fromText;
  RaiseIfError(AnalysePedigreeFile(path.c_str(), options, fromFile));
  std::ifstream input(path, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
  RaiseIfError(AnalysePedigreeText(text, options, fromText));
  ASSERT_EQ(fromText.records.size(), fromFile.records.size());
  ASSERT_GT(fromFile.records.size(), 0u);
  for (size_t i = 0; i < fromFile.records.size(); i++) {
    EXPECT_EQ(fromText.records[i].person1, fromFile.records[i].person1);
    EXPECT_EQ(fromText.records[i].person2, fromFile.records[i].person2);
    EXPECT_EQ(fromText.records[i].ibs1, fromFile.records[i].ibs1);
    EXPECT_EQ(fromText.records[i].ibs2, fromFile.records[i].ibs2);
    EXPECT_EQ(fromText.records[i].markers, fromFile.records[i].markers);
    EXPECT_EQ(fromText.records[i].relationship, fromFile.records[i].relationship);
  }
}
