#include "analysis/PairScoring.h"

#include <algorithm>
#include <cmath>

#include "analysis/PairOrder.h"
#include "analysis/PairSums.h"
#include "analysis/ParallelWork.h"
#include "lib/Check.h"

namespace pelmark {

namespace {

bool IsIncluded(const PairRecord& record, int minGenotypes) {
  return static_cast<int64_t>(record.markers) > minGenotypes;
}

RelationshipClass ClassOf(const PairRecord& record) {
  PELMARK_CHECK(IsKnownClass(record.relationship));
  return record.relationship;
}

// Gives every included pair its score against the class sums and every
// other pair 0. Each pair's score depends on that pair alone, so the
// threads share the work in fixed chunks.
void ScoreIncludedPairs(PairStore& store, int minGenotypes, int threads, const PairScorer& scorer) {
  const int64_t count = store.Count();
  const int64_t chunk = 1 << 16;
  RunTasks(ThreadCount(threads), (count + chunk - 1) / chunk, [&](int64_t task) {
    const int64_t end = std::min(count, (task + 1) * chunk);
    const int64_t first = task * chunk;
    VisitWithMoments(store.records.data() + first, end - first,
                     [&](PairRecord& record, double mean, double sd) {
                       record.score = IsIncluded(record, minGenotypes)
                                          ? scorer.Score(mean, sd, ClassOf(record))
                                          : 0;
                     });
  });
}

// Scores, then orders; returns the class sums it scored against. With
// progress, asks it whether to stop once the class sums are made: they
// only read the store, so a stop until then leaves it as it was.
PairSums ScoreThenOrder(PairStore& store, ScoreMethod method, int minGenotypes, int threads,
                        ProgressSink* progress) {
  PairSums sums = SumPairs(store, minGenotypes, threads, progress);
  ReportedProgress(progress).CheckStop();
  ScoreIncludedPairs(store, minGenotypes, threads, PairScorer(sums, method));
  OrderPairsByScore(store, threads);
  return sums;
}

}  // namespace

void SetAxisRanges(PairStore& store, const PairSums& sums) {
  if (sums.pairs == 0) {
    store.meanMin = 0;
    store.meanMax = 1;
    store.sdMin = 0;
    store.sdMax = 1;
    return;
  }
  store.meanMin = sums.meanMin;
  store.meanMax = sums.meanMax;
  store.sdMin = sums.sdMin;
  store.sdMax = sums.sdMax;
}

PairSums AssignScores(PairStore& store, ScoreMethod method, int minGenotypes, int threads) {
  // The records stay where they are: the class sums are exact and each
  // score depends on its pair alone, so neither depends on the order.
  PairSums sums = SumPairs(store, minGenotypes, threads);
  ScoreIncludedPairs(store, minGenotypes, threads, PairScorer(sums, method));
  return sums;
}

void ScorePairs(PairStore& store, ScoreMethod method, int minGenotypes, int threads) {
  ScoreThenOrder(store, method, minGenotypes, threads, nullptr);
}

ErrorOutcome ScorePairsUnlessStopped(PairStore& store, ScoreMethod method, int minGenotypes,
                                     ProgressSink* progress, int threads, PairSums* sums) {
  return CatchErrors([&] {
    const PairSums made = ScoreThenOrder(store, method, minGenotypes, threads, progress);
    if (sums != nullptr) *sums = made;
  });
}

void ScoreClassic(PairStore& store, int minGenotypes, int threads) {
  ScorePairs(store, ScoreMethod::Classic, minGenotypes, threads);
}

void ScoreMahalanobis(PairStore& store, int minGenotypes, int threads) {
  ScorePairs(store, ScoreMethod::Mahalanobis, minGenotypes, threads);
}

void ComputeAxisRanges(PairStore& store) {
  PairSums ranges;
  for (const PairRecord& record : store.records) {
    ranges.CountInRanges(IbsMean(record), IbsStdDev(record));
  }
  SetAxisRanges(store, ranges);
}

}  // namespace pelmark
