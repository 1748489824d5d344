// Outlier scoring and ordering of a store's pairs, and the chart's axis
// ranges. A pair is included when its markers are strictly more than
// minGenotypes; excluded pairs score 0. After scoring, store.records are
// ascending by (score, IBS mean, IBS SD, analysis order): most outlying
// last. The class sums are exact (PairSums.h), so the scores never depend on
// an earlier scoring, on the thread count or on how the pairs were cut up.
#ifndef PELMARK_ANALYSIS_PAIRSCORING_H_
#define PELMARK_ANALYSIS_PAIRSCORING_H_

#include "analysis/PairStore.h"
#include "analysis/PairSums.h"
#include "analysis/Progress.h"
#include "analysis/ScoreMethod.h"
#include "lib/Error.h"

namespace pelmark {

// Scores (AssignScores) and orders (OrderPairsByScore) the pairs.
void ScorePairs(PairStore& store, ScoreMethod method, int minGenotypes, int threads = 0);
// ScorePairs that asks progress (when given) whether to stop while it sums
// the classes, the part that only reads the store: a stop there gives the
// ErrorKind::Cancelled error and leaves store exactly as it was. Once it
// writes (scores, then the order) it runs to the end. When sums is given,
// the class sums it scored against go there (for SetAxisRanges).
[[nodiscard]] ErrorOutcome ScorePairsUnlessStopped(PairStore& store, ScoreMethod method,
                                                   int minGenotypes, ProgressSink* progress,
                                                   int threads = 0, PairSums* sums = nullptr);
// ScorePairs with the Classic score: the larger of the two standardised
// distances from the class centre.
void ScoreClassic(PairStore& store, int minGenotypes, int threads = 0);
// ScorePairs with the squared Mahalanobis distance from the class centre.
void ScoreMahalanobis(PairStore& store, int minGenotypes, int threads = 0);

// Sets every pair's score, leaving the records where they are; returns the
// class sums it scored against, whose axis ranges are those
// ComputeAxisRanges would find (for SetAxisRanges, without another pass).
PairSums AssignScores(PairStore& store, ScoreMethod method, int minGenotypes, int threads = 0);

// Sets store's meanMin, meanMax, sdMin, sdMax over every stored pair
// (0 to 1 on both axes when the store is empty).
void ComputeAxisRanges(PairStore& store);
// Sets them to the ranges sums counted (0 to 1 when they counted no pair).
void SetAxisRanges(PairStore& store, const PairSums& sums);

}  // namespace pelmark

#endif  // PELMARK_ANALYSIS_PAIRSCORING_H_
