// The counting kernel against the plain rule, marker by marker: random
// genotype matrices of awkward widths, and matrices made from pedigrees
// against the persons' own genotypes.
#include "analysis/IbsKernel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "analysis/GenotypeMatrix.h"
#include "analysis/PairAnalysis.h"
#include "pedigree/Pedigree.h"
#include "tests/analysis/AnalysisTestSupport.h"
#include "tools/generator/PedigreeGenerator.h"

using namespace pelmark;

namespace {

using Counts = std::array<uint32_t, 3>;

Counts Of(const IbsCounts& counts) { return {counts.ibs0, counts.ibs1, counts.ibs2}; }
std::array<uint32_t, 5> Of(const KinshipCounts& counts) {
  return {counts.markers, counts.ibs0, counts.hethet, counts.het1, counts.het2};
}

void AddIbs(int ibs, Counts* counts) { (*counts)[ibs]++; }

// Random genotypes for every cell, set twice over for a third of them so
// that set bits are cleared again (typed cells become untyped and back).
// Biallelic cells are untyped, 0, 1 or 2 copies; multiallelic allele codes
// run from 0 (untyped) to 4, so half-typed genotypes occur too. The values
// set are kept in copies and codes.
struct RandomGenotypes {
  RandomGenotypes(int persons, int biallelic, int multiallelic, uint64_t seed,
                  int maxAlleles = GenotypeMatrix::MaxByteAlleles)
      : matrix(persons, biallelic, multiallelic, maxAlleles),
        copies(size_t(persons) * biallelic, int{GenotypeMatrix::Untyped}),
        codes(size_t(persons) * multiallelic, {0, 0}) {
    std::mt19937_64 random(seed);
    for (int pass = 0; pass < 2; pass++) {
      for (int p = 0; p < persons; p++) {
        for (int m = 0; m < biallelic; m++) {
          if (pass == 1 && random() % 3 != 0) continue;
          const int genotype = static_cast<int>(random() % 4) - 1;  // -1: untyped
          matrix.SetBiallelic(p, m, genotype);
          copies[size_t(p) * biallelic + m] = genotype;
        }
        for (int m = 0; m < multiallelic; m++) {
          if (pass == 1 && random() % 3 != 0) continue;
          // Codes 0 to 4, now and then the highest the matrix keeps.
          auto code = [&] {
            return random() % 50 == 0 ? static_cast<uint32_t>(maxAlleles)
                                      : static_cast<uint32_t>(random() % 5);
          };
          const std::array<uint32_t, 2> pair = {code(), code()};
          matrix.SetMultiallelic(p, m, pair[0], pair[1]);
          codes[size_t(p) * multiallelic + m] = pair;
        }
      }
    }
  }

  // The counts of persons j and k from the values set: 2 - |difference in
  // copies| for biallelic markers, the allele rule for the others.
  Counts Expected(int j, int k) const {
    Counts counts = {0, 0, 0};
    const int biallelic = matrix.BiallelicMarkers();
    for (int m = 0; m < biallelic; m++) {
      const int a = copies[size_t(j) * biallelic + m];
      const int b = copies[size_t(k) * biallelic + m];
      if (a < 0 || b < 0) continue;
      AddIbs(2 - std::abs(a - b), &counts);
    }
    const int multiallelic = matrix.MultiallelicMarkers();
    for (int m = 0; m < multiallelic; m++) {
      const std::array<uint32_t, 2>& a = codes[size_t(j) * multiallelic + m];
      const std::array<uint32_t, 2>& b = codes[size_t(k) * multiallelic + m];
      if (a[0] == 0 || a[1] == 0 || b[0] == 0 || b[1] == 0) continue;
      AddIbs(IbsCountOfAlleles(a[0], a[1], b[0], b[1]), &counts);
    }
    return counts;
  }

  // The kinship counts of persons j and k from the copies set, biallelic
  // markers only: typed in both, 0 against 2 copies, 1 and 1, 1 in one only.
  std::array<uint32_t, 5> ExpectedKinship(int j, int k) const {
    std::array<uint32_t, 5> counts = {0, 0, 0, 0, 0};
    const int biallelic = matrix.BiallelicMarkers();
    for (int m = 0; m < biallelic; m++) {
      const int a = copies[size_t(j) * biallelic + m];
      const int b = copies[size_t(k) * biallelic + m];
      if (a < 0 || b < 0) continue;
      counts[0]++;
      counts[1] += std::abs(a - b) == 2;
      counts[2] += a == 1 && b == 1;
      counts[3] += a == 1 && b != 1;
      counts[4] += b == 1 && a != 1;
    }
    return counts;
  }

  GenotypeMatrix matrix;
  std::vector<int> copies;
  std::vector<std::array<uint32_t, 2>> codes;
};

// Widths around the 64-marker words (none, one, a word less one, a word, a
// word and one, several words with a partial last one) and around the
// 192-marker blocks of the byte codes; allele codes in bytes and wider.
// Every kernel variant this processor runs must give the plain counts, the
// IBS counts and the kinship counts alike.
TEST(IbsKernel, EveryVariantAgreesWithThePlainRuleOnRandomMatrices) {
  const struct {
    int persons, biallelic, multiallelic, maxAlleles;
  } shapes[] = {{4, 0, 0, 255},   {5, 1, 0, 255},   {6, 63, 2, 255},   {6, 64, 0, 255},
                {6, 65, 3, 255},  {8, 200, 5, 255}, {4, 0, 6, 255},    {3, 128, 1, 255},
                {5, 0, 191, 255}, {5, 7, 192, 255}, {5, 0, 193, 255},  {4, 70, 600, 255},
                {4, 65, 9, 256},  {3, 0, 200, 70000}};
  const std::vector<std::string> kernels = AvailableKernels();
  ASSERT_FALSE(kernels.empty());
  EXPECT_EQ(kernels.front(), ActiveKernel()) << "CountIbs uses the best variant";
  EXPECT_EQ(kernels.back(), "baseline");
  uint64_t seed = 1;
  for (const auto& shape : shapes) {
    SCOPED_TRACE(testing::Message() << shape.persons << " persons, " << shape.biallelic
                                    << " biallelic, " << shape.multiallelic << " multiallelic, "
                                    << shape.maxAlleles << " alleles at most");
    RandomGenotypes genotypes(shape.persons, shape.biallelic, shape.multiallelic, seed++,
                              shape.maxAlleles);
    const GenotypeMatrix& matrix = genotypes.matrix;
    EXPECT_EQ(matrix.Words(), (shape.biallelic + 63) / 64);
    EXPECT_EQ(matrix.HasByteCodes(), shape.maxAlleles <= 255);
    for (int j = 0; j < shape.persons; j++) {
      for (int k = 0; k < shape.persons; k++) {
        SCOPED_TRACE(testing::Message() << "persons " << j << " and " << k);
        const Counts expected = genotypes.Expected(j, k);
        EXPECT_EQ(Of(CountIbs(matrix, j, k)), expected);
        EXPECT_EQ(Of(CountIbsPlain(matrix, j, k)), expected);
        for (const std::string& kernel : kernels) {
          EXPECT_EQ(Of(CountIbsWithKernel(kernel, matrix, j, k)), expected) << kernel;
        }
        const auto kinship = genotypes.ExpectedKinship(j, k);
        EXPECT_EQ(Of(CountKinship(matrix, j, k)), kinship);
        EXPECT_EQ(Of(CountKinshipPlain(matrix, j, k)), kinship);
        // Given the pair's IBS counts too (used only without multiallelic
        // markers, which these counts include).
        IbsCounts ibs;
        ibs.ibs0 = expected[0], ibs.ibs1 = expected[1], ibs.ibs2 = expected[2];
        for (const std::string& kernel : kernels) {
          EXPECT_EQ(Of(CountKinshipWithKernel(kernel, matrix, j, k)), kinship) << kernel;
          EXPECT_EQ(Of(CountKinshipWithKernel(kernel, matrix, j, k, &ibs)), kinship) << kernel;
        }
      }
    }
  }
}

// The registry indexes of the loaded markers of a pedigree.
std::vector<int> MarkerIndexes(const Pedigree& pedigree) {
  std::vector<int> indexes;
  for (int c = 0; c < pedigree.columns.columnCount; c++) {
    if (pedigree.columns.columnTypes[c] == ColumnType::Marker) {
      indexes.push_back(pedigree.columns.columnIndexes[c]);
    }
  }
  return indexes;
}

// Reads the text with `markers` marker columns and makes its matrix.
struct LoadedPedigree {
  LoadedPedigree(const std::string& text, int markers) {
    TempPedigreeFile file(text);
    BuildLoadLayout(pedigree, 0, markers);
    RaiseIfError(pedigree.LoadFile(file.Path()));
    indexes = MarkerIndexes(pedigree);
    matrix = GenotypeMatrix::FromPedigree(pedigree, indexes);
    matrixOnThreads = GenotypeMatrix::FromPedigree(pedigree, indexes, 3);
  }

  // The matrix counts what the persons' own genotypes give, at the markers
  // typed in both; the matrix built on several threads is the same.
  void ExpectMatrixCountsThePersonsGenotypes() const {
    ASSERT_EQ(matrix.Persons(), pedigree.personCount);
    ASSERT_EQ(matrixOnThreads.Persons(), matrix.Persons());
    ASSERT_EQ(matrixOnThreads.Words(), matrix.Words());
    ASSERT_EQ(matrixOnThreads.MultiallelicMarkers(), matrix.MultiallelicMarkers());
    ASSERT_EQ(matrixOnThreads.HasByteCodes(), matrix.HasByteCodes());
    for (int p = 0; p < matrix.Persons(); p++) {
      const size_t codes = 2 * size_t(matrix.MultiallelicMarkers());
      EXPECT_TRUE(std::equal(matrix.Planes(p), matrix.Planes(p) + 2 * matrix.Words(),
                             matrixOnThreads.Planes(p)));
      EXPECT_TRUE(matrix.HasByteCodes()
                      ? std::equal(matrix.ByteCodes(p), matrix.ByteCodes(p) + codes,
                                   matrixOnThreads.ByteCodes(p))
                      : std::equal(matrix.WideCodes(p), matrix.WideCodes(p) + codes,
                                   matrixOnThreads.WideCodes(p)))
          << "person " << p;
    }
    EXPECT_EQ(matrix.BiallelicMarkers() + matrix.MultiallelicMarkers(),
              static_cast<int>(indexes.size()));
    for (int j = 0; j < pedigree.personCount; j++) {
      for (int k = j + 1; k < pedigree.personCount; k++) {
        Counts expected = {0, 0, 0};
        for (int index : indexes) {
          const AllelePair& a = pedigree.persons[j]->genotypes[index];
          const AllelePair& b = pedigree.persons[k]->genotypes[index];
          if (a.IsTyped() && b.IsTyped()) AddIbs(IbsCount(a, b), &expected);
        }
        ASSERT_EQ(Of(CountIbs(matrix, j, k)), expected) << "persons " << j << " and " << k;
      }
    }
  }

  // With biallelic markers only: each person's bits at each marker are
  // those of its genotype there, counting copies of the marker's larger
  // allele (A: a copy or two, B: two copies; untyped: A=0, B=1).
  void ExpectBitsOfEveryGenotype() const {
    ASSERT_EQ(matrix.MultiallelicMarkers(), 0);
    for (size_t m = 0; m < indexes.size(); m++) {
      int counted = 0;
      for (int p = 0; p < pedigree.personCount; p++) {
        const AllelePair& g = pedigree.persons[p]->genotypes[indexes[m]];
        if (g.IsTyped()) counted = std::max({counted, g.allele1, g.allele2});
      }
      for (int p = 0; p < pedigree.personCount; p++) {
        const AllelePair& g = pedigree.persons[p]->genotypes[indexes[m]];
        const int copies = (g.allele1 == counted) + (g.allele2 == counted);
        const bool a = (matrix.Planes(p)[m / 64] >> (m % 64)) & 1;
        const bool b = (matrix.Planes(p)[matrix.Words() + m / 64] >> (m % 64)) & 1;
        ASSERT_EQ(a, g.IsTyped() && copies >= 1) << "person " << p << " marker " << m;
        ASSERT_EQ(b, !g.IsTyped() || copies == 2) << "person " << p << " marker " << m;
      }
    }
  }

  Pedigree pedigree;
  std::vector<int> indexes;
  GenotypeMatrix matrix;
  GenotypeMatrix matrixOnThreads;
};

// Markers: two alleles; four alleles; untyped everywhere; one allele;
// two alleles with large numbers; two alleles in typed genotypes and a
// third only in half-typed ones (0/5, 5/0); three alleles; four alleles
// too far apart for a table of their codes, two of them past the small
// alleles kept as bits.
TEST(GenotypeMatrixFromPedigree, CountsWhatThePersonsGenotypesGive) {
  LoadedPedigree loaded(
      "1 a 0 0 1 1/2 1/2 0/0 7/7 250/17 1/2 1/2 3/5000\n"
      "1 b 0 0 2 2/2 3/4 0/0 7/7 17/17 0/5 2/3 1023/1024\n"
      "1 c a b 1 0/5 4/1 0/0 0/0 17/250 2/2 3/1 5000/1024\n"
      "1 d a b 2 1/1 2/3 0/0 7/7 250/250 5/0 0/0 3/3\n"
      "2 e 0 0 1 2/1 4/4 0/0 7/7 0/0 1/1 3/3 1024/3\n"
      "2 f 0 0 2 0/0 1/3 0/0 7/0 17/250 2/1 2/2 5000/5000\n",
      8);
  EXPECT_EQ(loaded.matrix.BiallelicMarkers(), 5);
  EXPECT_EQ(loaded.matrix.MultiallelicMarkers(), 3);
  loaded.ExpectMatrixCountsThePersonsGenotypes();
}

// Generated pedigrees: more than two words of markers, untyped genotypes;
// many multiallelic markers among the biallelic ones, and biallelic
// markers only (their genotypes side by side: the vector path), a width
// that is no multiple of eight.
TEST(GenotypeMatrixFromPedigree, CountsWhatAGeneratedPedigreeGives) {
  for (double multiallelicShare : {0.4, 0.0}) {
    SCOPED_TRACE(multiallelicShare);
    GeneratorOptions options;
    options.seed = 23;
    options.familyCount = 5;
    options.markerCount = 203;
    options.multiallelicShare = multiallelicShare;
    options.missingRate = 0.15;
    LoadedPedigree loaded(GeneratePedigree(options).text, 203);
    loaded.ExpectMatrixCountsThePersonsGenotypes();
    if (multiallelicShare == 0) loaded.ExpectBitsOfEveryGenotype();
  }
}

// A marker with more alleles than a byte holds: 200 persons with two
// alleles of their own, every third sharing one with the next person.
TEST(GenotypeMatrixFromPedigree, KeepsMoreThan255AllelesApart) {
  std::string text;
  for (int p = 0; p < 200; p++) {
    text += "1 p" + std::to_string(p) + " 0 0 1 " + std::to_string(1000 + 2 * p) + "/" +
            std::to_string(1000 + 2 * p + (p % 3 == 0 ? 2 : 1)) + " 1/2\n";
  }
  LoadedPedigree loaded(text, 2);
  EXPECT_EQ(loaded.matrix.MultiallelicMarkers(), 1);
  EXPECT_FALSE(loaded.matrix.HasByteCodes());
  loaded.ExpectMatrixCountsThePersonsGenotypes();
}

}  // namespace
