#include "analysis/IbsKernel.h"

#include <iterator>

namespace pelmark {

namespace {

// What the kernels count over a run of markers.
struct PlaneCounts {
  uint64_t typed = 0;  // typed in both
  uint64_t ibs0 = 0;
  uint64_t ibs2 = 0;
};

// Counts over the bit planes of two persons, 64 biallelic markers a word.
// With A the "at least one copy" bit and B the "two copies" bit (untyped:
// A=0, B=1), per marker:
//   typed in both: (A1 | ~B1) & (A2 | ~B2)
//   IBS 2 (equal typed genotypes): ~((A1 ^ A2) | (B1 ^ B2)) & (A1 | ~B1)
//   IBS 0 (0 against 2 copies): (A1 ^ A2) & (B1 ^ B2) & ~(A1 ^ B1)
// (the last term keeps out a heterozygote against an untyped genotype,
// whose bits also both differ).
//
// This loop is most of the pair step's time. It is compiled once per
// instruction set below and the best one the processor has is chosen at
// run time, by feature, so one binary runs on any x86-64.
inline __attribute__((always_inline)) void CountPlanesBody(const uint64_t* a1,
                                                           const uint64_t* b1,
                                                           const uint64_t* a2,
                                                           const uint64_t* b2, int words,
                                                           PlaneCounts* counts) {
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
  counts->typed = both;
  counts->ibs0 = zero;
  counts->ibs2 = two;
}

// The KING-robust counts over the bit planes of two persons, with the
// terms of CountPlanesBody and, per marker:
//   heterozygous: A & ~B
//   heterozygous in both, or in one with the other typed homozygous.
inline __attribute__((always_inline)) void CountKinshipBody(const uint64_t* a1,
                                                            const uint64_t* b1,
                                                            const uint64_t* a2,
                                                            const uint64_t* b2, int words,
                                                            KinshipCounts* counts) {
  uint64_t both = 0, zero = 0, hethet = 0, het1 = 0, het2 = 0;
  for (int w = 0; w < words; w++) {
    const uint64_t typed1 = a1[w] | ~b1[w];
    const uint64_t typed2 = a2[w] | ~b2[w];
    const uint64_t hetero1 = a1[w] & ~b1[w];
    const uint64_t hetero2 = a2[w] & ~b2[w];
    both += __builtin_popcountll(typed1 & typed2);
    zero += __builtin_popcountll((a1[w] ^ a2[w]) & (b1[w] ^ b2[w]) & ~(a1[w] ^ b1[w]));
    hethet += __builtin_popcountll(hetero1 & hetero2);
    het1 += __builtin_popcountll(hetero1 & typed2 & ~hetero2);
    het2 += __builtin_popcountll(hetero2 & typed1 & ~hetero1);
  }
  counts->markers = static_cast<uint32_t>(both);
  counts->ibs0 = static_cast<uint32_t>(zero);
  counts->hethet = static_cast<uint32_t>(hethet);
  counts->het1 = static_cast<uint32_t>(het1);
  counts->het2 = static_cast<uint32_t>(het2);
}

// The heterozygotes of two persons over the bit planes, for a pair whose
// typed and IBS 0 counts are known already: heterozygous in both, and
// heterozygous in the first (in the second) with the other typed. Three
// popcounts a word where CountKinshipBody takes five.
struct HeterozygoteCounts {
  uint64_t both = 0;
  uint64_t first = 0;
  uint64_t second = 0;
};

inline __attribute__((always_inline)) void CountHeterozygotesBody(const uint64_t* a1,
                                                                  const uint64_t* b1,
                                                                  const uint64_t* a2,
                                                                  const uint64_t* b2, int words,
                                                                  HeterozygoteCounts* counts) {
  uint64_t both = 0, first = 0, second = 0;
  for (int w = 0; w < words; w++) {
    const uint64_t hetero1 = a1[w] & ~b1[w];
    const uint64_t hetero2 = a2[w] & ~b2[w];
    both += __builtin_popcountll(hetero1 & hetero2);
    first += __builtin_popcountll(hetero1 & (a2[w] | ~b2[w]));
    second += __builtin_popcountll(hetero2 & (a1[w] | ~b1[w]));
  }
  counts->both = both;
  counts->first = first;
  counts->second = second;
}

// The rule on one marker's byte codes, without branches: adds whether both
// are typed, and whether they share 0 or 2 alleles, to the counters.
template <typename Counter>
inline __attribute__((always_inline)) void CountByteMarker(uint8_t x1, uint8_t x2, uint8_t y1,
                                                           uint8_t y2, Counter* both,
                                                           Counter* zero, Counter* two) {
  const uint8_t typedBoth = (x1 != 0) & (y1 != 0);
  const uint8_t straight = (x1 == y1) + (x2 == y2);
  const uint8_t crossed = (x1 == y2) + (x2 == y1);
  const uint8_t ibs = straight > crossed ? straight : crossed;
  *both += typedBoth;
  *zero += typedBoth & (ibs == 0);
  *two += typedBoth & (ibs == 2);
}

// Counts over the byte codes of the multiallelic markers: first allele
// codes x1 and y1 of every marker, then the second ones x2 and y2 (0 for an
// untyped genotype). Blocks of a fixed 192 markers count in byte counters
// (never past 255), which lets the compiler compare a whole vector of
// markers at once; the last markers are counted one by one.
inline __attribute__((always_inline)) void CountByteCodesBody(const uint8_t* x1,
                                                              const uint8_t* x2,
                                                              const uint8_t* y1,
                                                              const uint8_t* y2, int markers,
                                                              PlaneCounts* counts) {
  const int block = 192;
  uint64_t both = 0, zero = 0, two = 0;
  int m = 0;
  for (; m + block <= markers; m += block) {
    uint8_t blockBoth = 0, blockZero = 0, blockTwo = 0;
    for (int i = m; i < m + block; i++) {
      CountByteMarker(x1[i], x2[i], y1[i], y2[i], &blockBoth, &blockZero, &blockTwo);
    }
    both += blockBoth;
    zero += blockZero;
    two += blockTwo;
  }
  for (; m < markers; m++) CountByteMarker(x1[m], x2[m], y1[m], y2[m], &both, &zero, &two);
  counts->typed = both;
  counts->ibs0 = zero;
  counts->ibs2 = two;
}

#define PELMARK_KERNEL_VARIANT(name, isa)                                                     \
  __attribute__((target(isa))) void CountPlanes##name(                                        \
      const uint64_t* a1, const uint64_t* b1, const uint64_t* a2, const uint64_t* b2,         \
      int words, PlaneCounts* counts) {                                                       \
    CountPlanesBody(a1, b1, a2, b2, words, counts);                                           \
  }                                                                                           \
  __attribute__((target(isa))) void CountByteCodes##name(                                     \
      const uint8_t* x1, const uint8_t* x2, const uint8_t* y1, const uint8_t* y2, int markers, \
      PlaneCounts* counts) {                                                                  \
    CountByteCodesBody(x1, x2, y1, y2, markers, counts);                                      \
  }                                                                                           \
  __attribute__((target(isa))) void CountKinship##name(const uint64_t* a1, const uint64_t* b1, \
                                                       const uint64_t* a2, const uint64_t* b2, \
                                                       int words, KinshipCounts* counts) {     \
    CountKinshipBody(a1, b1, a2, b2, words, counts);                                          \
  }                                                                                           \
  __attribute__((target(isa))) void CountHeterozygotes##name(                                 \
      const uint64_t* a1, const uint64_t* b1, const uint64_t* a2, const uint64_t* b2,         \
      int words, HeterozygoteCounts* counts) {                                                \
    CountHeterozygotesBody(a1, b1, a2, b2, words, counts);                                    \
  }

void CountPlanesBaseline(const uint64_t* a1, const uint64_t* b1, const uint64_t* a2,
                         const uint64_t* b2, int words, PlaneCounts* counts) {
  CountPlanesBody(a1, b1, a2, b2, words, counts);
}
void CountByteCodesBaseline(const uint8_t* x1, const uint8_t* x2, const uint8_t* y1,
                            const uint8_t* y2, int markers, PlaneCounts* counts) {
  CountByteCodesBody(x1, x2, y1, y2, markers, counts);
}
void CountKinshipBaseline(const uint64_t* a1, const uint64_t* b1, const uint64_t* a2,
                          const uint64_t* b2, int words, KinshipCounts* counts) {
  CountKinshipBody(a1, b1, a2, b2, words, counts);
}
void CountHeterozygotesBaseline(const uint64_t* a1, const uint64_t* b1, const uint64_t* a2,
                                const uint64_t* b2, int words, HeterozygoteCounts* counts) {
  CountHeterozygotesBody(a1, b1, a2, b2, words, counts);
}
#if defined(__x86_64__)
PELMARK_KERNEL_VARIANT(Popcnt, "popcnt")
PELMARK_KERNEL_VARIANT(Avx2, "popcnt,avx2")
PELMARK_KERNEL_VARIANT(Avx512, "popcnt,avx2,avx512f,avx512bw,avx512vpopcntdq")
#endif

// Whether this processor runs the instruction sets' kernels.
#if defined(__x86_64__)
bool RunsAvx512() {
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
         __builtin_cpu_supports("avx512vpopcntdq") && __builtin_cpu_supports("avx2");
}
bool RunsAvx2() { return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt"); }
bool RunsPopcnt() { return __builtin_cpu_supports("popcnt"); }
#endif
bool RunsBaseline() { return true; }

}  // namespace

// The kernels of one instruction set.
struct IbsKernelSet {
  const char* name;
  bool (*runs)();
  void (*planes)(const uint64_t*, const uint64_t*, const uint64_t*, const uint64_t*, int,
                 PlaneCounts*);
  void (*bytes)(const uint8_t*, const uint8_t*, const uint8_t*, const uint8_t*, int,
                PlaneCounts*);
  void (*kinship)(const uint64_t*, const uint64_t*, const uint64_t*, const uint64_t*, int,
                  KinshipCounts*);
  void (*heterozygotes)(const uint64_t*, const uint64_t*, const uint64_t*, const uint64_t*, int,
                        HeterozygoteCounts*);
};

namespace {

const IbsKernelSet kernelSets[] = {
#if defined(__x86_64__)
    {"avx512", RunsAvx512, CountPlanesAvx512, CountByteCodesAvx512, CountKinshipAvx512,
     CountHeterozygotesAvx512},
    {"avx2", RunsAvx2, CountPlanesAvx2, CountByteCodesAvx2, CountKinshipAvx2,
     CountHeterozygotesAvx2},
    {"popcnt", RunsPopcnt, CountPlanesPopcnt, CountByteCodesPopcnt, CountKinshipPopcnt,
     CountHeterozygotesPopcnt},
#endif
    {"baseline", RunsBaseline, CountPlanesBaseline, CountByteCodesBaseline, CountKinshipBaseline,
     CountHeterozygotesBaseline},
};

// The processor's feature flags are set once, before main, by the
// compiler's runtime; reading them is a few loads and tests.
bool ProcessorRuns(const IbsKernelSet& kernels) { return kernels.runs(); }

// The best kernels this processor runs. Asked for again on every call
// rather than kept in a variable (the core holds no state of its own): the
// flags never change while the program runs, so every call gives the same
// answer, at the cost of a few tests.
const IbsKernelSet& BestKernels() {
  for (const IbsKernelSet& kernels : kernelSets) {
    if (ProcessorRuns(kernels)) return kernels;
  }
  return kernelSets[std::size(kernelSets) - 1];
}

void AddCounts(const PlaneCounts& part, IbsCounts* counts) {
  counts->ibs0 += static_cast<uint32_t>(part.ibs0);
  counts->ibs1 += static_cast<uint32_t>(part.typed - part.ibs0 - part.ibs2);
  counts->ibs2 += static_cast<uint32_t>(part.ibs2);
}

IbsCounts CountWith(const IbsKernelSet& kernels, const GenotypeMatrix& matrix, int p1, int p2) {
  IbsCounts counts;
  const int words = matrix.Words();
  if (words > 0) {
    const uint64_t* planes1 = matrix.Planes(p1);
    const uint64_t* planes2 = matrix.Planes(p2);
    PlaneCounts part;
    kernels.planes(planes1, planes1 + words, planes2, planes2 + words, words, &part);
    AddCounts(part, &counts);
  }
  const int markers = matrix.MultiallelicMarkers();
  if (markers == 0) return counts;
  if (matrix.HasByteCodes()) {
    const uint8_t* codes1 = matrix.ByteCodes(p1);
    const uint8_t* codes2 = matrix.ByteCodes(p2);
    PlaneCounts part;
    kernels.bytes(codes1, codes1 + markers, codes2, codes2 + markers, markers, &part);
    AddCounts(part, &counts);
    return counts;
  }
  const uint32_t* codes1 = matrix.WideCodes(p1);
  const uint32_t* codes2 = matrix.WideCodes(p2);
  for (int m = 0; m < markers; m++) {
    if (codes1[m] == 0 || codes2[m] == 0) continue;
    int ibs = IbsCountOfAlleles(codes1[m], codes1[markers + m], codes2[m], codes2[markers + m]);
    (ibs == 0 ? counts.ibs0 : ibs == 1 ? counts.ibs1 : counts.ibs2)++;
  }
  return counts;
}

// The kinship counts; ibs, when given, are the pair's IBS counts over every
// marker.
KinshipCounts KinshipWith(const IbsKernelSet& kernels, const GenotypeMatrix& matrix, int p1, int p2,
                          const IbsCounts* ibs) {
  KinshipCounts counts;
  const int words = matrix.Words();
  if (words == 0) return counts;
  const uint64_t* planes1 = matrix.Planes(p1);
  const uint64_t* planes2 = matrix.Planes(p2);
  if (ibs != nullptr && matrix.MultiallelicMarkers() == 0) {
    // Every marker is biallelic: the IBS counts are those of these markers
    // and give the typed ones and the opposite homozygotes.
    HeterozygoteCounts heterozygotes;
    kernels.heterozygotes(planes1, planes1 + words, planes2, planes2 + words, words,
                          &heterozygotes);
    counts.markers = ibs->Markers();
    counts.ibs0 = ibs->ibs0;
    counts.hethet = static_cast<uint32_t>(heterozygotes.both);
    counts.het1 = static_cast<uint32_t>(heterozygotes.first - heterozygotes.both);
    counts.het2 = static_cast<uint32_t>(heterozygotes.second - heterozygotes.both);
    return counts;
  }
  kernels.kinship(planes1, planes1 + words, planes2, planes2 + words, words, &counts);
  return counts;
}

// The plain rule on the multiallelic codes, marker by marker.
void AddMultiallelicPlain(const GenotypeMatrix& matrix, int p1, int p2, IbsCounts* counts) {
  const int markers = matrix.MultiallelicMarkers();
  for (int m = 0; m < markers; m++) {
    uint32_t x1, x2, y1, y2;
    if (matrix.HasByteCodes()) {
      x1 = matrix.ByteCodes(p1)[m], x2 = matrix.ByteCodes(p1)[markers + m];
      y1 = matrix.ByteCodes(p2)[m], y2 = matrix.ByteCodes(p2)[markers + m];
    } else {
      x1 = matrix.WideCodes(p1)[m], x2 = matrix.WideCodes(p1)[markers + m];
      y1 = matrix.WideCodes(p2)[m], y2 = matrix.WideCodes(p2)[markers + m];
    }
    if (x1 == 0 || x2 == 0 || y1 == 0 || y2 == 0) continue;
    int ibs = IbsCountOfAlleles(x1, x2, y1, y2);
    (ibs == 0 ? counts->ibs0 : ibs == 1 ? counts->ibs1 : counts->ibs2)++;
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
  return CountWith(BestKernels(), matrix, p1, p2);
}

IbsCounter::IbsCounter() : kernels(&BestKernels()) {}

IbsCounts IbsCounter::Count(const GenotypeMatrix& matrix, int p1, int p2) const {
  return CountWith(*kernels, matrix, p1, p2);
}

KinshipCounts IbsCounter::Kinship(const GenotypeMatrix& matrix, int p1, int p2) const {
  return KinshipWith(*kernels, matrix, p1, p2, nullptr);
}

KinshipCounts IbsCounter::Kinship(const GenotypeMatrix& matrix, int p1, int p2,
                                  const IbsCounts& ibs) const {
  return KinshipWith(*kernels, matrix, p1, p2, &ibs);
}

const char* ActiveKernel() { return BestKernels().name; }

std::vector<std::string> AvailableKernels() {
  std::vector<std::string> names;
  for (const IbsKernelSet& kernels : kernelSets) {
    if (ProcessorRuns(kernels)) names.push_back(kernels.name);
  }
  return names;
}

IbsCounts CountIbsWithKernel(const std::string& name, const GenotypeMatrix& matrix, int p1,
                             int p2) {
  for (const IbsKernelSet& kernels : kernelSets) {
    if (name == kernels.name && ProcessorRuns(kernels)) return CountWith(kernels, matrix, p1, p2);
  }
  return CountIbs(matrix, p1, p2);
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
  AddMultiallelicPlain(matrix, p1, p2, &counts);
  return counts;
}

KinshipCounts CountKinship(const GenotypeMatrix& matrix, int p1, int p2) {
  return KinshipWith(BestKernels(), matrix, p1, p2, nullptr);
}

KinshipCounts CountKinshipWithKernel(const std::string& name, const GenotypeMatrix& matrix,
                                     int p1, int p2, const IbsCounts* ibs) {
  for (const IbsKernelSet& kernels : kernelSets) {
    if (name == kernels.name && ProcessorRuns(kernels)) {
      return KinshipWith(kernels, matrix, p1, p2, ibs);
    }
  }
  return KinshipWith(BestKernels(), matrix, p1, p2, ibs);
}

KinshipCounts CountKinshipPlain(const GenotypeMatrix& matrix, int p1, int p2) {
  KinshipCounts counts;
  for (int m = 0; m < matrix.BiallelicMarkers(); m++) {
    const int g1 = BiallelicGenotype(matrix, p1, m);
    const int g2 = BiallelicGenotype(matrix, p2, m);
    if (g1 == GenotypeMatrix::Untyped || g2 == GenotypeMatrix::Untyped) continue;
    counts.markers++;
    if (g1 + g2 == 2 && g1 != 1) counts.ibs0++;
    if (g1 == 1 && g2 == 1) counts.hethet++;
    if (g1 == 1 && g2 != 1) counts.het1++;
    if (g2 == 1 && g1 != 1) counts.het2++;
  }
  return counts;
}

}  // namespace pelmark
