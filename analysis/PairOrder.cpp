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

// Below this many entries a range is sorted by comparison.
const size_t SmallRange = 64;

// A range whose entries share the score bytes above `shift` + 8.
struct Range {
  RankedPair* begin;
  RankedPair* end;
  int shift;  // bit position of the next score byte to split on; < 0: none
};

// Splits a range by the score byte at range.shift into up to 256 buckets in
// place (each entry is moved straight to its bucket, as in an American flag
// sort, so no second array is needed) and appends the buckets that still
// need sorting to *pending. A byte that every entry shares is skipped.
void SplitByScoreByte(Range range, std::vector<Range>* pending) {
  size_t counts[256];
  for (; range.shift >= 0; range.shift -= 8) {
    std::fill(counts, counts + 256, 0);
    for (RankedPair* p = range.begin; p != range.end; p++) {
      counts[(ScoreKey(p->score) >> range.shift) & 255]++;
    }
    if (*std::max_element(counts, counts + 256) < size_t(range.end - range.begin)) break;
  }
  if (range.shift < 0) {
    pending->push_back(range);
    return;
  }
  RankedPair* bucketEnd[256];
  RankedPair* next[256];
  RankedPair* position = range.begin;
  for (int b = 0; b < 256; b++) {
    next[b] = position;
    position += counts[b];
    bucketEnd[b] = position;
  }
  for (int b = 0; b < 256; b++) {
    while (next[b] != bucketEnd[b]) {
      RankedPair entry = *next[b];
      int target = static_cast<int>((ScoreKey(entry.score) >> range.shift) & 255);
      while (target != b) {
        std::swap(entry, *next[target]++);
        target = static_cast<int>((ScoreKey(entry.score) >> range.shift) & 255);
      }
      *next[b]++ = entry;
    }
  }
  RankedPair* begin = range.begin;
  for (int b = 0; b < 256; b++) {
    if (bucketEnd[b] - begin > 1) pending->push_back(Range{begin, bucketEnd[b], range.shift - 8});
    begin = bucketEnd[b];
  }
}

// Sorts entries of one equal score by IBS mean, IBS SD and analysis order.
// The keys are worked out once per entry, not once per comparison.
void SortEqualScores(const PairStore& store, RankedPair* begin, RankedPair* end) {
  struct TieKey {
    double mean, sd;
    RankedPair entry;
  };
  std::vector<TieKey> keys;
  keys.reserve(end - begin);
  for (RankedPair* p = begin; p != end; p++) {
    keys.push_back(TieKey{store.MeanOf(p->pair), store.StdDevOf(p->pair), *p});
  }
  std::sort(keys.begin(), keys.end(), [](const TieKey& a, const TieKey& b) {
    if (a.mean != b.mean) return a.mean < b.mean;
    if (a.sd != b.sd) return a.sd < b.sd;
    return a.entry.pair < b.entry.pair;
  });
  for (size_t i = 0; i < keys.size(); i++) begin[i] = keys[i].entry;
}

// Sorts one range completely.
void SortRange(const PairStore& store, Range range) {
  std::vector<Range> pending{range};
  while (!pending.empty()) {
    Range r = pending.back();
    pending.pop_back();
    if (r.shift < 0) {
      SortEqualScores(store, r.begin, r.end);
    } else if (size_t(r.end - r.begin) <= SmallRange) {
      std::sort(r.begin, r.end, [&](const RankedPair& a, const RankedPair& b) {
        return RanksBefore(store, a, b);
      });
    } else {
      SplitByScoreByte(r, &pending);
    }
  }
}

}  // namespace

bool RanksBefore(const PairStore& store, const RankedPair& a, const RankedPair& b) {
  uint64_t keyA = ScoreKey(a.score), keyB = ScoreKey(b.score);
  if (keyA != keyB) return keyA < keyB;
  double meanA = store.MeanOf(a.pair), meanB = store.MeanOf(b.pair);
  if (meanA != meanB) return meanA < meanB;
  double sdA = store.StdDevOf(a.pair), sdB = store.StdDevOf(b.pair);
  if (sdA != sdB) return sdA < sdB;
  return a.pair < b.pair;
}

void OrderPairsByScore(PairStore& store, int threads) {
  if (store.order.size() < 2) return;
  // One split on the calling thread, then the buckets on every thread.
  Range whole{store.order.data(), store.order.data() + store.order.size(), 56};
  std::vector<Range> buckets;
  if (store.order.size() <= SmallRange) {
    buckets.push_back(whole);
  } else {
    SplitByScoreByte(whole, &buckets);
  }
  RunTasks(ThreadCount(threads), static_cast<int64_t>(buckets.size()),
           [&](int64_t b) { SortRange(store, buckets[b]); });
}
