// Outlier scores of both methods worked out by hand, the scored order and
// the chart's axis ranges. The store holds IBS counts, so every point below
// is given with a marker count whose counts hit it exactly.
#include "analysis/PairScoring.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analysis/PairStore.h"
#include "tests/support/TestPairs.h"

using namespace pelmark;
using enum pelmark::RelationshipClass;

namespace {

class Scoring : public testing::Test {
 protected:
  // The four pairs of one class: meanM 1.25, meanS 0.6, varM 0.125/3,
  // varS 0.02, cov 0.025.
  void AddFourPairs() {
    a = pairs.AddExact(1.0, 0.5, SibPair, 9);
    b = pairs.AddExact(1.25, 0.5, SibPair, 36);
    c = pairs.AddExact(1.5, 0.8, SibPair, 176);
    d = pairs.AddExact(1.25, 0.6, SibPair, 176);
  }

  // The score of the pair with this analysis index.
  double ScoreOf(uint32_t index) const {
    for (const PairRecord& record : store.records) {
      if (record.analysisIndex == index) return record.score;
    }
    ADD_FAILURE() << "pair " << index << " is not in the store";
    return -1;
  }

  // The analysis indexes in scored order.
  std::vector<uint32_t> Order() const {
    std::vector<uint32_t> indexes;
    for (const PairRecord& record : store.records) indexes.push_back(record.analysisIndex);
    return indexes;
  }

  TestPairs pairs;
  PairStore& store = pairs.store;
  uint32_t a = 0, b = 0, c = 0, d = 0;
};

// Classic: sdM = sqrt(0.125/3) = 0.20412, sdS = sqrt(0.02) = 0.14142. One
// class only, so the pooled values equal the class values and stay.
// (1.0, 0.5): zM = 0.25/0.20412 = 1.2247, zS = 0.1/0.14142 = 0.7071.
// (1.25, 0.5): zM = 0, zS = 0.7071.  (1.5, 0.8): zM 1.2247, zS 1.4142.
TEST_F(Scoring, ClassicOnFourPairs) {
  AddFourPairs();
  ScorePairs(store, ScoreMethod::Classic, 0);
  EXPECT_NEAR(ScoreOf(a), std::sqrt(1.5), 1e-9);
  EXPECT_NEAR(ScoreOf(b), std::sqrt(0.5), 1e-9);
  EXPECT_NEAR(ScoreOf(c), std::sqrt(2.0), 1e-9);
  EXPECT_NEAR(ScoreOf(d), 0, 1e-9);
  EXPECT_EQ(Order(), (std::vector<uint32_t>{d, b, a, c}));
}

// Mahalanobis: det = (0.125/3)(0.02) - 0.025^2 = 0.000625/3. For (1.0, 0.5):
// dM = -0.25, dS = -0.1: (0.0625*0.02 - 2*0.025*0.025 + 0.01*0.125/3) * 3 /
// 0.000625 = 2; likewise 2 for (1.25, 0.5) and (1.5, 0.8), 0 at the centre.
TEST_F(Scoring, MahalanobisOnFourPairs) {
  AddFourPairs();
  ScorePairs(store, ScoreMethod::Mahalanobis, 0);
  EXPECT_NEAR(ScoreOf(a), 2, 1e-9);
  EXPECT_NEAR(ScoreOf(b), 2, 1e-9);
  EXPECT_NEAR(ScoreOf(c), 2, 1e-9);
  EXPECT_NEAR(ScoreOf(d), 0, 1e-9);
  EXPECT_EQ(store.records[0].analysisIndex, d);
}

TEST_F(Scoring, SwitchingMethodsBackReproducesTheClassicOrder) {
  AddFourPairs();
  pairs.Add(0.8, 0.9, Unrelated);
  pairs.Add(0.7, 0.7, Unrelated);
  pairs.Add(0.3, 0.6, Unrelated);
  ScorePairs(store, ScoreMethod::Classic, 0);
  const std::vector<uint32_t> classic = Order();
  ScorePairs(store, ScoreMethod::Mahalanobis, 0);
  ScorePairs(store, ScoreMethod::Classic, 0);
  EXPECT_EQ(Order(), classic);
}

// The class means and spreads come from each class alone: far-off pairs of
// another class do not move the scores of the four.
TEST_F(Scoring, ClassesAreScoredAgainstTheirOwnCentre) {
  AddFourPairs();
  pairs.Add(0.2, 0.4, Unrelated);
  pairs.Add(0.4, 0.5, Unrelated);
  ScorePairs(store, ScoreMethod::Mahalanobis, 0);
  EXPECT_NEAR(ScoreOf(a), 2, 1e-9);
  EXPECT_NEAR(ScoreOf(d), 0, 1e-9);
}

// Equal scores order by mean, then by standard deviation, not by the order
// the pairs were stored in. Four markers each: 1 1 2 2 and 0 0 1 1 have
// deviation sqrt(1/3), 0 2 2 2 and 0 0 0 2 deviation 1.
TEST_F(Scoring, TiesOrderByMeanThenDeviation) {
  const uint32_t highWide = pairs.AddExact(1.5, 1.0, SibPair, 4);
  const uint32_t lowWide = pairs.AddExact(0.5, 1.0, Unrelated, 4);
  const uint32_t highNarrow = pairs.AddExact(1.5, std::sqrt(1.0 / 3), ParentOffspring, 4);
  const uint32_t lowNarrow = pairs.AddExact(0.5, std::sqrt(1.0 / 3), OtherRelative, 4);
  ScorePairs(store, ScoreMethod::Classic, 4);  // nobody has more than 4 markers: every score is 0
  for (const PairRecord& record : store.records) EXPECT_EQ(record.score, 0);
  const std::vector<uint32_t> expected = {lowNarrow, lowWide, highNarrow, highWide};
  EXPECT_EQ(Order(), expected);
  ScorePairs(store, ScoreMethod::Mahalanobis, 4);
  EXPECT_EQ(Order(), expected);
}

// A pair with exactly minGenotypes markers is left out of its class and
// scores 0; with one marker more it counts. The far pair's five markers are
// 0 0 0 0 2.
TEST_F(Scoring, MinGenotypesMustBeExceeded) {
  AddFourPairs();  // 9 to 176 markers
  const uint32_t far = pairs.AddExact(0.4, std::sqrt(0.8), SibPair, 5);

  ScorePairs(store, ScoreMethod::Classic, 5);
  EXPECT_EQ(ScoreOf(far), 0);
  EXPECT_NEAR(ScoreOf(a), std::sqrt(1.5), 1e-9) << "the far pair stays out of the class";

  ScorePairs(store, ScoreMethod::Classic, 4);
  EXPECT_GT(ScoreOf(far), 0);
  EXPECT_LT(ScoreOf(a), 1.2) << "the far pair widens the class";

  ScorePairs(store, ScoreMethod::Mahalanobis, 176);
  for (const PairRecord& record : store.records) EXPECT_EQ(record.score, 0);
}

// One pair in its class: centre (0, 0), spread 1 (Classic) or unit
// variances without covariance (Mahalanobis).
TEST_F(Scoring, SinglePairClass) {
  const uint32_t only = pairs.AddExact(1.5, 0.6, HalfSibPair, 76);
  ScorePairs(store, ScoreMethod::Classic, 0);
  EXPECT_DOUBLE_EQ(ScoreOf(only), 1.5);
  ScorePairs(store, ScoreMethod::Mahalanobis, 0);
  EXPECT_DOUBLE_EQ(ScoreOf(only), 1.5 * 1.5 + 0.6 * 0.6);
}

// The Classic floor is on the variance (1e-7), not on the deviation: two
// pairs 2d apart in mean have varM = 2d^2 and score d/sqrt(2d^2) = 0.7071
// while 2d^2 > 1e-7, but d/1 once it falls below. The markers make the
// means exact; the deviations only come close to 0.5, too close to count.
TEST(ScoringThreshold, ClassicVarianceThreshold) {
  const struct {
    double halfDistance;
    int markers;
    double score, tolerance;
  } cases[] = {
      {3.2e-4, 3125, std::sqrt(0.5), 1e-6},  // varM = 2.048e-7
      {1.5e-4, 20000, 1.5e-4, 1e-9},         // varM = 4.5e-8, deviation 2.1e-4 > 1e-7
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.halfDistance);
    TestPairs pairs;
    const uint32_t p = pairs.Add(1.0 - c.halfDistance, 0.5, SibPair, c.markers);
    pairs.Add(1.0 + c.halfDistance, 0.5, SibPair, c.markers);
    ASSERT_EQ(pairs.store.MeanOf(p), 1.0 - c.halfDistance);
    ScorePairs(pairs.store, ScoreMethod::Classic, 0);
    for (const PairRecord& record : pairs.store.records) {
      if (record.analysisIndex == p) {
        EXPECT_NEAR(record.score, c.score, c.tolerance);
      }
    }
  }
}

// Pairs on a line have a singular covariance: cov becomes 0 and the
// determinant 1. (0.8, 0.5), (1.0, 0.75), (1.2, 1.0): varM = 0.04,
// varS = 0.0625, cov = 0.05, so (0.8, 0.5) scores 0.04*0.0625 +
// 0.0625*0.04 = 0.005.
TEST_F(Scoring, MahalanobisDegenerateClass) {
  const uint32_t p = pairs.AddExact(0.8, 0.5, ParentOffspring, 25);
  pairs.AddExact(1.0, 0.75, ParentOffspring, 33);
  pairs.AddExact(1.2, 1.0, ParentOffspring, 25);
  ScorePairs(store, ScoreMethod::Mahalanobis, 0);
  EXPECT_NEAR(ScoreOf(p), 0.005, 1e-9);
}

// Half the pooled spread floors a class's spread. Sib class: the four pairs,
// sdM 0.204124, sdS 0.141421. Parent class: (1.0, 0.5) and (1.00125, 0.4998)
// (the nearest 8000 markers come), varM 7.8125e-7 so sdM 8.8388e-4, varS
// below 1e-7 so sdS 1. Pooled over W = 6:
// A = (4*0.204124 + 2*8.8388e-4)/6 = 0.136377,
// B = (4*0.141421 + 2*1)/6 = 0.427614.
// Floors: parent sdM -> A/2 = 0.068189; sib sdS -> B/2 = 0.213807.
// Parent pairs: 0.000625/0.068189 = 0.0091657 (0.7071 unbounded).
// Sib (1.25, 0.5): 0.1/0.213807 = 0.467711 (0.7071 unbounded).
TEST_F(Scoring, ClassicFloorsSpreadAtHalfThePooledValue) {
  AddFourPairs();
  const uint32_t p1 = pairs.AddExact(1.0, 0.5, ParentOffspring, 9);
  const uint32_t p2 = pairs.Add(1.00125, 0.5, ParentOffspring, 8000);
  ASSERT_EQ(store.MeanOf(p2), 1.00125);
  ScorePairs(store, ScoreMethod::Classic, 0);
  EXPECT_NEAR(ScoreOf(p1), 0.0091657, 1e-6);
  EXPECT_NEAR(ScoreOf(p2), 0.0091657, 1e-6);
  EXPECT_NEAR(ScoreOf(b), 0.467711, 1e-6);
  EXPECT_NEAR(ScoreOf(a), std::sqrt(1.5), 1e-9) << "sdM of the sibs is above A/2";
  // The parent pairs fit their class well and no longer outrank the sibs.
  const std::vector<uint32_t> order = Order();
  EXPECT_EQ(order[0], d);
  EXPECT_TRUE((order[1] == p1 && order[2] == p2) || (order[1] == p2 && order[2] == p1));
  EXPECT_EQ(order[3], b);
}

TEST_F(Scoring, EmptyStoreScoresWithoutHarm) {
  ScorePairs(store, ScoreMethod::Classic, 0);
  ScorePairs(store, ScoreMethod::Mahalanobis, 0);
  EXPECT_EQ(store.Count(), 0);
}

// Scoring replaces the scores and order of an earlier scoring, whatever
// order the records were left in.
TEST_F(Scoring, RescoringStartsFromTheRecords) {
  AddFourPairs();
  ScorePairs(store, ScoreMethod::Classic, 0);
  const std::vector<PairRecord> first = store.records;
  store.records = {first[3], first[1], first[0], first[2]};
  store.records[0].score = 99;
  ScorePairs(store, ScoreMethod::Classic, 0);
  ASSERT_EQ(store.records.size(), first.size());
  for (size_t i = 0; i < first.size(); i++) {
    EXPECT_EQ(store.records[i].analysisIndex, first[i].analysisIndex);
    EXPECT_EQ(store.records[i].score, first[i].score);
  }
}

using AxisRanges = Scoring;

TEST_F(AxisRanges, EmptyStoreGivesUnitRanges) {
  for (bool byScoring : {false, true}) {
    SCOPED_TRACE(byScoring ? "from the sums of AssignScores" : "set by ComputeAxisRanges");
    store.meanMin = store.sdMin = 7;
    if (byScoring) {
      SetAxisRanges(store, AssignScores(store, ScoreMethod::Classic, 0));
    } else {
      ComputeAxisRanges(store);
    }
    EXPECT_EQ(store.meanMin, 0);
    EXPECT_EQ(store.meanMax, 1);
    EXPECT_EQ(store.sdMin, 0);
    EXPECT_EQ(store.sdMax, 1);
  }
}

TEST_F(AxisRanges, OnePairGivesPointRanges) {
  pairs.AddExact(1.5, 0.6, SibPair, 76);
  ComputeAxisRanges(store);
  EXPECT_EQ(store.meanMin, 1.5);
  EXPECT_EQ(store.meanMax, 1.5);
  EXPECT_EQ(store.sdMin, store.StdDevOf(0));
  EXPECT_EQ(store.sdMax, store.StdDevOf(0));
  EXPECT_DOUBLE_EQ(store.sdMin, 0.6);
}

// The unrelated pair's ten markers are 0 x 8, 1, 2; the other relatives'
// 1, 2 x 9. Both have too few markers to be scored.
TEST_F(AxisRanges, CoverEveryPairWhateverItsMarkers) {
  pairs.Add(1.1, 0.5, SibPair, 100);
  const uint32_t few = pairs.AddExact(0.3, std::sqrt(41.0 / 90), Unrelated, 10);
  pairs.AddExact(1.9, std::sqrt(0.1), OtherRelative, 10);
  pairs.AddExact(1.0, 0.0, ParentOffspring, 100);
  pairs.Add(1.2, 0.6, HalfSibPair, 100);
  // From the sums scoring returns, then worked out again from the records.
  SetAxisRanges(store, AssignScores(store, ScoreMethod::Classic, 50));
  for (bool byScoring : {true, false}) {
    SCOPED_TRACE(byScoring ? "from the sums of AssignScores" : "set by ComputeAxisRanges");
    if (!byScoring) {
      store.meanMin = store.meanMax = store.sdMin = store.sdMax = 7;
      ComputeAxisRanges(store);
    }
    EXPECT_EQ(store.meanMin, 0.3);
    EXPECT_EQ(store.meanMax, 1.9);
    EXPECT_EQ(store.sdMin, 0.0);
    for (const PairRecord& record : store.records) {
      if (record.analysisIndex == few) {
        EXPECT_EQ(store.sdMax, IbsStdDev(record));
      }
    }
    EXPECT_DOUBLE_EQ(store.sdMax, std::sqrt(41.0 / 90));
  }
}

}  // namespace
