#include "analysis/PairScoring.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "analysis/PairStore.h"
#include "tests/analysis/AnalysisTestSupport.h"

namespace {

class Scoring : public PairStoreTest {
 protected:
  // Stores a pair at (mean, sd) of class code cls and returns its record,
  // which keeps its address while the store sorts its pointers.
  const PairSummary* Add(double mean, double sd, int cls = SibPair, int markers = 10) {
    PairSummary pair;
    pair.relationship = cls;
    pair.markers = markers;
    pair.ibsMean = mean;
    pair.ibsStdDev = sd;
    return pairStore.AddPair(pair);
  }

  // The four pairs of one class: meanM 1.2, meanS 0.6, varM 0.08/3,
  // varS 0.02, cov 0.02.
  void AddFourPairs() {
    a = Add(1.0, 0.5);
    b = Add(1.2, 0.5);
    c = Add(1.4, 0.8);
    d = Add(1.2, 0.6);
  }

  std::vector<std::pair<double, double>> Order() const {
    std::vector<std::pair<double, double>> points;
    for (int i = 0; i < pairStore.pairCount; i++) {
      points.emplace_back(pairStore.pairs[i]->ibsMean, pairStore.pairs[i]->ibsStdDev);
    }
    return points;
  }

  const PairSummary *a = nullptr, *b = nullptr, *c = nullptr, *d = nullptr;
};

// Classic: sdM = sqrt(0.08/3) = 0.16330, sdS = sqrt(0.02) = 0.14142. One
// class only, so the pooled values equal the class values and stay.
// (1.0, 0.5): zM = 0.2/0.16330 = 1.2247, zS = 0.1/0.14142 = 0.7071.
// (1.2, 0.5): zM = 0, zS = 0.7071.  (1.4, 0.8): zM 1.2247, zS 1.4142.
TEST_F(Scoring, ClassicOnFourPairs) {
  AddFourPairs();
  ScorePairs(false, 0);
  EXPECT_NEAR(a->outlierScore, std::sqrt(1.5), 1e-9);
  EXPECT_NEAR(b->outlierScore, std::sqrt(0.5), 1e-9);
  EXPECT_NEAR(c->outlierScore, std::sqrt(2.0), 1e-9);
  EXPECT_NEAR(d->outlierScore, 0, 1e-9);
  const std::vector<std::pair<double, double>> expected = {
      {1.2, 0.6}, {1.2, 0.5}, {1.0, 0.5}, {1.4, 0.8}};
  EXPECT_EQ(Order(), expected);
}

// Mahalanobis: det = (0.08/3)(0.02) - 0.02^2 = 0.0004/3. For (1.0, 0.5):
// dM = -0.2, dS = -0.1: (0.04*0.02 - 2*0.02*0.02 + 0.01*0.08/3) * 3/0.0004
// = 2; likewise 2 for (1.2, 0.5) and (1.4, 0.8), 0 at the centre.
TEST_F(Scoring, MahalanobisOnFourPairs) {
  AddFourPairs();
  ScorePairs(true, 0);
  EXPECT_NEAR(a->outlierScore, 2, 1e-9);
  EXPECT_NEAR(b->outlierScore, 2, 1e-9);
  EXPECT_NEAR(c->outlierScore, 2, 1e-9);
  EXPECT_NEAR(d->outlierScore, 0, 1e-9);
  EXPECT_EQ(pairStore.pairs[0], d);
}

TEST_F(Scoring, SwitchingMethodsBackReproducesTheClassicOrder) {
  AddFourPairs();
  Add(0.8, 0.9, Unrelated);
  Add(0.7, 0.7, Unrelated);
  Add(0.3, 0.6, Unrelated);
  ScorePairs(false, 0);
  const std::vector<std::pair<double, double>> classic = Order();
  ScorePairs(true, 0);
  ScorePairs(false, 0);
  EXPECT_EQ(Order(), classic);
}

// The class means and spreads come from each class alone: a far-off pair of
// another class does not move the scores of the four.
TEST_F(Scoring, ClassesAreScoredAgainstTheirOwnCentre) {
  AddFourPairs();
  Add(0.2, 0.3, Unrelated);
  Add(0.4, 0.3, Unrelated);
  ScorePairs(true, 0);
  EXPECT_NEAR(a->outlierScore, 2, 1e-9);
  EXPECT_NEAR(d->outlierScore, 0, 1e-9);
}

// Equal scores order by mean, then by standard deviation.
TEST_F(Scoring, TiesOrderByMeanThenDeviation) {
  Add(1.5, 0.3, SibPair, 5);
  Add(0.5, 0.9, Unrelated, 5);
  Add(1.5, 0.1, ParentOffspring, 5);
  Add(0.5, 0.2, OtherRelative, 5);
  ScorePairs(false, 5);  // nobody has more than 5 markers: every score is 0
  for (int i = 0; i < pairStore.pairCount; i++) EXPECT_EQ(pairStore.pairs[i]->outlierScore, 0);
  const std::vector<std::pair<double, double>> expected = {
      {0.5, 0.2}, {0.5, 0.9}, {1.5, 0.1}, {1.5, 0.3}};
  EXPECT_EQ(Order(), expected);
  ScorePairs(true, 5);
  EXPECT_EQ(Order(), expected);
}

// A pair with exactly minGenotypes markers is left out of its class and
// scores 0; with one marker more it counts.
TEST_F(Scoring, MinGenotypesMustBeExceeded) {
  AddFourPairs();  // 10 markers each
  const PairSummary* far = Add(0.2, 1.4, SibPair, 5);

  ScorePairs(false, 5);
  EXPECT_EQ(far->outlierScore, 0);
  EXPECT_NEAR(a->outlierScore, std::sqrt(1.5), 1e-9) << "the far pair stays out of the class";

  ScorePairs(false, 4);
  EXPECT_GT(far->outlierScore, 0);
  EXPECT_LT(a->outlierScore, 1.2) << "the far pair widens the class";

  ScorePairs(true, 10);
  for (int i = 0; i < pairStore.pairCount; i++) EXPECT_EQ(pairStore.pairs[i]->outlierScore, 0);
}

// One pair in its class: centre (0, 0), spread 1 (Classic) or unit
// variances without covariance (Mahalanobis).
TEST_F(Scoring, SinglePairClass) {
  const PairSummary* only = Add(1.5, 0.4, HalfSibPair);
  ScorePairs(false, 0);
  EXPECT_DOUBLE_EQ(only->outlierScore, 1.5);
  ScorePairs(true, 0);
  EXPECT_DOUBLE_EQ(only->outlierScore, 1.5 * 1.5 + 0.4 * 0.4);
}

// The Classic floor is on the variance (1e-7), not on the deviation: two
// pairs 2d apart in mean have varM = 2d^2 and score d/sqrt(2d^2) = 0.7071
// while 2d^2 > 1e-7, but d/1 once it falls below.
TEST_F(Scoring, ClassicVarianceThreshold) {
  const double wide = 3.2e-4;  // varM = 2.048e-7
  const PairSummary* p = Add(1.0 - wide, 0.5, SibPair);
  Add(1.0 + wide, 0.5, SibPair);
  ScorePairs(false, 0);
  EXPECT_NEAR(p->outlierScore, std::sqrt(0.5), 1e-6);

  pairStore.ClearPairs();
  const double narrow = 1.5e-4;  // varM = 4.5e-8, deviation 2.1e-4 > 1e-7
  p = Add(1.0 - narrow, 0.5, SibPair);
  Add(1.0 + narrow, 0.5, SibPair);
  ScorePairs(false, 0);
  EXPECT_NEAR(p->outlierScore, narrow, 1e-9);
}

// Pairs on a line have a singular covariance: cov becomes 0 and the
// determinant 1. (1.0, 0.2), (1.2, 0.4), (1.4, 0.6): varM = varS = cov =
// 0.04, so (1.0, 0.2) scores 0.04*0.04 + 0.04*0.04 = 0.0032.
TEST_F(Scoring, MahalanobisDegenerateClass) {
  const PairSummary* p = Add(1.0, 0.2, ParentOffspring);
  Add(1.2, 0.4, ParentOffspring);
  Add(1.4, 0.6, ParentOffspring);
  ScorePairs(true, 0);
  EXPECT_NEAR(p->outlierScore, 0.0032, 1e-9);
}

// Half the pooled spread floors a class's spread. Sib class: the four pairs,
// sdM 0.163299, sdS 0.141421. Parent class: (1.0, 0.5) and (1.001, 0.5),
// varM 5e-7 so sdM 7.0711e-4, varS 0 so sdS 1. Pooled over W = 6:
// A = (4*0.163299 + 2*7.0711e-4)/6 = 0.109102,
// B = (4*0.141421 + 2*1)/6 = 0.427614.
// Floors: parent sdM -> A/2 = 0.054551; sib sdS -> B/2 = 0.213807.
// Parent pairs: 0.0005/0.054551 = 0.0091657 (0.7071 unbounded).
// Sib (1.2, 0.5): 0.1/0.213807 = 0.467711 (0.7071 unbounded).
TEST_F(Scoring, ClassicFloorsSpreadAtHalfThePooledValue) {
  AddFourPairs();
  const PairSummary* p1 = Add(1.0, 0.5, ParentOffspring);
  const PairSummary* p2 = Add(1.001, 0.5, ParentOffspring);
  ScorePairs(false, 0);
  EXPECT_NEAR(p1->outlierScore, 0.0091657, 1e-6);
  EXPECT_NEAR(p2->outlierScore, 0.0091657, 1e-6);
  EXPECT_NEAR(b->outlierScore, 0.467711, 1e-6);
  EXPECT_NEAR(a->outlierScore, std::sqrt(1.5), 1e-9) << "sdM of the sibs is above A/2";
  // The parent pairs fit their class well and no longer outrank the sibs.
  EXPECT_EQ(pairStore.pairs[0], d);
  EXPECT_TRUE((pairStore.pairs[1] == p1 && pairStore.pairs[2] == p2) ||
              (pairStore.pairs[1] == p2 && pairStore.pairs[2] == p1));
  EXPECT_EQ(pairStore.pairs[3], b);
}

TEST_F(Scoring, EmptyStoreScoresWithoutHarm) {
  ScorePairs(false, 0);
  ScorePairs(true, 0);
  EXPECT_EQ(pairStore.pairCount, 0);
}

TEST(ComparePairsByScore, ScoreThenMeanThenDeviation) {
  struct {
    PairSummary left, right;
    int sign;
  } cases[] = {
      {{nullptr, nullptr, 0, 1, 1.0, 0.5, 2.0}, {nullptr, nullptr, 0, 1, 0.5, 0.9, 1.0}, 1},
      {{nullptr, nullptr, 0, 1, 1.0, 0.5, 1.0}, {nullptr, nullptr, 0, 1, 1.5, 0.1, 1.0}, -1},
      {{nullptr, nullptr, 0, 1, 1.0, 0.6, 1.0}, {nullptr, nullptr, 0, 1, 1.0, 0.5, 1.0}, 1},
      {{nullptr, nullptr, 3, 7, 1.0, 0.5, 1.0}, {nullptr, nullptr, 0, 1, 1.0, 0.5, 1.0}, 0},
  };
  for (const auto& c : cases) {
    const PairSummary* left = &c.left;
    const PairSummary* right = &c.right;
    EXPECT_EQ(ComparePairsByScore(&left, &right), c.sign);
    EXPECT_EQ(ComparePairsByScore(&right, &left), -c.sign);
  }
}

using AxisRanges = Scoring;

TEST_F(AxisRanges, EmptyStoreGivesUnitRanges) {
  pairStore.meanMin = pairStore.sdMin = 7;
  ComputeAxisRanges();
  EXPECT_EQ(pairStore.meanMin, 0);
  EXPECT_EQ(pairStore.meanMax, 1);
  EXPECT_EQ(pairStore.sdMin, 0);
  EXPECT_EQ(pairStore.sdMax, 1);
}

TEST_F(AxisRanges, OnePairGivesPointRanges) {
  Add(1.5, 0.4);
  ComputeAxisRanges();
  EXPECT_EQ(pairStore.meanMin, 1.5);
  EXPECT_EQ(pairStore.meanMax, 1.5);
  EXPECT_EQ(pairStore.sdMin, 0.4);
  EXPECT_EQ(pairStore.sdMax, 0.4);
}

TEST_F(AxisRanges, CoverEveryPairWhateverItsMarkers) {
  Add(1.1, 0.5, SibPair, 100);
  Add(0.3, 0.9, Unrelated, 1);
  Add(1.9, 0.2, OtherRelative, 1);
  Add(1.0, 0.0, ParentOffspring, 100);
  Add(1.2, 0.6, HalfSibPair, 100);
  ScorePairs(false, 50);
  ComputeAxisRanges();
  EXPECT_EQ(pairStore.meanMin, 0.3);
  EXPECT_EQ(pairStore.meanMax, 1.9);
  EXPECT_EQ(pairStore.sdMin, 0.0);
  EXPECT_EQ(pairStore.sdMax, 0.9);
}

}  // namespace
