/*
 * Derives IBS means and standard deviations for runs of records, allocates large zeroed record
 * arrays and turns stored records into their display form. IbsMeansAndDeviations chooses between
 * an AVX-512 and a scalar routine at run time, and both give the same doubles, so results do not
 * depend on the processor. The PairStore methods work on the shared records vector: AddPair
 * numbers pairs in the order they are appended, and Ranked reads whatever order the vector is in
 * at that moment.
 */
#include "analysis/PairStore.h"

#include <immintrin.h>

#include <cmath>
#include <cstring>

#include "analysis/ParallelWork.h"
#include "lib/Check.h"
#include "lib/HugePages.h"

namespace pelmark {

const char* const RelationshipNames[RelationshipClassCount] = {"SIB-SIB", "HALF-SIB", "PARENT",
                                                               "Unrelated", "Related"};

namespace {

void IbsMeansAndDeviationsPlain(const PairRecord* records, size_t n, double* means,
                                double* deviations) {
  for (size_t i = 0; i < n; i++) {
    means[i] = IbsMean(records[i]);
    deviations[i] = IbsStdDev(records[i]);
  }
}

// IbsMean and IbsStdDev on eight pairs at once: the same integer sums, and
// conversions, divisions and square roots that round as the scalar ones do.
__attribute__((target("avx512f,avx512dq"))) void IbsMeansAndDeviationsAvx512(
    const PairRecord* records, size_t n, double* means, double* deviations) {
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    // The aligned loads below need 64-byte alignment. The counts are widened to 64 bits because
    // the products reach about 2^60 at the largest marker count.
    alignas(64) int64_t markers[8], sums[8], squares[8];
    for (int j = 0; j < 8; j++) {
      const PairRecord& record = records[i + j];
      markers[j] = record.markers;
      sums[j] = int64_t{record.ibs1} + 2 * int64_t{record.ibs2};
      squares[j] = int64_t{record.ibs1} + 4 * int64_t{record.ibs2};
    }
    const __m512i count = _mm512_load_si512(markers);
    const __m512i sum = _mm512_load_si512(sums);
    const __m512i sumOfSquares = _mm512_load_si512(squares);
    const __m512d countValue = _mm512_cvtepi64_pd(count);
    _mm512_storeu_pd(means + i, _mm512_div_pd(_mm512_cvtepi64_pd(sum), countValue));
    // For 4 markers with ibs1 = 2 and ibs2 = 1, sum is 4 and sumOfSquares 6, so scaled is 4 * 6 -
    // 16 = 8; over 4 * 3 = 12 that is a variance of 0.667.
    const __m512i scaled =
        _mm512_sub_epi64(_mm512_mullo_epi64(count, sumOfSquares), _mm512_mullo_epi64(sum, sum));
    const __m512i pairsOfMarkers =
        _mm512_mullo_epi64(count, _mm512_sub_epi64(count, _mm512_set1_epi64(1)));
    // A lane with one marker divides 0 by 0 here and holds NaN; the mask below keeps it out of the
    // result.
    const __m512d variance =
        _mm512_div_pd(_mm512_cvtepi64_pd(scaled), _mm512_cvtepi64_pd(pairsOfMarkers));
    // One marker or none: 0, as IbsStdDev gives.
    const __mmask8 several = _mm512_cmpgt_epi64_mask(count, _mm512_set1_epi64(1));
    _mm512_storeu_pd(deviations + i, _mm512_maskz_sqrt_pd(several, variance));
  }
  // The last 0 to 7 records, or the whole run when n is below 8.
  IbsMeansAndDeviationsPlain(records + i, n - i, means + i, deviations + i);
}

}  // namespace

void IbsMeansAndDeviations(const PairRecord* records, size_t n, double* means,
                           double* deviations) {
  // Both features must be present: running the AVX-512 routine on a processor without them would
  // stop on an illegal instruction.
  if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq")) {
    IbsMeansAndDeviationsAvx512(records, n, means, deviations);
  } else {
    IbsMeansAndDeviationsPlain(records, n, means, deviations);
  }
}

std::vector<PairRecord> NewPairRecords(size_t count, int threads) {
  std::vector<PairRecord> records;
  // Reserving gives raw room without writing to it, so the first touch is left to the threads
  // below.
  records.reserve(count);
  const size_t bytes = count * sizeof(PairRecord);
  AdviseHugePages(records.data(), bytes);
  // The system clears each page at its first touch, which for hundreds of
  // megabytes takes longer than counting the pairs. The threads touch their
  // parts of the room side by side; the one pass that then gives the
  // records their values finds the pages ready.
  const int threadCount = ThreadCount(threads);
  // Under 16 MiB (524288 records), or with one thread, resize alone does the touching.
  if (threadCount > 1 && bytes >= (size_t{1} << 24)) {
    unsigned char* room = reinterpret_cast<unsigned char*>(records.data());
    RunTasks(threadCount, threadCount, [&](int64_t t) {
      // Neighbouring parts share a boundary, so nothing is skipped: 100 bytes on 3 threads give
      // 0-33, 33-66 and 66-100. A cut inside a record is harmless, as only zeros are written.
      const size_t begin = bytes * static_cast<size_t>(t) / threadCount;
      const size_t end = bytes * static_cast<size_t>(t + 1) / threadCount;
      std::memset(room + begin, 0, end - begin);
    });
  }
  // Stays within the reserved capacity; a reallocation would throw away the pages just touched.
  records.resize(count);
  return records;
}

PairSummary PairStore::Summary(const PairRecord& record) const {
  PairSummary pair;
  pair.person1 = pedigree ? pedigree->persons[record.person1] : nullptr;
  pair.person2 = pedigree ? pedigree->persons[record.person2] : nullptr;
  pair.relationship = record.relationship;
  pair.markers = static_cast<int>(record.markers);
  pair.ibs1 = static_cast<int>(record.ibs1);
  pair.ibs2 = static_cast<int>(record.ibs2);
  // IBS 0 is not stored: 10 markers with ibs1 = 3 and ibs2 = 6 leave 1.
  pair.ibs0 = pair.markers - pair.ibs1 - pair.ibs2;
  pair.ibsMean = IbsMean(record);
  pair.ibsStdDev = IbsStdDev(record);
  pair.outlierScore = record.score;
  return pair;
}

PairSummary PairStore::Ranked(int rank) const {
  PELMARK_CHECK(rank >= 0 && rank < Count());
  return Summary(records[rank]);
}

void PairStore::AddPair(const PairRecord& record) {
  PELMARK_CHECK(records.size() < UINT32_MAX);
  records.push_back(record);
  // Replaces whatever index and score the caller's record carried.
  records.back().analysisIndex = static_cast<uint32_t>(records.size() - 1);
  records.back().score = 0;
}

void PairStore::Reset() {
  // Assigning a new vector releases the memory, which clear() would keep.
  records = std::vector<PairRecord>();
  genotypes.reset();
  pedigree.reset();
  meanMin = meanMax = sdMin = sdMax = 0;
}

}  // namespace pelmark
