#include "analysis/GenotypeMatrix.h"

#include <unordered_map>

#include "lib/Check.h"
#include "pedigree/Person.h"

namespace {

// Every bit of a word whose markers are all untyped: A=0, B=1.
const uint64_t AllUntypedB = ~uint64_t{0};

// True when every typed genotype of the marker uses at most two distinct
// alleles; *first and *second receive them (0 when absent).
bool IsBiallelic(const Pedigree& pedigree, int index, int* first, int* second) {
  *first = 0;
  *second = 0;
  for (int p = 0; p < pedigree.personCount; p++) {
    const AllelePair& g = pedigree.persons[p]->genotypes[index];
    if (!g.IsTyped()) continue;
    for (int allele : {g.allele1, g.allele2}) {
      if (allele == *first || allele == *second) continue;
      if (*first == 0) {
        *first = allele;
      } else if (*second == 0) {
        *second = allele;
      } else {
        return false;
      }
    }
  }
  return true;
}

}  // namespace

GenotypeMatrix::GenotypeMatrix(int persons, int biallelic, int multiallelic)
    : persons(persons),
      biallelic(biallelic),
      multiallelic(multiallelic),
      words((biallelic + 63) / 64) {
  PELMARK_CHECK(persons >= 0 && biallelic >= 0 && multiallelic >= 0);
  // A planes all 0, B planes all 1: every genotype untyped.
  planes.assign(size_t(persons) * 2 * words, 0);
  for (int p = 0; p < persons; p++) {
    uint64_t* b = planes.data() + size_t(p) * 2 * words + words;
    for (int w = 0; w < words; w++) b[w] = AllUntypedB;
  }
  codes.assign(size_t(persons) * 2 * multiallelic, 0);
}

void GenotypeMatrix::SetBiallelic(int person, int marker, int genotype) {
  PELMARK_CHECK(person >= 0 && person < persons && marker >= 0 && marker < biallelic);
  uint64_t* a = &planes[size_t(person) * 2 * words];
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
  uint32_t* pair = &codes[(size_t(person) * multiallelic + marker) * 2];
  pair[0] = allele1;
  pair[1] = allele2;
}

GenotypeMatrix GenotypeMatrix::FromPedigree(const Pedigree& pedigree,
                                            const std::vector<int>& markerIndexes) {
  const int n = pedigree.personCount;
  std::vector<int> biallelicIndexes, multiallelicIndexes;
  std::vector<int> secondAllele;  // the allele a genotype counts copies of
  for (int index : markerIndexes) {
    int first = 0, second = 0;
    if (IsBiallelic(pedigree, index, &first, &second)) {
      biallelicIndexes.push_back(index);
      secondAllele.push_back(second);
    } else {
      multiallelicIndexes.push_back(index);
    }
  }

  GenotypeMatrix matrix(n, static_cast<int>(biallelicIndexes.size()),
                        static_cast<int>(multiallelicIndexes.size()));
  for (size_t m = 0; m < biallelicIndexes.size(); m++) {
    const int index = biallelicIndexes[m];
    for (int p = 0; p < n; p++) {
      const AllelePair& g = pedigree.persons[p]->genotypes[index];
      if (!g.IsTyped()) continue;
      const int genotype = (g.allele1 == secondAllele[m]) + (g.allele2 == secondAllele[m]);
      matrix.SetBiallelic(p, static_cast<int>(m), genotype);
    }
  }
  std::unordered_map<int, uint32_t> alleleCodes;
  for (size_t m = 0; m < multiallelicIndexes.size(); m++) {
    const int index = multiallelicIndexes[m];
    alleleCodes.clear();
    auto codeOf = [&](int allele) {
      auto [it, added] = alleleCodes.emplace(allele, static_cast<uint32_t>(alleleCodes.size() + 1));
      return it->second;
    };
    for (int p = 0; p < n; p++) {
      const AllelePair& g = pedigree.persons[p]->genotypes[index];
      if (!g.IsTyped()) continue;
      matrix.SetMultiallelic(p, static_cast<int>(m), codeOf(g.allele1), codeOf(g.allele2));
    }
  }
  return matrix;
}
