// Outlier scoring and ordering of the stored pairs, and the chart's axis
// ranges. A pair is included when its markers are strictly more than
// minGenotypes; excluded pairs score 0. After scoring, pairStore.pairs is
// ascending by (outlierScore, ibsMean, ibsStdDev): most outlying last.
#ifndef PELMARK_ANALYSIS_PAIRSCORING_H_
#define PELMARK_ANALYSIS_PAIRSCORING_H_

// ScoreMahalanobis when useMahalanobis, otherwise ScoreClassic.
void ScorePairs(bool useMahalanobis, int minGenotypes);
// Larger of the two standardised distances from the class centre.
void ScoreClassic(int minGenotypes);
// Squared Mahalanobis distance from the class centre.
void ScoreMahalanobis(int minGenotypes);

// CompareFunction on two PairSummary* slots.
int ComparePairsByScore(const void* left, const void* right);

// Sets pairStore's meanMin, meanMax, sdMin, sdMax over every stored pair
// (0 to 1 on both axes when the store is empty).
void ComputeAxisRanges();

#endif  // PELMARK_ANALYSIS_PAIRSCORING_H_
