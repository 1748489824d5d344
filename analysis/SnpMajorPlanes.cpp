/*
 * Turns marker-by-marker genotype rows into per-person bit planes. FillPlanesFromSnpMajor cuts the
 * job into 64 by 64 blocks, 64 markers by 64 samples: SplitCodes separates the two bits of each
 * code, TransposeBits64 turns each half from marker rows into sample rows, and the inverted words
 * go to the persons. Tasks divide the markers, so threads share the matrix but write different
 * words of it. Persons without a sample are filled beforehand, as no task reaches them.
 */
#include "analysis/SnpMajorPlanes.h"

#include <algorithm>
#include <cstring>

#include "analysis/ParallelWork.h"
#include "lib/Check.h"

namespace pelmark {

namespace {

// The even bits of x (bits 0, 2, ..., 62) packed into its low 32 bits.
inline uint64_t EvenBits(uint64_t x) {
  // Each step closes half of the remaining gaps by merging neighbouring groups. With x = 5 (bits 0
  // and 2 set), the first shift gives 5 | 2 = 7, and the mask leaves 3: bits 0 and 1.
  x &= 0x5555555555555555ULL;
  x = (x | (x >> 1)) & 0x3333333333333333ULL;
  x = (x | (x >> 2)) & 0x0F0F0F0F0F0F0F0FULL;
  x = (x | (x >> 4)) & 0x00FF00FF00FF00FFULL;
  x = (x | (x >> 8)) & 0x0000FFFF0000FFFFULL;
  x = (x | (x >> 16)) & 0x00000000FFFFFFFFULL;
  return x;
}

// 64 samples' codes of one marker, 16 bytes, split into the low and the
// high bit of each code (bit s for sample s).
inline void SplitCodes(const uint8_t* bytes, uint64_t* low, uint64_t* high) {
  uint64_t first, second;
  // Copied because a row may start at any address. Sample 0's code lands in bits 0 and 1 only on a
  // little-endian machine.
  std::memcpy(&first, bytes, 8);
  std::memcpy(&second, bytes + 8, 8);
  *low = EvenBits(first) | (EvenBits(second) << 32);
  *high = EvenBits(first >> 1) | (EvenBits(second >> 1) << 32);
}

// Markers a task covers: whole cache lines of plane words, so that no two
// threads write the same line.
const int wordsPerTask = 8;

}  // namespace

void TransposeBits64(uint64_t block[64]) {
  uint64_t mask = 0x00000000FFFFFFFFULL;
  // Swaps ever smaller off-diagonal squares: 32 by 32 first, then 16 down to 1. The mask selects
  // the low j bits of each 2j-bit group, and k visits just the words whose bit j is clear, each
  // paired with word k | j.
  for (int j = 32; j != 0; j >>= 1, mask ^= (mask << j)) {
    for (int k = 0; k < 64; k = ((k | j) + 1) & ~j) {
      const uint64_t t = ((block[k] >> j) ^ block[k | j]) & mask;
      block[k] ^= t << j;
      block[k | j] ^= t;
    }
  }
}

void FillPlanesFromSnpMajor(const std::vector<const uint8_t*>& rows, int samples,
                            const std::vector<int>& rowOfSample, int threads,
                            GenotypeMatrix& matrix, ProgressSink* progress) {
  const int markers = static_cast<int>(rows.size());
  PELMARK_CHECK(markers == matrix.BiallelicMarkers());
  PELMARK_CHECK(static_cast<int>(rowOfSample.size()) == samples);
  const int words = matrix.Words();
  const size_t rowBytes = (static_cast<size_t>(samples) + 3) / 4;
  const int groups = (samples + 63) / 64;
  // Rounded up, so a short last task takes the rest: 10 words make two tasks, words 0 to 7 and 8
  // to 9.
  const int64_t tasks = (words + wordsPerTask - 1) / wordsPerTask;
  // Persons without a sample: untyped (A 0, B 1) in every word.
  std::vector<bool> hasSample(matrix.Persons(), false);
  for (int person : rowOfSample) {
    if (person >= 0) hasSample[person] = true;
  }
  for (int p = 0; p < matrix.Persons(); p++) {
    if (hasSample[p]) continue;
    uint64_t* planes = matrix.MutablePlanes(p);
    std::fill(planes, planes + words, uint64_t{0});
    std::fill(planes + words, planes + 2 * words, ~uint64_t{0});
  }

  const ReportedProgress reported(progress);
  RunTasks(ThreadCount(threads), tasks, [&](int64_t task) {
    const int firstWord = static_cast<int>(task) * wordsPerTask;
    const int endWord = std::min(words, firstWord + wordsPerTask);
    uint64_t low[64], high[64];
    uint8_t tail[16];
    for (int g = 0; g < groups; g++) {
      const size_t offset = size_t(g) * 16;
      const size_t available = std::min<size_t>(16, rowBytes - offset);
      const int groupSamples = std::min(64, samples - g * 64);
      for (int w = firstWord; w < endWord; w++) {
        for (int r = 0; r < 64; r++) {
          const int marker = w * 64 + r;
          if (marker >= markers) {
            // Padding: untyped (low 1, high 0).
            low[r] = ~uint64_t{0};
            high[r] = 0;
            continue;
          }
          const uint8_t* bytes = rows[marker] + offset;
          // The last group's bytes may end early, and reading 16 would run past the row. With 70
          // samples a row has 18 bytes, so group 1 copies 2. The zero fill is never stored, as
          // groupSamples is then 6.
          if (available < 16) {
            std::memset(tail, 0, sizeof tail);
            std::memcpy(tail, bytes, available);
            bytes = tail;
          }
          SplitCodes(bytes, &low[r], &high[r]);
        }
        TransposeBits64(low);
        TransposeBits64(high);
        for (int s = 0; s < groupSamples; s++) {
          const int person = rowOfSample[size_t(g) * 64 + s];
          if (person < 0) continue;
          uint64_t* planes = matrix.MutablePlanes(person);
          // Since the transposition, word s belongs to sample s, and its bit r to marker 64 w + r.
          planes[w] = ~low[s];
          planes[words + w] = ~high[s];
        }
      }
    }
  }, [&reported] { reported.CheckStop(); });
}

}  // namespace pelmark
