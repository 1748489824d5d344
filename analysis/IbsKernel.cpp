#include "analysis/IbsKernel.h"

namespace {

// Counts over the bit planes of two persons, 64 biallelic markers a word.
// With A the "at least one copy" bit and B the "two copies" bit (untyped:
// A=0, B=1), per marker:
//   typed in both: (A1 | ~B1) & (A2 | ~B2)
//   IBS 2 (equal typed genotypes): ~((A1 ^ A2) | (B1 ^ B2)) & (A1 | ~B1)
//   IBS 0 (0 against 2 copies): (A1 ^ A2) & (B1 ^ B2) & ~(A1 ^ B1)
// (the last term keeps out a heterozygote against an untyped genotype,
// whose bits also both differ).
//
// This loop is most of the pair step's time. The compiler builds it for
// several instruction sets and the loader picks the best one the processor
// has: AVX-512 with its vector popcount, AVX2, plain popcnt, or the
// baseline for any x86-64.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__SANITIZE_ADDRESS__) && \
    !defined(__clang__)
#define PELMARK_KERNEL_CLONES \
  __attribute__((target_clones("default", "popcnt", "avx2", "arch=icelake-server")))
#else
#define PELMARK_KERNEL_CLONES
#endif

PELMARK_KERNEL_CLONES
void CountPlanes(const uint64_t* a1, const uint64_t* b1, const uint64_t* a2, const uint64_t* b2,
                 int words, uint64_t* typed, uint64_t* ibs0, uint64_t* ibs2) {
  uint64_t both = 0, zero = 0, two = 0;
  for (int w = 0; w < words; w++) {
    const uint64_t typed1 = a1[w] | ~b1[w];
    const uint64_t typed2 = a2[w] | ~b2[w];
    const uint64_t diffA = a1[w] ^ a2[w];
    const uint64_t diffB = b1[w] ^ b2[w];
    both += __builtin_popcountll(typed1 & typed2);
    two += __builtin_popcountll(~(diffA | diffB) & typed1);
    zero += __builtin_popcountll(diffA & diffB & ~(a1[w] ^ b1[w]));
  }
  *typed = both;
  *ibs0 = zero;
  *ibs2 = two;
}

void AddMultiallelic(const uint32_t* codes1, const uint32_t* codes2, int markers,
                     IbsCounts* counts) {
  for (int m = 0; m < markers; m++) {
    const uint32_t* g1 = codes1 + 2 * m;
    const uint32_t* g2 = codes2 + 2 * m;
    if (g1[0] == 0 || g1[1] == 0 || g2[0] == 0 || g2[1] == 0) continue;
    switch (IbsCountOfAlleles(g1[0], g1[1], g2[0], g2[1])) {
      case 0:
        counts->ibs0++;
        break;
      case 1:
        counts->ibs1++;
        break;
      default:
        counts->ibs2++;
        break;
    }
  }
}

// Decodes a person's biallelic genotype from the bit planes.
int BiallelicGenotype(const GenotypeMatrix& matrix, int person, int marker) {
  const uint64_t* a = matrix.Planes(person);
  const uint64_t* b = a + matrix.Words();
  const int aBit = (a[marker / 64] >> (marker % 64)) & 1;
  const int bBit = (b[marker / 64] >> (marker % 64)) & 1;
  if (aBit == 0 && bBit == 1) return GenotypeMatrix::Untyped;
  return aBit + bBit;
}

}  // namespace

int IbsCountOfAlleles(uint32_t a1, uint32_t a2, uint32_t b1, uint32_t b2) {
  // The better of the two ways of lining the alleles up.
  int straight = (a1 == b1) + (a2 == b2);
  int crossed = (a1 == b2) + (a2 == b1);
  return straight > crossed ? straight : crossed;
}

IbsCounts CountIbs(const GenotypeMatrix& matrix, int p1, int p2) {
  IbsCounts counts;
  const int words = matrix.Words();
  if (words > 0) {
    const uint64_t* planes1 = matrix.Planes(p1);
    const uint64_t* planes2 = matrix.Planes(p2);
    uint64_t typed = 0, ibs0 = 0, ibs2 = 0;
    CountPlanes(planes1, planes1 + words, planes2, planes2 + words, words, &typed, &ibs0, &ibs2);
    counts.ibs0 = static_cast<uint32_t>(ibs0);
    counts.ibs2 = static_cast<uint32_t>(ibs2);
    counts.ibs1 = static_cast<uint32_t>(typed - ibs0 - ibs2);
  }
  AddMultiallelic(matrix.Codes(p1), matrix.Codes(p2), matrix.MultiallelicMarkers(), &counts);
  return counts;
}

IbsCounts CountIbsPlain(const GenotypeMatrix& matrix, int p1, int p2) {
  IbsCounts counts;
  // A biallelic genotype g is the alleles (1 + (g >= 2), 1 + (g >= 1)).
  for (int m = 0; m < matrix.BiallelicMarkers(); m++) {
    int g1 = BiallelicGenotype(matrix, p1, m);
    int g2 = BiallelicGenotype(matrix, p2, m);
    if (g1 == GenotypeMatrix::Untyped || g2 == GenotypeMatrix::Untyped) continue;
    int ibs = IbsCountOfAlleles(1 + (g1 >= 2), 1 + (g1 >= 1), 1 + (g2 >= 2), 1 + (g2 >= 1));
    (ibs == 0 ? counts.ibs0 : ibs == 1 ? counts.ibs1 : counts.ibs2)++;
  }
  AddMultiallelic(matrix.Codes(p1), matrix.Codes(p2), matrix.MultiallelicMarkers(), &counts);
  return counts;
}
