#include "analysis/PairStore.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "lib/Check.h"

const char* const RelationshipNames[RelationshipClassCount] = {"SIB-SIB", "HALF-SIB", "PARENT",
                                                               "Unrelated", "Related"};

PairStore pairStore;

namespace {

// Record chunks start small (a test load stores a handful of pairs) and
// double up to this many records (about 3 MB), so a load of millions of
// pairs costs a few hundred allocations rather than one per pair.
const int kFirstChunkSize = 64;
const int kLargestChunkSize = 65536;

}  // namespace

PairStore::~PairStore() { Reset(); }

void PairStore::ReservePairs(int capacity) {
  if (pairCapacity >= capacity) return;
  PairSummary** grown = new PairSummary*[capacity];
  std::copy(pairs, pairs + pairCount, grown);
  std::fill(grown + pairCount, grown + capacity, nullptr);
  delete[] pairs;
  pairs = grown;
  pairCapacity = capacity;
}

PairSummary* PairStore::AddPair(const PairSummary& pair) {
  if (pairCount == pairCapacity) {
    PELMARK_CHECK(pairCapacity < INT_MAX);
    int64_t doubled = std::max<int64_t>(16, 2 * int64_t{pairCapacity});
    ReservePairs(static_cast<int>(std::min<int64_t>(doubled, INT_MAX)));
  }
  if (chunks.empty() || chunkUsed == chunkSize) {
    chunkSize = chunks.empty() ? kFirstChunkSize : std::min(2 * chunkSize, kLargestChunkSize);
    chunks.push_back(std::make_unique<PairSummary[]>(chunkSize));
    chunkUsed = 0;
  }
  PairSummary* record = &chunks.back()[chunkUsed++];
  *record = pair;
  pairs[pairCount++] = record;
  return record;
}

void PairStore::ClearPairs() {
  std::fill(pairs, pairs + pairCount, nullptr);
  pairCount = 0;
  chunks.clear();
  chunkSize = 0;
  chunkUsed = 0;
}

void PairStore::Reset() {
  ClearPairs();
  delete[] pairs;
  pairs = nullptr;
  pairCapacity = 0;
  delete currentPedigree;
  currentPedigree = nullptr;
  meanMin = meanMax = sdMin = sdMax = 0;
}
