// SnpMajorPlanes: fills the bit planes of a GenotypeMatrix from genotypes
// stored marker by marker, 2 bits a genotype, 4 genotypes a byte (the
// lowest bits first), as a PLINK .bed file stores them: 0 two copies of
// the first allele, 1 untyped, 2 one copy, 3 none. Such a code maps to the
// planes bit by bit: A is the inverted low bit, B the inverted high bit.
#ifndef PELMARK_ANALYSIS_SNPMAJORPLANES_H_
#define PELMARK_ANALYSIS_SNPMAJORPLANES_H_

#include <cstdint>
#include <vector>

#include "analysis/GenotypeMatrix.h"
#include "analysis/Progress.h"

namespace pelmark {

// The 2-bit code of a genotype with this many copies of the first allele
// (0, 1, 2, or GenotypeMatrix::Untyped).
inline uint8_t SnpMajorCode(int copies) {
  switch (copies) {
    case 2: return 0;
    case 1: return 2;
    case 0: return 3;
  }
  return 1;
}

// Sets biallelic markers 0 .. rows.size() - 1 of matrix from rows: rows[i]
// points at marker i's ceil(samples / 4) bytes. Sample s goes to matrix
// person rowOfSample[s], or nowhere when that is negative; persons no
// sample goes to are untyped. Sets every word of every person's planes,
// so the matrix may come from GenotypeMatrix::WithPlanesUnset. Runs on
// `threads` threads (0: one per core). REQUIRES: rows.size() equals
// matrix.BiallelicMarkers(); rowOfSample has `samples` entries, each
// below matrix.Persons(), no two the same. Asks progress (when given)
// between blocks of markers whether to stop, and then raises the
// ErrorKind::Cancelled error (matrix half filled).
void FillPlanesFromSnpMajor(const std::vector<const uint8_t*>& rows, int samples,
                            const std::vector<int>& rowOfSample, int threads,
                            GenotypeMatrix& matrix, ProgressSink* progress = nullptr);

// The transposition of a 64x64 bit block: bit c of word r goes to bit r of
// word c. Exposed for tests.
void TransposeBits64(uint64_t block[64]);

}  // namespace pelmark

#endif  // PELMARK_ANALYSIS_SNPMAJORPLANES_H_
