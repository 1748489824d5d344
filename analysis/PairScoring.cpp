#include "analysis/PairScoring.h"

#include <algorithm>
#include <cmath>

#include "analysis/PairOrder.h"
#include "analysis/ParallelWork.h"
#include "lib/Check.h"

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

bool IsIncluded(const PairRecord& record, int minGenotypes) {
  return static_cast<int64_t>(record.markers) > minGenotypes;
}

int ClassOf(const PairRecord& record) {
  PELMARK_CHECK(record.relationship < RelationshipClassCount);
  return record.relationship;
}

// Sums the included pairs of every class, in analysis order, and turns the
// sums into means, sample variances and the sample covariance. A class of
// at most one pair gets means 0, variances 1 and covariance 0.
void ComputeClassMoments(const PairStore& store, int minGenotypes,
                         ClassMoments moments[RelationshipClassCount]) {
  for (const PairRecord& record : store.records) {
    if (!IsIncluded(record, minGenotypes)) continue;
    const double mean = IbsMean(record);
    const double sd = IbsStdDev(record);
    ClassMoments& c = moments[ClassOf(record)];
    c.sumMean += mean;
    c.sumMeanSquared += mean * mean;
    c.sumSd += sd;
    c.sumSdSquared += sd * sd;
    c.sumCross += mean * sd;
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

// Gives every included pair score(mean, sd, its class) and every other
// pair 0. Each pair's score depends on that pair alone, so the threads
// share the work in fixed chunks.
template <typename ScoreFunction>
void ScoreIncludedPairs(PairStore& store, int minGenotypes, int threads, ScoreFunction score) {
  const int64_t count = store.Count();
  const int64_t chunk = 1 << 16;
  RunTasks(ThreadCount(threads), (count + chunk - 1) / chunk, [&](int64_t task) {
    const int64_t end = std::min(count, (task + 1) * chunk);
    for (int64_t i = task * chunk; i < end; i++) {
      PairRecord& record = store.records[i];
      record.score = IsIncluded(record, minGenotypes)
                         ? score(IbsMean(record), IbsStdDev(record), ClassOf(record))
                         : 0;
    }
  });
}

void AssignClassic(PairStore& store, int minGenotypes, int threads) {
  ClassMoments moments[RelationshipClassCount];
  ComputeClassMoments(store, minGenotypes, moments);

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

  ScoreIncludedPairs(store, minGenotypes, threads, [&](double mean, double sd, int k) {
    double zM = std::fabs(mean - moments[k].meanM) / sdM[k];
    double zS = std::fabs(sd - moments[k].meanS) / sdS[k];
    return zM > zS ? zM : zS;
  });
}

void AssignMahalanobis(PairStore& store, int minGenotypes, int threads) {
  ClassMoments moments[RelationshipClassCount];
  ComputeClassMoments(store, minGenotypes, moments);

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

  ScoreIncludedPairs(store, minGenotypes, threads, [&](double mean, double sd, int k) {
    const ClassMoments& c = moments[k];
    double dM = mean - c.meanM;
    double dS = sd - c.meanS;
    return std::fabs((dM * dM * c.varS - 2 * dM * dS * c.cov + dS * dS * c.varM) * inverseDet[k]);
  });
}

}  // namespace

void AssignScores(PairStore& store, bool useMahalanobis, int minGenotypes, int threads) {
  RestoreAnalysisOrder(store, threads);
  if (useMahalanobis) {
    AssignMahalanobis(store, minGenotypes, threads);
  } else {
    AssignClassic(store, minGenotypes, threads);
  }
}

void ScorePairs(PairStore& store, bool useMahalanobis, int minGenotypes, int threads) {
  AssignScores(store, useMahalanobis, minGenotypes, threads);
  OrderPairsByScore(store, threads);
}

void ScoreClassic(PairStore& store, int minGenotypes, int threads) {
  ScorePairs(store, false, minGenotypes, threads);
}

void ScoreMahalanobis(PairStore& store, int minGenotypes, int threads) {
  ScorePairs(store, true, minGenotypes, threads);
}

void ComputeAxisRanges(PairStore& store) {
  if (store.Count() == 0) {
    store.meanMin = 0;
    store.meanMax = 1;
    store.sdMin = 0;
    store.sdMax = 1;
    return;
  }
  store.meanMin = store.meanMax = store.MeanOf(0);
  store.sdMin = store.sdMax = store.StdDevOf(0);
  for (int i = 1; i < store.Count(); i++) {
    const double mean = store.MeanOf(i);
    const double sd = store.StdDevOf(i);
    store.meanMin = std::min(store.meanMin, mean);
    store.meanMax = std::max(store.meanMax, mean);
    store.sdMin = std::min(store.sdMin, sd);
    store.sdMax = std::max(store.sdMax, sd);
  }
}
