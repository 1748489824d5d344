// Mendel errors: the rule on a table of trio and duo cases, and the
// 64-markers-a-word counting against the rule marker by marker.
#include "analysis/MendelErrors.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace pelmark;

namespace {

// A genotype of the table: two alleles (0: untyped), or, for a biallelic
// case, the alleles 1 and 2.
struct Alleles {
  uint32_t a = 0, b = 0;
};

struct MendelCase {
  const char* name;
  bool biallelic;
  Alleles child, father, mother;
  bool tested;
  bool error;
};

// Copies of allele 2 for SetBiallelic.
int Copies(Alleles g) {
  if (g.a == 0 || g.b == 0) return GenotypeMatrix::Untyped;
  return (g.a == 2) + (g.b == 2);
}

const MendelCase Cases[] = {
    // Both parents typed, two alleles.
    {"1/1 x 2/2 -> 1/2", true, {1, 2}, {1, 1}, {2, 2}, true, false},
    {"1/2 x 1/2 -> 2/2", true, {2, 2}, {1, 2}, {1, 2}, true, false},
    {"father cannot give it: 2/2 x 1/2 -> 1/1", true, {1, 1}, {2, 2}, {1, 2}, true, true},
    {"mother cannot give it: 1/2 x 1/1 -> 2/2", true, {2, 2}, {1, 2}, {1, 1}, true, true},
    {"each shares, not one from each: 1/1 x 1/1 -> 1/2", true, {1, 2}, {1, 1}, {1, 1}, true, true},
    {"neither: 2/2 x 2/2 -> 1/1", true, {1, 1}, {2, 2}, {2, 2}, true, true},
    // One parent typed: the child must share an allele with it.
    {"duo shares: 0/0 x 2/2 -> 1/2", true, {1, 2}, {0, 0}, {2, 2}, true, false},
    {"duo opposite homozygotes: 1/1 x 0/0 -> 2/2", true, {2, 2}, {1, 1}, {0, 0}, true, true},
    // Not tested.
    {"untyped child", true, {0, 0}, {1, 1}, {1, 1}, false, false},
    {"both parents untyped", true, {1, 1}, {0, 0}, {0, 0}, false, false},
    // More alleles.
    {"1/2 x 3/4 -> 2/3", false, {2, 3}, {1, 2}, {3, 4}, true, false},
    {"1/2 x 3/4 -> 4/1", false, {4, 1}, {1, 2}, {3, 4}, true, false},
    {"allele from neither: 1/2 x 3/4 -> 1/5", false, {1, 5}, {1, 2}, {3, 4}, true, true},
    {"both from the father: 1/2 x 3/4 -> 1/2", false, {1, 2}, {1, 2}, {3, 4}, true, true},
    {"both from the mother: 1/2 x 3/4 -> 3/3", false, {3, 3}, {1, 2}, {3, 4}, true, true},
    {"one from each: 1/3 x 1/4 -> 3/4", false, {3, 4}, {1, 3}, {1, 4},
     true, false},
    {"each shares, not one from each: 1/5 x 1/6 -> 1/7", false, {1, 7}, {1, 5}, {1, 6}, true,
     true},
    {"each shares only the same allele: 1/5 x 1/6 -> 1/1 is fine", false, {1, 1}, {1, 5},
     {1, 6}, true, false},
    {"each shares only allele 1: 1/1 x 1/1 -> 1/6", false, {1, 6}, {1, 1}, {1, 1}, true, true},
    {"duo: 0/0 x 3/4 -> 4/7", false, {4, 7}, {0, 0}, {3, 4}, true, false},
    {"duo: 1/2 x 0/0 -> 3/7", false, {3, 7}, {1, 2}, {0, 0}, true, true},
    {"half-typed child", false, {3, 0}, {1, 2}, {3, 4}, false, false},
};

TEST(MendelErrors, TrioAndDuoCases) {
  for (const MendelCase& c : Cases) {
    SCOPED_TRACE(c.name);
    // Marker 0 of a three-person matrix: child, father, mother; a fourth
    // person is a child whose father is not in the file.
    GenotypeMatrix matrix(4, c.biallelic ? 1 : 0, c.biallelic ? 0 : 1, 8);
    const Alleles rows[4] = {c.child, c.father, c.mother, c.child};
    for (int p = 0; p < 4; p++) {
      if (c.biallelic) {
        matrix.SetBiallelic(p, 0, Copies(rows[p]));
      } else {
        matrix.SetMultiallelic(p, 0, rows[p].a, rows[p].b);
      }
    }
    // Person 3's father is missing: the mother alone decides, as when the
    // father is untyped.
    const MendelCounts counts = CountMendelErrors(matrix, {{0, 1, 2}, {3, -1, 2}}, 1);
    ASSERT_EQ(counts.children.size(), 2u);
    EXPECT_EQ(counts.children[0].tested, c.tested ? 1 : 0);
    EXPECT_EQ(counts.children[0].errors, c.error ? 1 : 0);
    ASSERT_EQ(counts.markerErrors.size(), 1u);
    const bool motherAloneTested = c.tested && (c.mother.a != 0 && c.mother.b != 0);
    const bool motherAloneError =
        motherAloneTested && !MendelConsistent(c.child.a, c.child.b, 0, 0, c.mother.a, c.mother.b);
    EXPECT_EQ(counts.children[1].tested, motherAloneTested ? 1 : 0);
    EXPECT_EQ(counts.children[1].errors, motherAloneError ? 1 : 0);
    EXPECT_EQ(counts.markerTested[0], (c.tested ? 1 : 0) + (motherAloneTested ? 1 : 0));
    EXPECT_EQ(counts.markerErrors[0], (c.error ? 1 : 0) + (motherAloneError ? 1 : 0));
    if (c.tested) {
      EXPECT_EQ(MendelConsistent(c.child.a, c.child.b, c.father.a, c.father.b, c.mother.a,
                                 c.mother.b),
                !c.error);
    }
  }
}

// Random genotypes over 150 biallelic markers (three words, the last one
// partly padding) and 20 multiallelic ones: the counts per child and per
// marker are those of the rule applied marker by marker, for any thread
// count.
TEST(MendelErrors, WordCountsFollowTheRuleMarkerByMarker) {
  const int persons = 12, biallelic = 150, multiallelic = 20;
  GenotypeMatrix matrix(persons, biallelic, multiallelic, 6);
  std::vector<std::vector<Alleles>> genotypes(persons,
                                              std::vector<Alleles>(biallelic + multiallelic));
  std::mt19937 random(7);
  for (int p = 0; p < persons; p++) {
    for (int m = 0; m < biallelic + multiallelic; m++) {
      const uint32_t alleles = m < biallelic ? 2 : 6;
      Alleles g{static_cast<uint32_t>(1 + random() % alleles),
                static_cast<uint32_t>(1 + random() % alleles)};
      if (random() % 8 == 0) g = Alleles();
      genotypes[p][m] = g;
      if (m < biallelic) {
        matrix.SetBiallelic(p, m, Copies(g));
      } else {
        matrix.SetMultiallelic(p, m - biallelic, g.a, g.b);
      }
    }
  }
  const std::vector<Trio> trios = {{2, 0, 1}, {3, 0, 1}, {4, 2, 5}, {6, -1, 1}, {7, 8, -1},
                                   {9, 10, 11}, {11, 3, 4}};
  std::vector<int> tested(biallelic + multiallelic), errors(biallelic + multiallelic);
  std::vector<MendelChild> expected;
  for (const Trio& trio : trios) {
    MendelChild child;
    child.trio = trio;
    for (int m = 0; m < biallelic + multiallelic; m++) {
      const Alleles c = genotypes[trio.child][m];
      const Alleles f = trio.father < 0 ? Alleles() : genotypes[trio.father][m];
      const Alleles o = trio.mother < 0 ? Alleles() : genotypes[trio.mother][m];
      if (c.a == 0 || ((f.a == 0) && (o.a == 0))) continue;
      child.tested++;
      tested[m]++;
      if (!MendelConsistent(c.a, c.b, f.a, f.b, o.a, o.b)) {
        child.errors++;
        errors[m]++;
      }
    }
    expected.push_back(child);
  }
  for (int threads : {1, 3}) {
    const MendelCounts counts = CountMendelErrors(matrix, trios, threads);
    ASSERT_EQ(counts.children.size(), trios.size());
    for (size_t i = 0; i < trios.size(); i++) {
      EXPECT_EQ(counts.children[i].tested, expected[i].tested) << "trio " << i;
      EXPECT_EQ(counts.children[i].errors, expected[i].errors) << "trio " << i;
    }
    EXPECT_EQ(counts.markerTested, tested);
    EXPECT_EQ(counts.markerErrors, errors);
  }
  int total = 0;
  for (const MendelChild& child : expected) total += child.errors;
  EXPECT_GT(total, 50);  // the random genotypes do break the rule
}

}  // namespace
