// The scored order of a PairStore: ascending by score, then IBS mean, then
// IBS standard deviation, most outlying last; pairs equal in all three
// follow the analysis order. The order is total, so it never depends on the
// thread count or on the order the entries were in before.
#ifndef PELMARK_ANALYSIS_PAIRORDER_H_
#define PELMARK_ANALYSIS_PAIRORDER_H_

#include "analysis/PairStore.h"

// Sorts store.order in place (its scores must be set) on `threads`
// threads (0: one per core).
void OrderPairsByScore(PairStore& store, int threads = 0);

// True when entry a orders before entry b.
bool RanksBefore(const PairStore& store, const RankedPair& a, const RankedPair& b);

#endif  // PELMARK_ANALYSIS_PAIRORDER_H_
