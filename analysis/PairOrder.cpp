#include "analysis/PairOrder.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "analysis/ParallelWork.h"

namespace {

// Scores are never negative, so the bits of a score, read as an unsigned
// integer, order as the score does (-0 is taken as 0; a NaN goes last).
uint64_t ScoreKey(double score) {
  if (score == 0) return 0;
  uint64_t bits;
  std::memcpy(&bits, &score, sizeof bits);
  return bits;
}

// Below this many records a range is sorted by comparison.
const size_t SmallRange = 64;
// Bits of the score key one split sorts on: 2048 buckets.
const int DigitBits = 11;

// A range of records to sort.
struct Range {
  PairRecord* begin;
  PairRecord* end;
};

// Splits a range into buckets by the DigitBits bits of the score key just
// below the bits that every key of the range shares, so the buckets cover
// the keys actually there. Records are moved straight to their bucket in
// place (as in an American flag sort, so no second array is needed). The
// buckets that still need sorting go to *pending; a range whose keys are
// all equal goes to *equalScores.
void SplitByScore(Range range, std::vector<Range>* pending, std::vector<Range>* equalScores) {
  uint64_t low = ~uint64_t{0}, high = 0;
  for (PairRecord* p = range.begin; p != range.end; p++) {
    const uint64_t key = ScoreKey(p->score);
    low = key < low ? key : low;
    high = key > high ? key : high;
  }
  if (low == high) {
    equalScores->push_back(range);
    return;
  }
  const int differing = 64 - __builtin_clzll(low ^ high);  // bits below the shared prefix
  const int shift = differing > DigitBits ? differing - DigitBits : 0;
  const int buckets = 1 << DigitBits;
  // Every key shares low's bits above `differing`, so this is below buckets.
  auto digit = [&](const PairRecord& record) {
    return static_cast<int>((ScoreKey(record.score) >> shift) - (low >> shift));
  };
  std::vector<size_t> counts(buckets, 0);
  for (PairRecord* p = range.begin; p != range.end; p++) counts[digit(*p)]++;
  std::vector<PairRecord*> next(buckets), bucketEnd(buckets);
  PairRecord* position = range.begin;
  for (int b = 0; b < buckets; b++) {
    next[b] = position;
    position += counts[b];
    bucketEnd[b] = position;
  }
  for (int b = 0; b < buckets; b++) {
    while (next[b] != bucketEnd[b]) {
      PairRecord record = *next[b];
      int target = digit(record);
      while (target != b) {
        std::swap(record, *next[target]++);
        target = digit(record);
      }
      *next[b]++ = record;
    }
  }
  PairRecord* begin = range.begin;
  for (int b = 0; b < buckets; b++) {
    if (bucketEnd[b] - begin > 1) pending->push_back(Range{begin, bucketEnd[b]});
    begin = bucketEnd[b];
  }
}

// Sorts records of one equal score by IBS mean, IBS SD and analysis order.
// The keys are worked out once per record, not once per comparison.
void SortEqualScores(PairRecord* begin, PairRecord* end) {
  struct TieKey {
    double mean, sd;
    uint32_t analysisIndex;
    uint32_t position;
  };
  std::vector<TieKey> keys;
  keys.reserve(end - begin);
  for (PairRecord* p = begin; p != end; p++) {
    keys.push_back(TieKey{IbsMean(*p), IbsStdDev(*p), p->analysisIndex,
                          static_cast<uint32_t>(p - begin)});
  }
  std::sort(keys.begin(), keys.end(), [](const TieKey& a, const TieKey& b) {
    if (a.mean != b.mean) return a.mean < b.mean;
    if (a.sd != b.sd) return a.sd < b.sd;
    return a.analysisIndex < b.analysisIndex;
  });
  std::vector<PairRecord> sorted;
  sorted.reserve(keys.size());
  for (const TieKey& key : keys) sorted.push_back(begin[key.position]);
  std::copy(sorted.begin(), sorted.end(), begin);
}

// Sorts one range completely.
void SortRange(Range range) {
  std::vector<Range> pending{range}, equalScores;
  while (!pending.empty() || !equalScores.empty()) {
    if (!equalScores.empty()) {
      Range r = equalScores.back();
      equalScores.pop_back();
      SortEqualScores(r.begin, r.end);
      continue;
    }
    Range r = pending.back();
    pending.pop_back();
    if (size_t(r.end - r.begin) <= SmallRange) {
      std::sort(r.begin, r.end, RanksBefore);
    } else {
      SplitByScore(r, &pending, &equalScores);
    }
  }
}

}  // namespace

bool RanksBefore(const PairRecord& a, const PairRecord& b) {
  uint64_t keyA = ScoreKey(a.score), keyB = ScoreKey(b.score);
  if (keyA != keyB) return keyA < keyB;
  double meanA = IbsMean(a), meanB = IbsMean(b);
  if (meanA != meanB) return meanA < meanB;
  double sdA = IbsStdDev(a), sdB = IbsStdDev(b);
  if (sdA != sdB) return sdA < sdB;
  return a.analysisIndex < b.analysisIndex;
}

void OrderPairsByScore(PairStore& store, int threads) {
  std::vector<PairRecord>& records = store.records;
  if (records.size() < 2) return;
  // One split on the calling thread, then the buckets on every thread.
  Range whole{records.data(), records.data() + records.size()};
  std::vector<Range> buckets, equalScores;
  if (records.size() <= SmallRange) {
    buckets.push_back(whole);
  } else {
    SplitByScore(whole, &buckets, &equalScores);
  }
  for (const Range& range : equalScores) buckets.push_back(range);
  RunTasks(ThreadCount(threads), static_cast<int64_t>(buckets.size()),
           [&](int64_t b) { SortRange(buckets[b]); });
}
