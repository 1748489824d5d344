#include "analysis/GenotypeMatrix.h"

#include <algorithm>

#include "lib/Check.h"
#include "lib/HugePages.h"
#include "pedigree/Person.h"

namespace {

// Every bit of a word whose markers are all untyped: A=0, B=1.
const uint64_t AllUntypedB = ~uint64_t{0};

// The distinct alleles of every typed genotype of each loaded marker, each
// list sorted. Read person by person, as the genotypes lie in memory.
std::vector<std::vector<int>> DistinctAlleles(const Pedigree& pedigree,
                                              const std::vector<int>& markerIndexes) {
  std::vector<std::vector<int>> alleles(markerIndexes.size());
  // Most markers have a handful of alleles: a short list is searched
  // straight through before anything is inserted.
  auto add = [](std::vector<int>& list, int allele) {
    if (list.size() <= 16) {
      for (int known : list) {
        if (known == allele) return;
      }
    }
    auto at = std::lower_bound(list.begin(), list.end(), allele);
    if (at == list.end() || *at != allele) list.insert(at, allele);
  };
  for (int p = 0; p < pedigree.personCount; p++) {
    const AllelePair* genotypes = pedigree.persons[p]->genotypes;
    for (size_t m = 0; m < markerIndexes.size(); m++) {
      const AllelePair& g = genotypes[markerIndexes[m]];
      if (!g.IsTyped()) continue;
      add(alleles[m], g.allele1);
      add(alleles[m], g.allele2);
    }
  }
  return alleles;
}

// The dense code (from 1) of an allele of a sorted allele list.
uint32_t AlleleCode(const std::vector<int>& list, int allele) {
  return static_cast<uint32_t>(std::lower_bound(list.begin(), list.end(), allele) - list.begin() +
                               1);
}

}  // namespace

GenotypeMatrix::GenotypeMatrix(PlanesUnset, int persons, int biallelic, int multiallelic,
                               int maxAlleles)
    : persons(persons),
      biallelic(biallelic),
      multiallelic(multiallelic),
      words((biallelic + 63) / 64),
      byteCodes(maxAlleles <= MaxByteAlleles) {
  PELMARK_CHECK(persons >= 0 && biallelic >= 0 && multiallelic >= 0);
  // The planes of a large load are hundreds of megabytes: huge pages
  // before the first touch save most of the page faults.
  const size_t planeWords = size_t(persons) * 2 * words;
  planes.reserve(planeWords);
  AdviseHugePages(planes.data(), planeWords * sizeof(uint64_t));
  planes.resize(planeWords);  // not written: UnsetAllocator
  if (byteCodes) {
    narrow.assign(size_t(persons) * 2 * multiallelic, 0);
  } else {
    wide.assign(size_t(persons) * 2 * multiallelic, 0);
  }
}

GenotypeMatrix::GenotypeMatrix(int persons, int biallelic, int multiallelic, int maxAlleles)
    : GenotypeMatrix(PlanesUnset(), persons, biallelic, multiallelic, maxAlleles) {
  // A planes all 0, B planes all 1: every genotype untyped.
  for (int p = 0; p < persons; p++) {
    uint64_t* a = planes.data() + size_t(p) * 2 * words;
    std::fill(a, a + words, uint64_t{0});
    std::fill(a + words, a + 2 * words, AllUntypedB);
  }
}

GenotypeMatrix GenotypeMatrix::WithPlanesUnset(int persons, int biallelic, int multiallelic,
                                               int maxAlleles) {
  GenotypeMatrix matrix(PlanesUnset(), persons, biallelic, multiallelic, maxAlleles);
#ifndef NDEBUG
  std::fill(matrix.planes.begin(), matrix.planes.end(), 0xa5a5a5a5a5a5a5a5ULL);
#endif
  return matrix;
}

void GenotypeMatrix::SetBiallelic(int person, int marker, int genotype) {
  PELMARK_CHECK(person >= 0 && person < persons && marker >= 0 && marker < biallelic);
  uint64_t* a = planes.data() + size_t(person) * 2 * words;
  uint64_t* b = a + words;
  const uint64_t bit = uint64_t{1} << (marker % 64);
  const int w = marker / 64;
  const bool aBit = genotype == 1 || genotype == 2;
  const bool bBit = genotype == 2 || genotype == Untyped;
  a[w] = aBit ? (a[w] | bit) : (a[w] & ~bit);
  b[w] = bBit ? (b[w] | bit) : (b[w] & ~bit);
}

void GenotypeMatrix::SetMultiallelic(int person, int marker, uint32_t allele1, uint32_t allele2) {
  PELMARK_CHECK(person >= 0 && person < persons && marker >= 0 && marker < multiallelic);
  PELMARK_CHECK(!byteCodes || (allele1 <= MaxByteAlleles && allele2 <= MaxByteAlleles));
  if (allele1 == 0 || allele2 == 0) allele1 = allele2 = 0;
  const size_t first = size_t(person) * 2 * multiallelic + marker;
  const size_t second = first + multiallelic;
  if (byteCodes) {
    narrow[first] = static_cast<uint8_t>(allele1);
    narrow[second] = static_cast<uint8_t>(allele2);
  } else {
    wide[first] = allele1;
    wide[second] = allele2;
  }
}

GenotypeMatrix GenotypeMatrix::FromPedigree(const Pedigree& pedigree,
                                            const std::vector<int>& markerIndexes) {
  const int n = pedigree.personCount;
  std::vector<std::vector<int>> alleles = DistinctAlleles(pedigree, markerIndexes);
  std::vector<int> biallelicIndexes, multiallelicIndexes;
  std::vector<int> countedAllele;  // per biallelic marker: the allele a genotype counts
  std::vector<size_t> multiallelicLists;
  size_t maxAlleles = 0;
  for (size_t m = 0; m < markerIndexes.size(); m++) {
    if (alleles[m].size() <= 2) {
      biallelicIndexes.push_back(markerIndexes[m]);
      countedAllele.push_back(alleles[m].size() == 2 ? alleles[m][1] : 0);
    } else {
      multiallelicIndexes.push_back(markerIndexes[m]);
      multiallelicLists.push_back(m);
      maxAlleles = std::max(maxAlleles, alleles[m].size());
    }
  }

  const int biallelic = static_cast<int>(biallelicIndexes.size());
  const int multiallelic = static_cast<int>(multiallelicIndexes.size());
  GenotypeMatrix matrix(n, biallelic, multiallelic, static_cast<int>(maxAlleles));
  for (int p = 0; p < n; p++) {
    const AllelePair* genotypes = pedigree.persons[p]->genotypes;
    uint64_t* a = matrix.planes.data() + size_t(p) * 2 * matrix.words;
    uint64_t* b = a + matrix.words;
    for (int m = 0; m < biallelic; m++) {
      const AllelePair& g = genotypes[biallelicIndexes[m]];
      if (!g.IsTyped()) continue;
      const int copies = (g.allele1 == countedAllele[m]) + (g.allele2 == countedAllele[m]);
      const uint64_t bit = uint64_t{1} << (m % 64);
      if (copies >= 1) a[m / 64] |= bit;
      if (copies < 2) b[m / 64] &= ~bit;
    }
    for (int m = 0; m < multiallelic; m++) {
      const AllelePair& g = genotypes[multiallelicIndexes[m]];
      if (!g.IsTyped()) continue;
      const std::vector<int>& list = alleles[multiallelicLists[m]];
      matrix.SetMultiallelic(p, m, AlleleCode(list, g.allele1), AlleleCode(list, g.allele2));
    }
  }
  return matrix;
}
