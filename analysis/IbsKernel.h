// The counting kernel of the pair step: for two persons of a GenotypeMatrix,
// the markers typed in both split by IBS count (0, 1 or 2).
//
// A second kernel counts, over the biallelic markers alone, what the
// KING-robust kinship of the pair needs (KinshipCounts); a third counts only
// the heterozygotes, for pairs whose IBS counts are known on a matrix
// without multiallelic markers.
//
// The rule is IbsCount's for every marker: on the bit planes it is worked
// out 64 markers at a time with AND, XOR and popcount; multiallelic markers
// take the plain rule on their allele codes. The fastest instructions the
// processor has are chosen at run time; CountIbsPlain is the marker-by-
// marker reference the tests hold every variant to.
#ifndef PELMARK_ANALYSIS_IBSKERNEL_H_
#define PELMARK_ANALYSIS_IBSKERNEL_H_

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/GenotypeMatrix.h"

namespace pelmark {

struct IbsCounts {
  uint32_t ibs0 = 0;
  uint32_t ibs1 = 0;
  uint32_t ibs2 = 0;

  uint32_t Markers() const { return ibs0 + ibs1 + ibs2; }
};

// Over the biallelic markers typed in both persons: their number, the
// opposite homozygotes (IBS 0), the markers heterozygous in both, and those
// heterozygous in only the first or only the second person.
struct KinshipCounts {
  uint32_t markers = 0;
  uint32_t ibs0 = 0;
  uint32_t hethet = 0;
  uint32_t het1 = 0;
  uint32_t het2 = 0;
};

// IBS count (0, 1 or 2) of two typed genotypes given by their alleles.
int IbsCountOfAlleles(uint32_t a1, uint32_t a2, uint32_t b1, uint32_t b2);

// The counts of persons p1 and p2 over every marker of the matrix.
IbsCounts CountIbs(const GenotypeMatrix& matrix, int p1, int p2);

struct IbsKernelSet;

// CountIbs and CountKinship with the variant chosen once, when the counter
// is made: a pass over many pairs makes one and counts every pair with it,
// so the processor's features are not asked again for each pair.
class IbsCounter {
 public:
  IbsCounter();
  IbsCounts Count(const GenotypeMatrix& matrix, int p1, int p2) const;
  KinshipCounts Kinship(const GenotypeMatrix& matrix, int p1, int p2) const;
  // The same for a pair whose IBS counts (over every marker) are known: on
  // a matrix of biallelic markers only, they give the typed markers and the
  // IBS 0 count, and only the heterozygotes are counted, which takes a
  // good deal less work.
  KinshipCounts Kinship(const GenotypeMatrix& matrix, int p1, int p2,
                        const IbsCounts& ibs) const;

 private:
  const IbsKernelSet* kernels;
};

// The kernel variant CountIbs uses on this processor: "avx512" (AVX-512
// with its vector popcount), "avx2", "popcnt" or "baseline".
const char* ActiveKernel();
// Every variant this processor runs, best first.
std::vector<std::string> AvailableKernels();
// CountIbs with the named variant (for tests; an unknown or unavailable
// name gives CountIbs).
IbsCounts CountIbsWithKernel(const std::string& name, const GenotypeMatrix& matrix, int p1,
                             int p2);

// The same counts, marker by marker from the genotypes the matrix decodes
// to; slow, for tests.
IbsCounts CountIbsPlain(const GenotypeMatrix& matrix, int p1, int p2);

// The kinship counts of persons p1 and p2, with the active variant, with the
// named one (for tests, as CountIbsWithKernel; given the pair's IBS counts,
// as IbsCounter::Kinship with them), and marker by marker from the decoded
// genotypes (the reference, slow).
KinshipCounts CountKinship(const GenotypeMatrix& matrix, int p1, int p2);
KinshipCounts CountKinshipWithKernel(const std::string& name, const GenotypeMatrix& matrix,
                                     int p1, int p2, const IbsCounts* ibs = nullptr);
KinshipCounts CountKinshipPlain(const GenotypeMatrix& matrix, int p1, int p2);

}  // namespace pelmark

#endif  // PELMARK_ANALYSIS_IBSKERNEL_H_
