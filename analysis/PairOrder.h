// The scored order of a PairStore: ascending by score, then IBS mean, then
// IBS standard deviation, most outlying last; pairs equal in all three
// follow the analysis order. The order is total, so it never depends on the
// thread count or on the order the records were in before.
#ifndef PELMARK_ANALYSIS_PAIRORDER_H_
#define PELMARK_ANALYSIS_PAIRORDER_H_

#include <cstdint>

#include "analysis/PairStore.h"

namespace pelmark {

// Sorts store.records in place (their scores must be set) on `threads`
// threads (0: one per core).
void OrderPairsByScore(PairStore& store, int threads = 0);

// True when record a orders before record b.
bool RanksBefore(const PairRecord& a, const PairRecord& b);

// True when pair a orders before pair b in the scored order, the place of
// each in the pair space standing in for its analysis index (ascending
// score, IBS mean, IBS SD, then position).
bool OrdersBefore(const PairRecord& a, int64_t positionA, const PairRecord& b,
                  int64_t positionB);

}  // namespace pelmark

#endif  // PELMARK_ANALYSIS_PAIRORDER_H_
