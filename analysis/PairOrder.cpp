#include "analysis/PairOrder.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "analysis/ParallelWork.h"
#include "lib/Check.h"

namespace {

// A value that is never negative as an unsigned integer that orders as the
// value does (-0 is taken as 0; a NaN goes last).
uint64_t NonNegativeKey(double value) {
  if (value == 0) return 0;
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// The key a range is split on: the record's score field. While records
// that tie on their score are put in order, that field holds their IBS
// mean, and then for records that tie on that too their deviation, each
// worked out once per record rather than at every pass; the score goes
// back when the tie is settled.
enum Stage { ScoreStage = 0, MeanStage, DeviationStage };

uint64_t KeyOf(const PairRecord& record) { return NonNegativeKey(record.score); }

// The order of two records of one stage, by that stage's key in the score
// field and then by the keys after it.
bool StageBefore(const PairRecord& a, const PairRecord& b, int stage) {
  if (stage == ScoreStage) return RanksBefore(a, b);
  const uint64_t keyA = KeyOf(a), keyB = KeyOf(b);
  if (keyA != keyB) return keyA < keyB;
  if (stage == MeanStage) {
    const double sdA = IbsStdDev(a), sdB = IbsStdDev(b);
    if (sdA != sdB) return sdA < sdB;
  }
  return a.analysisIndex < b.analysisIndex;
}

// Asks for the records a bucket will take next, a few cache lines ahead of
// its write position. Records move to pseudo-random buckets, which hardware
// prefetching cannot follow, so without this every move waits on memory.
inline void Prefetch(const PairRecord* position) {
  __builtin_prefetch(position + 8, 1);
}

// Below this many records a range is sorted by comparison.
const size_t SmallRange = 64;

// Bits of the key one split of n records sorts on. A range larger than the
// cache is split 64 ways, few enough streams of records for the processor
// to fetch ahead; a range that fits is split into buckets of about 16.
int DigitBits(size_t n) {
  if (n > (size_t{1} << 16)) return 6;
  int bits = 0;
  while ((size_t{16} << bits) < n && bits < 11) bits++;
  return bits > 3 ? bits : 3;
}

// A range of records to sort that agree on every key before the stage's,
// with the least and greatest key in it.
struct Range {
  PairRecord* begin;
  PairRecord* end;
  uint64_t low, high;
};

// The range with the least and greatest key of its records.
Range KeyRange(PairRecord* begin, PairRecord* end) {
  uint64_t low = ~uint64_t{0}, high = 0;
  for (PairRecord* p = begin; p != end; p++) {
    const uint64_t key = KeyOf(*p);
    low = key < low ? key : low;
    high = key > high ? key : high;
  }
  return Range{begin, end, low, high};
}

void SortStage(PairRecord* begin, PairRecord* end, int stage);

// Puts records that are equal in the stage's key in order by the keys
// after it.
void SettleTie(PairRecord* begin, PairRecord* end, int stage) {
  if (stage == DeviationStage) {
    std::sort(begin, end, [](const PairRecord& a, const PairRecord& b) {
      return a.analysisIndex < b.analysisIndex;
    });
    return;
  }
  const double kept = begin->score;
  for (PairRecord* p = begin; p != end; p++) {
    p->score = stage == ScoreStage ? IbsMean(*p) : IbsStdDev(*p);
  }
  SortStage(begin, end, stage + 1);
  for (PairRecord* p = begin; p != end; p++) p->score = kept;
}

// The count of records in each bucket of a split, with the least and
// greatest key of each.
struct BucketTally {
  std::vector<size_t> counts;
  std::vector<uint64_t> lows, highs;

  explicit BucketTally(int buckets)
      : counts(buckets, 0), lows(buckets, ~uint64_t{0}), highs(buckets, 0) {}

  template <typename Digit>
  void Add(const PairRecord* begin, const PairRecord* end, const Digit& digit) {
    for (const PairRecord* p = begin; p != end; p++) {
      const uint64_t key = KeyOf(*p);
      const int b = digit(key);
      counts[b]++;
      lows[b] = key < lows[b] ? key : lows[b];
      highs[b] = key > highs[b] ? key : highs[b];
    }
  }
  void Add(const BucketTally& other) {
    for (size_t b = 0; b < counts.size(); b++) {
      counts[b] += other.counts[b];
      lows[b] = std::min(lows[b], other.lows[b]);
      highs[b] = std::max(highs[b], other.highs[b]);
    }
  }
};

// Splits a range into buckets by the DigitBits bits of its key just below
// the bits that every key of the range shares, so the buckets cover the
// keys actually there. Records are moved straight to their bucket in place
// (as in an American flag sort, so no second array is needed); the
// counting pass also finds each bucket's least and greatest key, on
// `threads` threads over parts of the range (the moving stays on one). The
// buckets that still need sorting go to *pending; a range whose keys are
// all equal is settled by the keys after them.
void Split(Range range, int stage, std::vector<Range>* pending, int threads = 1) {
  if (range.low == range.high) {
    SettleTie(range.begin, range.end, stage);
    return;
  }
  const uint64_t low = range.low;
  const int differing = 64 - __builtin_clzll(low ^ range.high);  // bits below the shared prefix
  const size_t n = static_cast<size_t>(range.end - range.begin);
  const int digitBits = DigitBits(n);
  const int shift = differing > digitBits ? differing - digitBits : 0;
  const int buckets = 1 << (differing < digitBits ? differing : digitBits);
  // Every key shares low's bits above `differing`, so this is below buckets.
  auto digit = [&](uint64_t key) { return static_cast<int>((key >> shift) - (low >> shift)); };
  BucketTally tally(buckets);
  if (threads <= 1) {
    tally.Add(range.begin, range.end, digit);
  } else {
    std::vector<BucketTally> parts(threads, BucketTally(buckets));
    RunTasks(threads, threads, [&](int64_t t) {
      parts[t].Add(range.begin + n * t / threads, range.begin + n * (t + 1) / threads, digit);
    });
    for (const BucketTally& part : parts) tally.Add(part);
  }
  std::vector<PairRecord*> next(buckets), bucketEnd(buckets);
  PairRecord* position = range.begin;
  for (int b = 0; b < buckets; b++) {
    next[b] = position;
    position += tally.counts[b];
    bucketEnd[b] = position;
  }
  for (int b = 0; b < buckets; b++) {
    while (next[b] != bucketEnd[b]) {
      PairRecord record = *next[b];
      int target = digit(KeyOf(record));
      while (target != b) {
        std::swap(record, *next[target]++);
        Prefetch(next[target]);
        target = digit(KeyOf(record));
      }
      *next[b]++ = record;
    }
  }
  PairRecord* begin = range.begin;
  for (int b = 0; b < buckets; b++) {
    if (bucketEnd[b] - begin > 1) {
      pending->push_back(Range{begin, bucketEnd[b], tally.lows[b], tally.highs[b]});
    }
    begin = bucketEnd[b];
  }
}

// Sorts [begin, end) completely, its stage's key in the score field.
void SortStage(PairRecord* begin, PairRecord* end, int stage) {
  std::vector<Range> pending{KeyRange(begin, end)};
  while (!pending.empty()) {
    Range r = pending.back();
    pending.pop_back();
    if (size_t(r.end - r.begin) <= SmallRange) {
      std::sort(r.begin, r.end,
                [stage](const PairRecord& a, const PairRecord& b) { return StageBefore(a, b, stage); });
    } else {
      Split(r, stage, &pending);
    }
  }
}

// Moves every record of [begin, end), whose analysis indexes are exactly
// first to first + (end - begin) - 1, to its place by that index, following
// each cycle of the permutation.
void PlaceByAnalysisIndex(PairRecord* begin, PairRecord* end, uint32_t first) {
  for (PairRecord* slot = begin; slot != end; slot++) {
    while (slot->analysisIndex - first != uint32_t(slot - begin)) {
      std::swap(*slot, begin[slot->analysisIndex - first]);
    }
  }
}

// Moves the records of [begin, end), whose analysis indexes are exactly
// first to first + (end - begin) - 1, into up to 64 blocks of consecutive
// indexes, in place as in Split. Returns the block boundaries, begin first
// and end last.
std::vector<PairRecord*> SplitByAnalysisIndex(PairRecord* begin, PairRecord* end, uint32_t first) {
  const size_t n = static_cast<size_t>(end - begin);
  const size_t width = (n + 63) / 64;
  const size_t blocks = (n + width - 1) / width;
  std::vector<PairRecord*> bounds(blocks + 1), next(blocks);
  for (size_t b = 0; b <= blocks; b++) bounds[b] = begin + std::min(n, b * width);
  for (size_t b = 0; b < blocks; b++) next[b] = bounds[b];
  auto block = [&](const PairRecord& record) { return (record.analysisIndex - first) / width; };
  for (size_t b = 0; b < blocks; b++) {
    while (next[b] != bounds[b + 1]) {
      PairRecord record = *next[b];
      size_t target = block(record);
      while (target != b) {
        std::swap(record, *next[target]++);
        Prefetch(next[target]);
        target = block(record);
      }
      *next[b]++ = record;
    }
  }
  return bounds;
}

// Puts [begin, end), holding the analysis indexes first on, in order.
void RestoreRange(PairRecord* begin, PairRecord* end, uint32_t first) {
  if (end - begin <= 4096) {
    PlaceByAnalysisIndex(begin, end, first);
    return;
  }
  std::vector<PairRecord*> bounds = SplitByAnalysisIndex(begin, end, first);
  for (size_t b = 0; b + 1 < bounds.size(); b++) {
    RestoreRange(bounds[b], bounds[b + 1], first + static_cast<uint32_t>(bounds[b] - begin));
  }
}

}  // namespace

bool RanksBefore(const PairRecord& a, const PairRecord& b) {
  uint64_t keyA = NonNegativeKey(a.score), keyB = NonNegativeKey(b.score);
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
  // One split (its passes that only read on every thread), then the
  // buckets on every thread.
  const int threadCount = ThreadCount(threads);
  PairRecord* const begin = records.data();
  const size_t n = records.size();
  std::vector<Range> parts(threadCount);
  RunTasks(threadCount, threadCount, [&](int64_t t) {
    parts[t] = KeyRange(begin + n * t / threadCount, begin + n * (t + 1) / threadCount);
  });
  Range whole{begin, begin + n, ~uint64_t{0}, 0};
  for (const Range& part : parts) {
    whole.low = std::min(whole.low, part.low);
    whole.high = std::max(whole.high, part.high);
  }
  std::vector<Range> buckets;
  if (n <= SmallRange) {
    buckets.push_back(whole);
  } else {
    Split(whole, ScoreStage, &buckets, threadCount);
  }
  RunTasks(threadCount, static_cast<int64_t>(buckets.size()),
           [&](int64_t b) { SortStage(buckets[b].begin, buckets[b].end, ScoreStage); });
}

void RestoreAnalysisOrder(PairStore& store, int threads) {
  std::vector<PairRecord>& records = store.records;
  const size_t n = records.size();
  bool inOrder = true;
  std::vector<bool> seen(n, false);
  for (size_t i = 0; i < n; i++) {
    const uint32_t index = records[i].analysisIndex;
    PELMARK_CHECK(index < n && !seen[index]);  // the indexes number the pairs
    seen[index] = true;
    inOrder = inOrder && index == i;
  }
  if (inOrder) return;
  // The indexes are a permutation of 0 to n - 1, so where each block of
  // them goes is known without counting: every record moves to its block
  // of the indexes, then each block is split the same way until it fits in
  // the cache and its records can go straight to their places.
  std::vector<PairRecord*> top = SplitByAnalysisIndex(records.data(), records.data() + n, 0);
  RunTasks(ThreadCount(threads), static_cast<int64_t>(top.size()) - 1, [&](int64_t b) {
    const uint32_t first = static_cast<uint32_t>(top[b] - records.data());
    RestoreRange(top[b], top[b + 1], first);
  });
}

bool OrdersBefore(const PairRecord& a, int64_t positionA, const PairRecord& b,
                  int64_t positionB) {
  // RanksBefore with equal analysis indexes settles everything but the
  // last key, which here is the position.
  PairRecord x = a, y = b;
  x.analysisIndex = y.analysisIndex = 0;
  if (RanksBefore(x, y)) return true;
  if (RanksBefore(y, x)) return false;
  return positionA < positionB;
}
