#include "analysis/PairAnalysis.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "analysis/PairStore.h"
#include "analysis/Progress.h"
#include "pedigree/PedigreeGlobals.h"
#include "tests/analysis/AnalysisTestSupport.h"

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
  AnalysePedigreeFile(file.Path(), 0, 4, true);

  ASSERT_EQ(pairStore.pairCount, 1) << "pairs with c share no typed marker";
  const PairSummary& pair = *pairStore.pairs[0];
  EXPECT_EQ(pair.person1->personId.Compare("a"), 0);
  EXPECT_EQ(pair.person2->personId.Compare("b"), 0);
  EXPECT_EQ(pair.markers, 3);
  EXPECT_DOUBLE_EQ(pair.ibsMean, 5.0 / 3.0);
  EXPECT_NEAR(pair.ibsStdDev, std::sqrt(1.0 / 3.0), 1e-12);  // about 0.5774
  EXPECT_EQ(pair.relationship, Unrelated);
}

TEST_F(PairStep, SingleCommonMarkerHasZeroDeviation) {
  TempPedigreeFile file(
      "1 a 0 0 1 1/2 0/0\n"
      "1 b 0 0 2 2/1 1/1\n");
  AnalysePedigreeFile(file.Path(), 0, 2, false);

  ASSERT_EQ(pairStore.pairCount, 1);
  EXPECT_EQ(pairStore.pairs[0]->markers, 1);
  EXPECT_EQ(pairStore.pairs[0]->ibsMean, 2);
  EXPECT_EQ(pairStore.pairs[0]->ibsStdDev, 0);
}

TEST_F(PairStep, NoCommonMarkerLeavesStoreEmpty) {
  TempPedigreeFile file(
      "1 a 0 0 1 1/2 0/0\n"
      "1 b 0 0 2 0/0 1/1\n"
      "2 c 0 0 2 0/0 0/0\n");
  AnalysePedigreeFile(file.Path(), 0, 2, true);
  EXPECT_EQ(pairStore.pairCount, 0);
  EXPECT_NE(pairStore.currentPedigree, nullptr);
}

// Skipped leading columns are not compared, nor columns past the markers.
TEST_F(PairStep, ComparesOnlyTheLoadedColumns) {
  TempPedigreeFile file(
      "1 a 0 0 1 7 1/1 2/2 9\n"
      "1 b 0 0 2 8 1/1 3/3 9\n");
  AnalysePedigreeFile(file.Path(), 1, 2, true);
  ASSERT_EQ(pairStore.pairCount, 1);
  EXPECT_EQ(pairStore.pairs[0]->markers, 2);
  EXPECT_EQ(pairStore.pairs[0]->ibsMean, 1);  // counts 2 and 0
}

using PairStepDeathTest = PairStoreTest;

// A file the reader rejects ends the program with the reader's message; the
// half-built pedigree the store holds at that moment must not make the exit
// itself fail (the store is destroyed with the other globals).
TEST_F(PairStepDeathTest, FileErrorsEndTheProgramCleanly) {
  TempPedigreeFile duplicated(
      "1 a 0 0 1 1/2\n"
      "1 a 0 0 2 1/2\n");
  EXPECT_EXIT(AnalysePedigreeFile(duplicated.Path(), 0, 1, false), testing::ExitedWithCode(1),
              "Family 1: Person a is duplicated");
  TempPedigreeFile oneParent(
      "1 a 0 0 1 1/2\n"
      "1 b a 0 2 1/2\n");
  EXPECT_EXIT(AnalysePedigreeFile(oneParent.Path(), 0, 1, false), testing::ExitedWithCode(1),
              "Only one parent available for Person b in Family 1");
}

using PairModes = PairStoreTest;

TEST_F(PairModes, WithinFamilyComparesMembersOfEachFamilyOnce) {
  AnalysePedigreeFile(AnalysisFixture("families_3_1_4.ped").c_str(), 0, 2, false);
  EXPECT_EQ(pairStore.pairCount, 3 + 0 + 6);
  for (int i = 0; i < pairStore.pairCount; i++) {
    const PairSummary& pair = *pairStore.pairs[i];
    EXPECT_EQ(pair.person1->familyId.Compare(pair.person2->familyId), 0);
    EXPECT_LT(pair.person1->pedigreeIndex, pair.person2->pedigreeIndex);
  }
}

TEST_F(PairModes, AllPairsComparesEveryTwoPersonsOnce) {
  AnalysePedigreeFile(AnalysisFixture("families_3_1_4.ped").c_str(), 0, 2, true);
  ASSERT_EQ(pairStore.pairCount, 28);
  int crossFamily = 0;
  for (int i = 0; i < pairStore.pairCount; i++) {
    const PairSummary& pair = *pairStore.pairs[i];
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
  int expected;
  const char* why;
};

class Classification : public PairStoreTest {
 protected:
  void SetUp() override {
    PairStoreTest::SetUp();
    AnalysePedigreeFile(AnalysisFixture("relationships.ped").c_str(), 0, 1, true);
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
    const PairSummary* pair = FindStoredPair(c.family1, c.person1, c.family2, c.person2);
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(pair->relationship, c.expected)
        << "got " << RelationshipNames[pair->relationship] << ", want "
        << RelationshipNames[c.expected];
  }
}

TEST_F(Classification, AllPairsOfTheFileAreStored) {
  EXPECT_EQ(pairStore.pairCount, 14 * 13 / 2);
}

TEST(RelationshipNames, DisplayNamesByCode) {
  EXPECT_STREQ(RelationshipNames[SibPair], "SIB-SIB");
  EXPECT_STREQ(RelationshipNames[HalfSibPair], "HALF-SIB");
  EXPECT_STREQ(RelationshipNames[ParentOffspring], "PARENT");
  EXPECT_STREQ(RelationshipNames[Unrelated], "Unrelated");
  EXPECT_STREQ(RelationshipNames[OtherRelative], "Related");
}

std::vector<int> Entries(const IntArray& array) {
  std::vector<int> values;
  for (int i = 0; i < array.Count(); i++) values.push_back(array[i]);
  return values;
}

TEST(BuildLoadLayout, SkipsThenNamesMarkersByPosition) {
  Pedigree pedigree;
  BuildLoadLayout(pedigree, 2, 3);
  // The registry is process-wide: other tests may have registered these
  // names already, but the same name always keeps its index.
  const int m0 = PedigreeGlobals::FindOrAddMarker("0");
  const int m1 = PedigreeGlobals::FindOrAddMarker("1");
  const int m2 = PedigreeGlobals::FindOrAddMarker("2");
  EXPECT_EQ(Entries(pedigree.columns.columnTypes),
            (std::vector<int>{ColumnSkip, ColumnSkip, ColumnMarker, ColumnMarker, ColumnMarker,
                              ColumnEnd}));
  EXPECT_EQ(Entries(pedigree.columns.columnIndexes), (std::vector<int>{0, 0, m0, m1, m2}));
  EXPECT_EQ(pedigree.columns.columnCount, 5);
  EXPECT_EQ(pedigree.columns.LineTokenCount(), 13);
}

TEST(BuildLoadLayout, NamesAreDecimalTexts) {
  Pedigree pedigree;
  BuildLoadLayout(pedigree, 0, 12);
  EXPECT_EQ(pedigree.columns.columnIndexes[10], PedigreeGlobals::FindOrAddMarker("10"));
  EXPECT_EQ(pedigree.columns.columnIndexes[11], PedigreeGlobals::FindOrAddMarker("11"));
}

TEST(BuildLoadLayout, NegativeCountsDescribeNoColumns) {
  Pedigree pedigree;
  BuildLoadLayout(pedigree, -2, -1);
  EXPECT_EQ(Entries(pedigree.columns.columnTypes), (std::vector<int>{ColumnEnd}));
  EXPECT_EQ(pedigree.columns.columnIndexes.Count(), 0);
  EXPECT_EQ(pedigree.columns.columnCount, 0);
}

using MarkerRegistry = PairStoreTest;

// A smaller second load reuses the names of the first: the registry keeps
// its count, and the markers past the second load stay untyped.
TEST_F(MarkerRegistry, SmallerSecondLoadReusesNames) {
  TempPedigreeFile file(
      "1 a 0 0 1 1/2 1/1 3/3\n"
      "1 b 0 0 2 1/2 2/2 3/3\n");
  AnalysePedigreeFile(file.Path(), 0, 3, false);
  ASSERT_EQ(pairStore.pairCount, 1);
  EXPECT_EQ(pairStore.pairs[0]->markers, 3);
  EXPECT_DOUBLE_EQ(pairStore.pairs[0]->ibsMean, 4.0 / 3.0);
  const int countAfterFirst = PedigreeGlobals::markerCount;
  const int third = PedigreeGlobals::FindOrAddMarker("2");

  AnalysePedigreeFile(file.Path(), 0, 1, false);
  EXPECT_EQ(PedigreeGlobals::markerCount, countAfterFirst);
  EXPECT_EQ(PedigreeGlobals::FindOrAddMarker("2"), third);
  ASSERT_EQ(pairStore.pairCount, 1);
  EXPECT_EQ(pairStore.pairs[0]->markers, 1);
  EXPECT_EQ(pairStore.pairs[0]->ibsMean, 2);
  const Person& a = *pairStore.pairs[0]->person1;
  EXPECT_FALSE(a.genotypes[third].IsTyped()) << "third marker not read by the second load";
}

// Records the progress calls as text.
class RecordingSink : public ProgressSink {
 public:
  void SetMaximum(int maximum) override { calls.push_back("max " + std::to_string(maximum)); }
  void SetPosition(int position) override { calls.push_back("pos " + std::to_string(position)); }
  void Show() override { calls.push_back("show"); }
  void Hide() override { calls.push_back("hide"); }
  std::vector<std::string> calls;
};

class Progress : public PairStoreTest {
 protected:
  void SetUp() override {
    PairStoreTest::SetUp();
    previous = SetProgressSink(&sink);
  }
  void TearDown() override {
    SetProgressSink(previous);
    PairStoreTest::TearDown();
  }
  RecordingSink sink;
  ProgressSink* previous = nullptr;
};

TEST_F(Progress, PositionRunsThroughEveryFirstPerson) {
  AnalysePedigreeFile(AnalysisFixture("families_3_1_4.ped").c_str(), 0, 2, false);
  const std::vector<std::string> expected = {"max 1", "pos 0", "show",  "max 8", "pos 0",
                                             "pos 0", "pos 1", "pos 2", "pos 3", "pos 4",
                                             "pos 5", "pos 6", "pos 7", "hide"};
  EXPECT_EQ(sink.calls, expected);
}

TEST_F(Progress, InstalledSinkIsReturnedOnReplacement) {
  RecordingSink other;
  EXPECT_EQ(SetProgressSink(&other), &sink);
  EXPECT_EQ(CurrentProgressSink(), &other);
  EXPECT_EQ(SetProgressSink(&sink), &other);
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

using Reservation = PairStoreTest;

TEST_F(Reservation, ReservesWhatTheModeCanProduce) {
  const std::string path = AnalysisFixture("families_3_1_4.ped");
  AnalysePedigreeFile(path.c_str(), 0, 2, false);
  EXPECT_EQ(PairBound(*pairStore.currentPedigree, false), 9);
  EXPECT_EQ(PairBound(*pairStore.currentPedigree, true), 28);
  EXPECT_EQ(pairStore.pairCapacity, 9);

  AnalysePedigreeFile(path.c_str(), 0, 2, true);
  EXPECT_EQ(pairStore.pairCapacity, 28);

  AnalysePedigreeFile(path.c_str(), 0, 2, false);
  EXPECT_EQ(pairStore.pairCapacity, 28) << "capacity never shrinks";
  EXPECT_EQ(pairStore.pairCount, 9);
}

TEST(PairLimit, StaysWithinHalfTheMemoryAndA32BitCount) {
  EXPECT_EQ(PairLimitForMemory(0), INT_MAX) << "unknown memory: only the count caps";
  EXPECT_EQ(PairLimitForMemory(-1), INT_MAX);
  EXPECT_EQ(PairLimitForMemory(int64_t{1} << 50), INT_MAX);

  const int64_t gib = int64_t{1} << 30;
  const int64_t limit = PairLimitForMemory(gib);
  EXPECT_GT(limit, 0);
  EXPECT_LE(limit * static_cast<int64_t>(sizeof(PairSummary) + sizeof(PairSummary*)), gib / 2);
  EXPECT_LE(PairLimitForMemory(gib / 2), limit);

  EXPECT_GT(PairLimit(), 0);
  SetAssumedPhysicalMemory(gib);
  EXPECT_EQ(PairLimit(), limit);
  SetAssumedPhysicalMemory(0);
}

TEST(PairLimit, BoundAtTheLimitIsAccepted) {
  CheckPairBound(8, 28, 28, true);
  CheckPairBound(70000, INT_MAX, INT_MAX, true);
}

using PairRefusalDeathTest = PairStoreTest;

TEST_F(PairRefusalDeathTest, AllPairsBeyondA32BitCountIsRefused) {
  EXPECT_EXIT(CheckPairBound(70000, PairsAmong(70000), PairLimitForMemory(0), true),
              testing::ExitedWithCode(1),
              "70000 individuals give 2449965000 pairs, but at most 2147483647 pairs can be "
              "held\\.\nChoose within-family pairs instead\\.");
}

TEST_F(PairRefusalDeathTest, WithinFamilyPairsBeyondTheLimitAreRefused) {
  EXPECT_EXIT(CheckPairBound(500, 3000, 2000, false), testing::ExitedWithCode(1),
              "too large to compare the pairs within its families\\.\n"
              "500 individuals give 3000 pairs, but at most 2000 pairs can be held\\.");
}

// With the memory of a tiny machine, the 28 pairs of all-pairs mode do not
// fit but the 9 within-family pairs do.
TEST_F(PairRefusalDeathTest, AnalysisRefusesPairsBeyondMemory) {
  const int64_t tinyMemory = 3000;
  const int64_t limit = PairLimitForMemory(tinyMemory);
  ASSERT_GE(limit, 9);
  ASSERT_LT(limit, 28);
  const std::string path = AnalysisFixture("families_3_1_4.ped");
  const std::string message = "8 individuals give 28 pairs, but at most " +
                              std::to_string(limit) +
                              " pairs can be held\\.\nChoose within-family pairs instead\\.";
  EXPECT_EXIT(
      {
        SetAssumedPhysicalMemory(tinyMemory);
        AnalysePedigreeFile(path.c_str(), 0, 2, true);
      },
      testing::ExitedWithCode(1), message);

  SetAssumedPhysicalMemory(tinyMemory);
  AnalysePedigreeFile(path.c_str(), 0, 2, false);
  SetAssumedPhysicalMemory(0);
  EXPECT_EQ(pairStore.pairCount, 9);
}

}  // namespace
