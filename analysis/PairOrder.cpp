#include "analysis/PairOrder.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <memory>
#include <vector>

#include "analysis/ParallelWork.h"
#include "lib/HugePages.h"

namespace pelmark {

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

// Pairs with the same marker and IBS counts have the same IBS mean and SD,
// which then need not be worked out to compare them (ties on the score are
// mostly such pairs).
bool SameCounts(const PairRecord& a, const PairRecord& b) {
  return a.markers == b.markers && a.ibs1 == b.ibs1 && a.ibs2 == b.ibs2;
}

// Asks for the records a bucket will take next, a few cache lines ahead of
// its write position. Records move to pseudo-random buckets, which hardware
// prefetching cannot follow, so without this every move waits on memory.
inline void Prefetch(const PairRecord* position) {
  __builtin_prefetch(position + 8, 1);
}

// Bits of the key one split of n records (a range smaller than LargeRange,
// below) sorts on: enough for buckets of about 4, which leaves little to
// the comparison sort of the smallest ranges.
int DigitBits(size_t n) {
  int bits = 0;
  while ((size_t{4} << bits) < n && bits < 11) bits++;
  return bits > 3 ? bits : 3;
}

// A range of records to sort that agree on every key before the stage's,
// with the least and greatest key in it once they are known (low > high
// until then).
struct Range {
  PairRecord* begin;
  PairRecord* end;
  uint64_t low = 1, high = 0;

  bool KeysKnown() const { return low <= high; }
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

// A record's key and its place in the range being sorted: what the key
// sort below moves about in place of the 32-byte record.
struct KeyedIndex {
  uint64_t key;
  uint64_t index;
};

// Room for the key sort of one range: its keys and places twice over (each
// pass of the sort reads one array and writes the other), then the records
// gathered in their new order. The second array of keys lies where the
// records are gathered, which happens only once the keys are sorted. Each
// thread has its own; ranges larger than it are split in place.
class SortScratch {
 public:
  static constexpr size_t BytesPerRecord = sizeof(KeyedIndex) + sizeof(PairRecord);

  explicit SortScratch(size_t capacity)
      : bytes(std::make_unique_for_overwrite<unsigned char[]>(capacity * BytesPerRecord)),
        capacity(capacity) {
    // In small pages a thread's 16 MiB would cost 4 096 page faults when
    // the memory is fresh, about a tenth of the time of ordering ten
    // million pairs.
    AdviseHugePages(bytes.get(), capacity * BytesPerRecord);
  }

  bool Holds(size_t records) const { return records <= capacity; }
  // The arrays for a range of n records. REQUIRES: Holds(n).
  KeyedIndex* Keys() { return reinterpret_cast<KeyedIndex*>(bytes.get()); }
  KeyedIndex* SpareKeys() { return reinterpret_cast<KeyedIndex*>(Gathered()); }
  PairRecord* Gathered() {
    return reinterpret_cast<PairRecord*>(bytes.get() + capacity * sizeof(KeyedIndex));
  }

 private:
  std::unique_ptr<unsigned char[]> bytes;
  size_t capacity;
};

// The largest scratch a thread takes (16 MiB), and the share of the records'
// memory that all threads' scratch together may take (an eighth: 4 bytes a
// stored pair, however many cores).
const size_t MaxScratchBytes = size_t{16} << 20;
const size_t ScratchShare = 8;

// The records of one thread's scratch when `threads` threads order n
// records: as many as the largest range it sorts, within both limits.
size_t ScratchRecords(size_t largest, size_t n, int threads) {
  const size_t shareBytes = n * sizeof(PairRecord) / ScratchShare / static_cast<size_t>(threads);
  return std::min({largest, MaxScratchBytes / SortScratch::BytesPerRecord,
                   shareBytes / SortScratch::BytesPerRecord});
}

void SortStage(PairRecord* begin, PairRecord* end, int stage, SortScratch* scratch);

// Below this many records a range is sorted by comparison.
const size_t SmallRange = 64;

// Puts at most SmallRange records that are equal in the stage's key in
// order by the keys after it, each record's IBS mean and SD worked out
// once (comparing records by them would work them out at every
// comparison). The keys after the score are the IBS mean, the SD and the
// analysis index, as in RanksBefore.
void SettleSmallTie(PairRecord* begin, PairRecord* end, int stage) {
  if (end - begin == 2) {
    // The most common tie: two records, which RanksBefore puts in order
    // whatever the stage (their keys so far are equal), working their
    // means and SDs out only as far as it needs them.
    if (RanksBefore(begin[1], begin[0])) std::swap(begin[0], begin[1]);
    return;
  }
  // Plain arrays, not arrays of PairRecord, whose default values would be
  // written into all SmallRange entries at every call.
  struct Tied {
    double mean, deviation;
    const PairRecord* record;
  };
  Tied tied[SmallRange];
  const size_t n = static_cast<size_t>(end - begin);
  for (size_t i = 0; i < n; i++) {
    const PairRecord& record = begin[i];
    tied[i] = {stage == ScoreStage ? IbsMean(record) : 0,
               stage == DeviationStage ? 0 : IbsStdDev(record), &record};
  }
  std::sort(tied, tied + n, [](const Tied& a, const Tied& b) {
    if (!SameCounts(*a.record, *b.record)) {
      if (a.mean != b.mean) return a.mean < b.mean;
      if (a.deviation != b.deviation) return a.deviation < b.deviation;
    }
    return a.record->analysisIndex < b.record->analysisIndex;
  });
  alignas(PairRecord) unsigned char sorted[sizeof(PairRecord) * SmallRange];
  for (size_t i = 0; i < n; i++) {
    std::memcpy(sorted + i * sizeof(PairRecord), tied[i].record, sizeof(PairRecord));
  }
  std::memcpy(static_cast<void*>(begin), sorted, n * sizeof(PairRecord));
}

// Puts records that are equal in the stage's key in order by the keys
// after it.
void SettleTie(PairRecord* begin, PairRecord* end, int stage, SortScratch* scratch) {
  if (static_cast<size_t>(end - begin) <= SmallRange) {
    SettleSmallTie(begin, end, stage);
    return;
  }
  if (stage == DeviationStage) {
    std::sort(begin, end, [](const PairRecord& a, const PairRecord& b) {
      return a.analysisIndex < b.analysisIndex;
    });
    return;
  }
  // Records that all have the same counts tie on every key but the last.
  if (std::all_of(begin, end, [begin](const PairRecord& r) { return SameCounts(r, *begin); })) {
    SettleTie(begin, end, DeviationStage, scratch);
    return;
  }
  const double kept = begin->score;
  for (PairRecord* p = begin; p != end; p++) {
    p->score = stage == ScoreStage ? IbsMean(*p) : IbsStdDev(*p);
  }
  SortStage(begin, end, stage + 1, scratch);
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
};

// Where each bucket of the given sizes starts when they lie one after
// another from begin, and, last, where the last one ends.
std::vector<PairRecord*> BucketStarts(PairRecord* begin, const std::vector<size_t>& counts) {
  std::vector<PairRecord*> starts{begin};
  for (size_t count : counts) starts.push_back(starts.back() + count);
  return starts;
}

// Moves every record of the range starting at begin to its bucket in place
// (as in an American flag sort, so no second array is needed), given the
// bucket sizes; returns the end of each bucket. Each round goes through
// the places of every bucket not yet in place and swaps the record found
// there into the next free place of its own bucket; the record that comes
// back waits for the next round. So the records looked at one after
// another lie side by side and the processor fetches many at once (when
// each swap follows the record it brought back instead, every move waits
// on the one before). Each swap puts one record in place for good.
template <typename Bucket>
std::vector<PairRecord*> MoveToBuckets(PairRecord* begin, const std::vector<size_t>& counts,
                                       const Bucket& bucketOf) {
  const int buckets = static_cast<int>(counts.size());
  std::vector<PairRecord*> next = BucketStarts(begin, counts);
  std::vector<PairRecord*> bucketEnd(next.begin() + 1, next.end());
  std::vector<int> unfinished;
  for (int b = 0; b < buckets; b++) {
    if (next[b] != bucketEnd[b]) unfinished.push_back(b);
  }
  while (!unfinished.empty()) {
    for (int b : unfinished) {
      // Every place from next[b] on holds a record not yet in place; a
      // record of bucket b goes to next[b], which never passes p.
      for (PairRecord* p = next[b]; p != bucketEnd[b]; p++) {
        const int target = bucketOf(KeyOf(*p));
        std::swap(*p, *next[target]++);
        Prefetch(next[target]);
      }
    }
    std::erase_if(unfinished, [&](int b) { return next[b] == bucketEnd[b]; });
  }
  return bucketEnd;
}

// Ranges of at least this many records are split by frequency (below).
const size_t LargeRange = size_t{1} << 16;
// Buckets a large range is split into: few enough streams of records for
// the processor to fetch ahead as they are moved.
const int LargeRangeBuckets = 64;

// How a large range is split into buckets of about equal size: a
// histogram of the top bits below the shared prefix, then runs of
// consecutive digit values to each bucket. Scores have a long tail (a few
// pairs far out), so the plain split below would put most records into
// one or two buckets and need pass after pass over them, and it would
// leave one thread with nearly all the work.
struct FrequencySplit {
  int shift = 0;
  uint64_t base = 0;
  std::vector<uint8_t> bucketOfDigit;
  std::vector<size_t> counts;  // records per bucket

  int BucketOf(uint64_t key) const { return bucketOfDigit[(key >> shift) - base]; }
};

// The frequency split of a range whose keys are known and differ in their
// `differing` lowest bits; the histogram is counted on `threads` threads.
FrequencySplit PlanFrequencySplit(Range range, int differing, int threads) {
  const size_t n = static_cast<size_t>(range.end - range.begin);
  const int bits = std::min(differing, n >= (size_t{1} << 20) ? 16 : 12);
  FrequencySplit split;
  split.shift = differing - bits;
  split.base = range.low >> split.shift;
  const size_t digits = size_t{1} << bits;
  std::vector<std::vector<size_t>> parts(threads, std::vector<size_t>(digits, 0));
  RunTasks(threads, threads, [&](int64_t t) {
    std::vector<size_t>& histogram = parts[t];
    const PairRecord* end = range.begin + n * (t + 1) / threads;
    for (const PairRecord* p = range.begin + n * t / threads; p != end; p++) {
      histogram[(KeyOf(*p) >> split.shift) - split.base]++;
    }
  });
  // Each bucket takes digit values until it holds its share, and the last
  // digit value in use starts a bucket of its own. So the least key (digit
  // 0) and the greatest never share a bucket, and every bucket is smaller
  // than the range.
  std::vector<size_t> digitCounts(digits, 0);
  size_t lastDigit = 0;
  for (size_t d = 0; d < digits; d++) {
    for (const std::vector<size_t>& part : parts) digitCounts[d] += part[d];
    if (digitCounts[d] > 0) lastDigit = d;
  }
  const size_t share = (n + LargeRangeBuckets - 1) / LargeRangeBuckets;
  split.bucketOfDigit.resize(digits);
  split.counts.push_back(0);
  for (size_t d = 0; d < digits; d++) {
    const bool full =
        split.counts.back() >= share || (d == lastDigit && split.counts.back() > 0);
    if (full && digitCounts[d] > 0 && split.counts.size() < LargeRangeBuckets) {
      split.counts.push_back(0);
    }
    split.bucketOfDigit[d] = static_cast<uint8_t>(split.counts.size() - 1);
    split.counts.back() += digitCounts[d];
  }
  return split;
}

// Splits a large range by frequency; the buckets that still need sorting
// go to *pending.
void SplitByFrequency(Range range, int differing, std::vector<Range>* pending) {
  const FrequencySplit split = PlanFrequencySplit(range, differing, 1);
  const std::vector<PairRecord*> bucketEnd =
      MoveToBuckets(range.begin, split.counts, [&](uint64_t key) { return split.BucketOf(key); });
  PairRecord* begin = range.begin;
  for (PairRecord* end : bucketEnd) {
    // Its keys are found when it is taken up, on the thread that sorts it.
    if (end - begin > 1) pending->push_back(Range{begin, end});
    begin = end;
  }
}

// Splits a range into buckets by the DigitBits bits of its key just below
// the bits that every key of the range shares, so the buckets cover the
// keys actually there; a large range is split by frequency instead. The
// counting pass also finds each bucket's least and greatest key. The
// buckets that still need sorting go to *pending; a range whose keys are
// all equal is settled by the keys after them.
void Split(Range range, int stage, std::vector<Range>* pending, SortScratch* scratch) {
  if (range.low == range.high) {
    SettleTie(range.begin, range.end, stage, scratch);
    return;
  }
  const uint64_t low = range.low;
  const int differing = 64 - __builtin_clzll(low ^ range.high);  // bits below the shared prefix
  const size_t n = static_cast<size_t>(range.end - range.begin);
  if (n >= LargeRange) {
    SplitByFrequency(range, differing, pending);
    return;
  }
  const int digitBits = DigitBits(n);
  const int shift = differing > digitBits ? differing - digitBits : 0;
  const int buckets = 1 << (differing < digitBits ? differing : digitBits);
  // Every key shares low's bits above `differing`, so this is below buckets.
  auto digit = [&](uint64_t key) { return static_cast<int>((key >> shift) - (low >> shift)); };
  BucketTally tally(buckets);
  tally.Add(range.begin, range.end, digit);
  const std::vector<PairRecord*> bucketEnd = MoveToBuckets(range.begin, tally.counts, digit);
  PairRecord* begin = range.begin;
  for (int b = 0; b < buckets; b++) {
    if (bucketEnd[b] - begin > 1) {
      pending->push_back(Range{begin, bucketEnd[b], tally.lows[b], tally.highs[b]});
    }
    begin = bucketEnd[b];
  }
}

// Keys sorted by insertion: runs of at most this many.
const size_t ShortKeyRun = 16;
// The most bits one counting pass of the key sort sorts on (2 048 counters).
const int MaxDigitBits = 11;

void InsertionSortKeys(KeyedIndex* keys, size_t n) {
  for (size_t i = 1; i < n; i++) {
    const KeyedIndex item = keys[i];
    size_t j = i;
    for (; j > 0 && keys[j - 1].key > item.key; j--) keys[j] = keys[j - 1];
    keys[j] = item;
  }
}

// One stable counting pass: moves from[0, n) to `to` in order of
// digit(key), given how many keys have each digit.
template <typename Digit>
void MoveKeysByDigit(const KeyedIndex* from, KeyedIndex* to, size_t n,
                     const std::vector<size_t>& counts, const Digit& digit) {
  std::vector<size_t> next(counts.size());
  size_t start = 0;
  for (size_t d = 0; d < counts.size(); d++) {
    next[d] = start;
    start += counts[d];
  }
  for (size_t i = 0; i < n; i++) to[next[digit(from[i].key)]++] = from[i];
}

// Sorts keys[0, n) by key, keeping the order of equal keys, with room for n
// more in spare. One or two counting passes sort on the highest bits in
// which the keys differ, about two values of them per key, so that nearly
// every key is left alone in its run of equal bits; the runs that are not
// are sorted the same way in turn, short ones by insertion.
void SortKeys(KeyedIndex* keys, KeyedIndex* spare, size_t n) {
  if (n <= ShortKeyRun) {
    InsertionSortKeys(keys, n);
    return;
  }
  uint64_t low = ~uint64_t{0}, high = 0;
  for (size_t i = 0; i < n; i++) {
    low = std::min(low, keys[i].key);
    high = std::max(high, keys[i].key);
  }
  if (low == high) return;
  const int differing = 64 - __builtin_clzll(low ^ high);
  const int bits = std::min({differing, static_cast<int>(std::bit_width(n)) + 1, 2 * MaxDigitBits});
  const int lowBits = bits > MaxDigitBits ? bits / 2 : 0;
  const int highBits = bits - lowBits;
  const int shift = differing - bits;
  auto lowDigit = [&](uint64_t key) { return (key >> shift) & ((uint64_t{1} << lowBits) - 1); };
  auto highDigit = [&](uint64_t key) {
    return (key >> (shift + lowBits)) & ((uint64_t{1} << highBits) - 1);
  };
  std::vector<size_t> lowCounts(size_t{1} << lowBits, 0), highCounts(size_t{1} << highBits, 0);
  for (size_t i = 0; i < n; i++) {
    lowCounts[lowDigit(keys[i].key)]++;
    highCounts[highDigit(keys[i].key)]++;
  }
  if (lowBits > 0) {
    MoveKeysByDigit(keys, spare, n, lowCounts, lowDigit);
    MoveKeysByDigit(spare, keys, n, highCounts, highDigit);
  } else {
    MoveKeysByDigit(keys, spare, n, highCounts, highDigit);
    std::memcpy(static_cast<void*>(keys), spare, n * sizeof(KeyedIndex));
  }
  if (bits == differing) return;  // each run holds equal keys
  for (size_t run = 0; run < n;) {
    size_t runEnd = run + 1;
    while (runEnd < n && (keys[runEnd].key >> shift) == (keys[run].key >> shift)) runEnd++;
    if (runEnd - run > 1) SortKeys(keys + run, spare + run, runEnd - run);
    run = runEnd;
  }
}

// Puts each run of records with equal keys in [begin, end), which is in
// order by key, in order by the keys after it.
void SettleTies(PairRecord* begin, PairRecord* end, int stage, SortScratch* scratch) {
  for (PairRecord* run = begin; run != end;) {
    PairRecord* runEnd = run + 1;
    while (runEnd != end && KeyOf(*runEnd) == KeyOf(*run)) runEnd++;
    if (runEnd - run > 1) SettleTie(run, runEnd, stage, scratch);
    run = runEnd;
  }
}

// Sorts a range that the scratch holds by way of its keys: the keys with
// the records' places are sorted (16 bytes moved a pass, not 32), each
// record is then copied once to its place, and each run of equal keys is
// put in order by the keys after it.
void SortThroughKeys(PairRecord* begin, PairRecord* end, int stage, SortScratch* scratch) {
  const size_t n = static_cast<size_t>(end - begin);
  KeyedIndex* keys = scratch->Keys();
  for (size_t i = 0; i < n; i++) keys[i] = KeyedIndex{KeyOf(begin[i]), i};
  SortKeys(keys, scratch->SpareKeys(), n);
  // Hot: the records are read in an order that jumps about the range, so
  // each is asked for a few records ahead.
  PairRecord* gathered = scratch->Gathered();
  const size_t ahead = 8;
  for (size_t i = 0; i < n; i++) {
    if (i + ahead < n) __builtin_prefetch(begin + keys[i + ahead].index);
    gathered[i] = begin[keys[i].index];
  }
  std::memcpy(static_cast<void*>(begin), gathered, n * sizeof(PairRecord));
  SettleTies(begin, end, stage, scratch);
}

// Sorts [begin, end) completely, its stage's key in the score field.
void SortStage(PairRecord* begin, PairRecord* end, int stage, SortScratch* scratch) {
  std::vector<Range> pending{Range{begin, end}};
  while (!pending.empty()) {
    Range r = pending.back();
    pending.pop_back();
    const size_t n = static_cast<size_t>(r.end - r.begin);
    if (n <= SmallRange) {
      // By the key alone, then each run of equal keys by the keys after it.
      std::sort(r.begin, r.end,
                [](const PairRecord& a, const PairRecord& b) { return KeyOf(a) < KeyOf(b); });
      SettleTies(r.begin, r.end, stage, scratch);
    } else if (scratch->Holds(n)) {
      SortThroughKeys(r.begin, r.end, stage, scratch);
    } else {
      if (!r.KeysKnown()) r = KeyRange(r.begin, r.end);
      Split(r, stage, &pending, scratch);
    }
  }
}

}  // namespace

bool RanksBefore(const PairRecord& a, const PairRecord& b) {
  uint64_t keyA = NonNegativeKey(a.score), keyB = NonNegativeKey(b.score);
  if (keyA != keyB) return keyA < keyB;
  if (SameCounts(a, b)) return a.analysisIndex < b.analysisIndex;
  double meanA = IbsMean(a), meanB = IbsMean(b);
  if (meanA != meanB) return meanA < meanB;
  double sdA = IbsStdDev(a), sdB = IbsStdDev(b);
  if (sdA != sdB) return sdA < sdB;
  return a.analysisIndex < b.analysisIndex;
}

void OrderPairsByScore(PairStore& store, int threads) {
  std::vector<PairRecord>& records = store.records;
  if (records.size() < 2) return;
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
  if (n < LargeRange || whole.low == whole.high) {
    SortScratch scratch(ScratchRecords(n, n, 1));
    SortStage(begin, begin + n, ScoreStage, &scratch);
    return;
  }
  // One split by frequency, its histogram counted on every thread; one
  // thread moves the records into their buckets. Then every thread sorts
  // buckets in turn, with a scratch of its own as large as the largest
  // bucket (within MaxScratchBytes and its part of the share). Sorting a
  // bucket cannot start while the move goes on: the first bucket is only
  // whole once the records of nearly every other one have been moved.
  const int differing = 64 - __builtin_clzll(whole.low ^ whole.high);
  const FrequencySplit split = PlanFrequencySplit(whole, differing, threadCount);
  const std::vector<PairRecord*> bucketEnd =
      MoveToBuckets(begin, split.counts, [&](uint64_t key) { return split.BucketOf(key); });
  const int bucketCount = static_cast<int>(bucketEnd.size());
  const size_t largest = *std::max_element(split.counts.begin(), split.counts.end());
  const size_t scratchRecords = ScratchRecords(largest, n, threadCount);
  std::atomic<int> nextBucket{0};
  RunTasks(threadCount, threadCount, [&](int64_t) {
    SortScratch scratch(scratchRecords);
    for (int b = nextBucket++; b < bucketCount; b = nextBucket++) {
      PairRecord* const bucketBegin = b == 0 ? begin : bucketEnd[b - 1];
      if (bucketEnd[b] - bucketBegin > 1) {
        SortStage(bucketBegin, bucketEnd[b], ScoreStage, &scratch);
      }
    }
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

}  // namespace pelmark
