// Relationship evidence: the KING-robust kinship and its shares worked by
// hand, the degree bounds from both sides, the flag rule, the pedigree's
// expected kinship of known relationships, and the planted problems of a
// generated pedigree.
#include "analysis/PairEvidence.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "analysis/PairList.h"
#include "analysis/PairStore.h"
#include "tests/analysis/AnalysisTestSupport.h"
#include "tools/generator/PedigreeGenerator.h"

using namespace pelmark;

namespace {

using PairEvidenceTest = PairStoreTest;

// The stored record of two persons (either order); fails when missing.
const PairRecord* FindRecord(const PairStore& store, const std::string& family1,
                             const std::string& person1, const std::string& family2,
                             const std::string& person2) {
  auto is = [&](uint32_t index, const std::string& family, const std::string& person) {
    const Person& p = *store.pedigree->persons[index];
    return family == p.familyId.Text() && person == p.personId.Text();
  };
  for (const PairRecord& r : store.records) {
    if ((is(r.person1, family1, person1) && is(r.person2, family2, person2)) ||
        (is(r.person1, family2, person2) && is(r.person2, family1, person1))) {
      return &r;
    }
  }
  ADD_FAILURE() << "no pair " << family1 << ":" << person1 << " " << family2 << ":" << person2;
  return nullptr;
}

// A and B at nine biallelic markers typed in both (copies of allele 2):
// 1/1 three times (HETHET 3), 0/2 (IBS0 1), 1/0 and 1/2 (het in A only: 2),
// 0/1 (het in B only: 1), 0/0 and 2/2; a tenth biallelic marker is untyped
// in A, and a three-allele marker counts for IBS but not for kinship.
// C is homozygous everywhere: no kinship with anyone.
TEST_F(PairEvidenceTest, KinshipAndSharesAsWorkedByHand) {
  TempPedigreeFile file(
      "F A 0 0 1 1/2 1/2 1/2 1/1 1/2 1/2 1/1 1/1 2/2 0/0 1/3\n"
      "F B 0 0 2 1/2 1/2 1/2 2/2 1/1 2/2 1/2 1/1 2/2 1/2 2/3\n"
      "F C 0 0 2 1/1 1/1 1/1 1/1 1/1 1/1 1/1 1/1 2/2 1/1 1/1\n");
  Analyse(file.Path(), 0, 11, false, store);
  ASSERT_NE(store.genotypes, nullptr);
  EvidenceSource source(store);

  const PairRecord* ab = FindRecord(store, "F", "A", "F", "B");
  ASSERT_NE(ab, nullptr);
  const PairEvidence e = source.Of(*ab);
  EXPECT_EQ(e.ibs.ibs0, 1u);
  EXPECT_EQ(e.ibs.ibs1, 4u);  // 1/0, 1/2, 0/1 and the three-allele marker
  EXPECT_EQ(e.ibs.ibs2, 5u);
  EXPECT_EQ(e.kin.markers, 9u);
  EXPECT_EQ(e.kin.hethet, 3u);
  EXPECT_EQ(e.kin.ibs0, 1u);
  EXPECT_DOUBLE_EQ(e.hethetShare, 3.0 / 9);
  EXPECT_DOUBLE_EQ(e.ibs0Share, 1.0 / 9);
  // 1/2 - (4 * 1 + 2 + 1) / (4 * (3 + min(2, 1))) = 1/16.
  EXPECT_DOUBLE_EQ(e.kinship, 0.0625);
  EXPECT_EQ(e.inferred, Degree::Third);
  EXPECT_EQ(e.expectedKinship, 0.0);
  EXPECT_EQ(e.stated, Degree::Unrelated);
  EXPECT_FALSE(e.flagged) << "third degree against unrelated is noise";

  const PairRecord* ac = FindRecord(store, "F", "A", "F", "C");
  ASSERT_NE(ac, nullptr);
  const PairEvidence none = source.Of(*ac);
  EXPECT_EQ(none.kin.hethet + none.kin.het2, 0u);
  EXPECT_TRUE(std::isnan(none.kinship));
  EXPECT_EQ(none.inferred, Degree::Unknown);
  EXPECT_STREQ(DegreeName(none.inferred), "NA");
  EXPECT_FALSE(none.flagged);
}

// Each bound from both sides: a kinship equal to a bound belongs below it.
TEST(InferDegree, EachSideOfEachBound) {
  const double above = std::numeric_limits<double>::infinity();
  auto up = [&](double x) { return std::nextafter(x, above); };
  const struct {
    double kinship, ibs0Share;
    Degree expected;
  } cases[] = {
      {0.5, 0.0, Degree::Duplicate},
      {up(std::pow(2.0, -1.5)), 0.0, Degree::Duplicate},
      {std::pow(2.0, -1.5), 0.0, Degree::ParentOffspring},
      {std::pow(2.0, -1.5), 0.005, Degree::FullSib},
      {up(std::pow(2.0, -2.5)), std::nextafter(0.005, 0.0), Degree::ParentOffspring},
      {up(std::pow(2.0, -2.5)), 0.005, Degree::FullSib},
      {std::pow(2.0, -2.5), 0.0, Degree::Second},
      {up(std::pow(2.0, -3.5)), 0.05, Degree::Second},
      {std::pow(2.0, -3.5), 0.05, Degree::Third},
      {up(std::pow(2.0, -4.5)), 0.1, Degree::Third},
      {std::pow(2.0, -4.5), 0.1, Degree::Unrelated},
      {-0.3, 0.2, Degree::Unrelated},
      {std::nan(""), 0.0, Degree::Unknown},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(InferDegree(c.kinship, c.ibs0Share), c.expected)
        << c.kinship << " " << c.ibs0Share << " gave " << DegreeName(InferDegree(c.kinship, c.ibs0Share));
  }
}

TEST(ContradictsPedigree, FlagsOnlyDifferencesThatInvolveCloseRelatives) {
  const struct {
    Degree inferred, stated;
    bool flagged;
  } cases[] = {
      {Degree::Unrelated, Degree::ParentOffspring, true},  // a stated parent shares nothing
      {Degree::FullSib, Degree::Unrelated, true},          // cryptic sibs
      {Degree::Duplicate, Degree::FullSib, true},
      {Degree::ParentOffspring, Degree::FullSib, true},
      {Degree::FullSib, Degree::ParentOffspring, true},
      {Degree::Third, Degree::Second, true},
      {Degree::Second, Degree::Unrelated, true},
      {Degree::Third, Degree::Unrelated, false},
      {Degree::Unrelated, Degree::Third, false},
      {Degree::FullSib, Degree::FullSib, false},
      {Degree::Duplicate, Degree::Duplicate, false},
      {Degree::Unknown, Degree::ParentOffspring, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ContradictsPedigree(c.inferred, c.stated), c.flagged)
        << DegreeName(c.inferred) << " against " << DegreeName(c.stated);
  }
}

// Three generations with a half-sib, a grandparent, first cousins C1 and C3
// who marry and have I1 and I2, and a second family.
TEST_F(PairEvidenceTest, ExpectedKinshipAndStatedDegreeFromThePedigree) {
  TempPedigreeFile file(
      "K GF 0 0 1 1/2\n"
      "K GM 0 0 2 1/2\n"
      "K P1 GF GM 1 1/2\n"
      "K P2 GF GM 2 1/2\n"
      "K S1 0 0 2 1/2\n"
      "K S2 0 0 1 1/2\n"
      "K S3 0 0 2 1/2\n"
      "K C1 P1 S1 1 1/2\n"
      "K C2 P1 S1 2 1/2\n"
      "K C3 S2 P2 2 1/2\n"
      "K H P1 S3 2 1/2\n"
      "K I1 C1 C3 1 1/2\n"
      "K I2 C1 C3 2 1/2\n"
      "L X 0 0 1 1/2\n");
  Analyse(file.Path(), 0, 1, true, store);
  EvidenceSource source(store);
  // The parents of I1 and I2 are first cousins (1/16): a parent and child
  // are at (1/2 + 1/16) / 2 = 9/32, the two sibs at (9/32 + 9/32) / 2.
  const struct {
    const char *family2, *a, *b;
    double expected;
    Degree stated;
  } cases[] = {
      {"K", "C1", "C2", 0.25, Degree::FullSib},
      {"K", "P1", "C1", 0.25, Degree::ParentOffspring},
      {"K", "C1", "H", 0.125, Degree::Second},
      {"K", "GF", "C1", 0.125, Degree::Second},
      {"K", "P2", "C1", 0.125, Degree::Second},
      {"K", "C1", "C3", 0.0625, Degree::Third},
      {"K", "C1", "I1", 9.0 / 32, Degree::ParentOffspring},
      {"K", "C3", "I2", 9.0 / 32, Degree::ParentOffspring},
      {"K", "I1", "I2", 9.0 / 32, Degree::FullSib},
      {"K", "GM", "I1", 0.125, Degree::Second},  // by two lines, 1/16 each
      {"K", "S1", "S2", 0.0, Degree::Unrelated},
      {"L", "C1", "X", 0.0, Degree::Unrelated},
  };
  for (const auto& c : cases) {
    const PairRecord* record = FindRecord(store, "K", c.a, c.family2, c.b);
    if (record == nullptr) continue;
    const PairEvidence e = source.Of(*record);
    EXPECT_DOUBLE_EQ(e.expectedKinship, c.expected) << c.a << " " << c.b;
    EXPECT_EQ(e.stated, c.stated) << c.a << " " << c.b << ": " << DegreeName(e.stated);
  }
}

// Every planted problem shows as flagged pairs: the swapped children against
// their stated parents, the false father and his stated child, the founders
// who are sibs, the unrelated child and its stated sib, the duplicate and
// its original. With many markers no pair of an untouched family is flagged.
TEST_F(PairEvidenceTest, EveryPlantedProblemIsFlagged) {
  GeneratorOptions options;
  options.seed = 7;
  options.familyCount = 10;
  options.familySize = 8;
  options.markerCount = 3000;
  options.multiallelicShare = 0.1;
  options.plantProblems = true;
  const GeneratedPedigree generated = GeneratePedigree(options);
  ASSERT_EQ(generated.problems.size(), 5u);
  TempPedigreeFile file(generated.text);
  Analyse(file.Path(), 0, options.markerCount, true, store);
  EvidenceSource source(store);

  auto flagged = [&](const PersonRef& a, const PersonRef& b) {
    const PairRecord* record = FindRecord(store, a.familyId, a.personId, b.familyId, b.personId);
    return record != nullptr && source.Of(*record).flagged;
  };
  std::vector<std::string> touched;
  for (const PlantedProblem& problem : generated.problems) {
    SCOPED_TRACE(problem.description);
    for (const PersonRef& person : problem.persons) touched.push_back(person.familyId);
    if (problem.kind == ProblemKind::SampleSwap) {
      for (const PersonRef& child : problem.persons) {
        const Person* p = nullptr;
        for (int i = 0; i < store.pedigree->personCount; i++) {
          const Person* q = store.pedigree->persons[i];
          if (child.familyId == q->familyId.Text() && child.personId == q->personId.Text()) p = q;
        }
        ASSERT_NE(p, nullptr);
        ASSERT_NE(p->father, nullptr);
        EXPECT_TRUE(flagged(child, {child.familyId, p->father->personId.Text()}));
        EXPECT_TRUE(flagged(child, {child.familyId, p->mother->personId.Text()}));
      }
    } else {
      EXPECT_TRUE(flagged(problem.persons[0], problem.persons[1]));
    }
  }
  for (const PairRecord& record : store.records) {
    const Person& a = *store.pedigree->persons[record.person1];
    const Person& b = *store.pedigree->persons[record.person2];
    bool involved = false;
    for (const std::string& family : touched) {
      involved = involved || family == a.familyId.Text() || family == b.familyId.Text();
    }
    if (involved) continue;
    EXPECT_FALSE(source.Of(record).flagged) << PersonLabel(a).Text() << " " << PersonLabel(b).Text();
  }
}

}  // namespace
