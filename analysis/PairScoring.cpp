#include "analysis/PairScoring.h"

#include <cmath>

#include "analysis/PairStore.h"
#include "lib/Check.h"
#include "lib/Sort.h"

namespace {

// The centre and spread of one relationship class over its included pairs.
struct ClassMoments {
  int n = 0;
  double sumMean = 0, sumMeanSquared = 0;
  double sumSd = 0, sumSdSquared = 0;
  double sumCross = 0;
  double meanM = 0, meanS = 0;
  double varM = 1, varS = 1, cov = 0;
};

bool IsIncluded(const PairSummary& pair, int minGenotypes) { return pair.markers > minGenotypes; }

int ClassOf(const PairSummary& pair) {
  PELMARK_CHECK(pair.relationship >= 0 && pair.relationship < RelationshipClassCount);
  return pair.relationship;
}

// Sums the included pairs of every class and turns the sums into means,
// sample variances and the sample covariance. A class of at most one pair
// gets means 0, variances 1 and covariance 0.
void ComputeClassMoments(int minGenotypes, ClassMoments moments[RelationshipClassCount]) {
  for (int i = 0; i < pairStore.pairCount; i++) {
    const PairSummary& pair = *pairStore.pairs[i];
    if (!IsIncluded(pair, minGenotypes)) continue;
    ClassMoments& c = moments[ClassOf(pair)];
    c.sumMean += pair.ibsMean;
    c.sumMeanSquared += pair.ibsMean * pair.ibsMean;
    c.sumSd += pair.ibsStdDev;
    c.sumSdSquared += pair.ibsStdDev * pair.ibsStdDev;
    c.sumCross += pair.ibsMean * pair.ibsStdDev;
    c.n++;
  }
  for (int k = 0; k < RelationshipClassCount; k++) {
    ClassMoments& c = moments[k];
    if (c.n <= 1) {
      c.meanM = c.meanS = 0;
      c.varM = c.varS = 1;
      c.cov = 0;
      continue;
    }
    double n = c.n;
    c.meanM = c.sumMean / n;
    c.meanS = c.sumSd / n;
    c.varM = c.sumMeanSquared / (n - 1) - c.meanM * c.meanM * n / (n - 1);
    c.varS = c.sumSdSquared / (n - 1) - c.meanS * c.meanS * n / (n - 1);
    c.cov = c.sumCross / (n - 1) - c.meanM * c.meanS * n / (n - 1);
  }
}

void SortPairsByScore() {
  QuickSort(pairStore.pairs, static_cast<uint32_t>(pairStore.pairCount), sizeof(PairSummary*),
            ComparePairsByScore);
}

// Gives every included pair score(pair, its class) and every other pair
// 0, then orders the store by score.
template <typename ScoreFunction>
void ScoreIncludedPairs(int minGenotypes, ScoreFunction score) {
  for (int i = 0; i < pairStore.pairCount; i++) {
    PairSummary& pair = *pairStore.pairs[i];
    pair.outlierScore = IsIncluded(pair, minGenotypes) ? score(pair, ClassOf(pair)) : 0;
  }
  SortPairsByScore();
}

int CompareDoubles(double a, double b) {
  if (a > b) return 1;
  if (a < b) return -1;
  return 0;
}

}  // namespace

void ScorePairs(bool useMahalanobis, int minGenotypes) {
  if (useMahalanobis) {
    ScoreMahalanobis(minGenotypes);
  } else {
    ScoreClassic(minGenotypes);
  }
}

void ScoreClassic(int minGenotypes) {
  ClassMoments moments[RelationshipClassCount];
  ComputeClassMoments(minGenotypes, moments);

  double sdM[RelationshipClassCount];
  double sdS[RelationshipClassCount];
  for (int k = 0; k < RelationshipClassCount; k++) {
    const ClassMoments& c = moments[k];
    sdM[k] = (c.n > 1 && c.varM > 1e-7) ? std::sqrt(c.varM) : 1;
    sdS[k] = (c.n > 1 && c.varS > 1e-7) ? std::sqrt(c.varS) : 1;
  }

  double weight = 0, pooledM = 0, pooledS = 0;
  for (int k = 0; k < RelationshipClassCount; k++) {
    weight += moments[k].n;
    pooledM += moments[k].n * sdM[k];
    pooledS += moments[k].n * sdS[k];
  }
  if (weight != 0) {
    pooledM /= weight;
    pooledS /= weight;
    // Floor each class's spread at half the pooled spread: a class of a few
    // nearly identical pairs would otherwise divide by a tiny deviation and
    // flood the top of the order with pairs that fit their class well.
    for (int k = 0; k < RelationshipClassCount; k++) {
      if (sdM[k] < pooledM / 2) sdM[k] = pooledM / 2;
      if (sdS[k] < pooledS / 2) sdS[k] = pooledS / 2;
    }
  }

  ScoreIncludedPairs(minGenotypes, [&](const PairSummary& pair, int k) {
    double zM = std::fabs(pair.ibsMean - moments[k].meanM) / sdM[k];
    double zS = std::fabs(pair.ibsStdDev - moments[k].meanS) / sdS[k];
    return zM > zS ? zM : zS;
  });
}

void ScoreMahalanobis(int minGenotypes) {
  ClassMoments moments[RelationshipClassCount];
  ComputeClassMoments(minGenotypes, moments);

  double inverseDet[RelationshipClassCount];
  for (int k = 0; k < RelationshipClassCount; k++) {
    ClassMoments& c = moments[k];
    double det = c.varM * c.varS - c.cov * c.cov;
    if (std::fabs(det) > 1e-8) {
      inverseDet[k] = 1 / det;
    } else {
      // A degenerate class (points on a line): score the axes separately.
      c.cov = 0;
      inverseDet[k] = 1;
    }
  }

  ScoreIncludedPairs(minGenotypes, [&](const PairSummary& pair, int k) {
    const ClassMoments& c = moments[k];
    double dM = pair.ibsMean - c.meanM;
    double dS = pair.ibsStdDev - c.meanS;
    return std::fabs((dM * dM * c.varS - 2 * dM * dS * c.cov + dS * dS * c.varM) * inverseDet[k]);
  });
}

int ComparePairsByScore(const void* left, const void* right) {
  const PairSummary& a = **static_cast<PairSummary* const*>(left);
  const PairSummary& b = **static_cast<PairSummary* const*>(right);
  int result = CompareDoubles(a.outlierScore, b.outlierScore);
  if (result == 0) result = CompareDoubles(a.ibsMean, b.ibsMean);
  if (result == 0) result = CompareDoubles(a.ibsStdDev, b.ibsStdDev);
  return result;
}

void ComputeAxisRanges() {
  PairStore& store = pairStore;
  if (store.pairCount == 0) {
    store.meanMin = 0;
    store.meanMax = 1;
    store.sdMin = 0;
    store.sdMax = 1;
    return;
  }
  const PairSummary& last = *store.pairs[store.pairCount - 1];
  store.meanMin = store.meanMax = last.ibsMean;
  store.sdMin = store.sdMax = last.ibsStdDev;
  for (int i = store.pairCount - 2; i >= 0; i--) {
    const PairSummary& pair = *store.pairs[i];
    if (pair.ibsMean > store.meanMax) {
      store.meanMax = pair.ibsMean;
    } else if (pair.ibsMean < store.meanMin) {
      store.meanMin = pair.ibsMean;
    }
    if (pair.ibsStdDev > store.sdMax) {
      store.sdMax = pair.ibsStdDev;
    } else if (pair.ibsStdDev < store.sdMin) {
      store.sdMin = pair.ibsStdDev;
    }
  }
}
