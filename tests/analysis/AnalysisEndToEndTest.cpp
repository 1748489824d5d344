// From a pedigree file to scored, ordered pairs, checked against values
// worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "analysis/PairAnalysis.h"
#include "analysis/PairScoring.h"
#include "analysis/PairStore.h"
#include "analysis/PedigreeProbe.h"
#include "tests/analysis/AnalysisTestSupport.h"

using namespace pelmark;
using enum pelmark::RelationshipClass;

namespace {

// family_of_four.ped: one leading column to skip, four markers, one
// trailing column. Family 1: founders 1 and 2, children 3 and 4; family 2
// holds one person, so within-family mode gives the six pairs of family 1.
//
//   person  marker 1  marker 2  marker 3  marker 4
//   1       2/3       1/3       1/3       1/3
//   2       2/3       2/3       1/3       1/2
//   3       1/3       3/3       3/3       1/2
//   4       2/3       2/2       2/2       1/3
//
// IBS counts, mean and sample SD per pair:
//   1-2  2 1 2 1  mean 1.5   var (4 x 0.25)/3 = 1/3    sd 0.577350  Unrelated
//   1-3  1 1 1 1  mean 1     var 0                     sd 0         Parent
//   1-4  2 0 0 2  mean 1     var 4/3                   sd 1.154701  Parent
//   2-3  1 1 1 2  mean 1.25  var (3 x 0.0625 + 0.5625)/3 = 0.25, sd 0.5  Parent
//   2-4  2 1 0 1  mean 1     var 2/3                   sd 0.816497  Parent
//   3-4  1 0 0 1  mean 0.5   var 1/3                   sd 0.577350  Sib
//
// Classic score, minimum 0 markers:
//   Parent class (4 pairs): meanM = 4.25/4 = 1.0625,
//     varM = (3 x 0.0625^2 + 0.1875^2)/3 = 0.015625, sdM = 0.125;
//     meanS = (0 + 1.154701 + 0.5 + 0.816497)/4 = 0.617800,
//     varS = (0 + 4/3 + 1/4 + 2/3 - 4 x 0.617800^2)/3 = 0.241095, sdS = 0.491018.
//   Sib and Unrelated (1 pair each): centre (0, 0), sdM = sdS = 1.
//   Pooled: W = 6, A = (4 x 0.125 + 1 + 1)/6 = 0.416667,
//     B = (4 x 0.491018 + 2)/6 = 0.660679.
//   Floor at half the pooled value: Parent sdM 0.125 < A/2 = 0.208333, so
//     sdM = 0.208333; Parent sdS 0.491018 > B/2 = 0.330339 stays.
//   Scores, max(zM, zS):
//     1-3  zM 0.0625/0.208333 = 0.3   zS 0.617800/0.491018 = 1.258201  -> 1.258201
//     1-4  zM 0.3   zS (1.154701 - 0.617800)/0.491018 = 1.093445       -> 1.093445
//     2-3  zM 0.1875/0.208333 = 0.9   zS 0.117800/0.491018 = 0.239908 -> 0.9
//     2-4  zM 0.3   zS (0.816497 - 0.617800)/0.491018 = 0.404664       -> 0.404664
//     3-4  max(0.5, 0.577350)                                          -> 0.577350
//     1-2  max(1.5, 0.577350)                                          -> 1.5
//   (Unbounded, 2-3 would score 0.1875/0.125 = 1.5 and tie with 1-2.)
//   Order, lowest first: 2-4, 3-4, 2-3, 1-4, 1-3, 1-2.
// Axis ranges: mean 0.5 to 1.5, sd 0 to 1.154701.
class EndToEnd : public PairStoreTest {};

TEST_F(EndToEnd, FamilyOfFourScoredAndOrdered) {
  const std::string path = AnalysisFixture("family_of_four.ped");
  int dataColumns = 0;
  ASSERT_TRUE(ProbePedigreeFile(path.c_str(), &dataColumns));
  ASSERT_EQ(dataColumns, 10);
  const int markers = LoadedMarkerCount(dataColumns, 1, 1);
  ASSERT_EQ(markers, 4);

  Analyse(path.c_str(), 1, markers, false, store);
  ScorePairs(store, ScoreMethod::Classic, 0);
  ComputeAxisRanges(store);

  struct Expected {
    const char *first, *second;
    RelationshipClass relationship;
    double mean, sd, score;
  };
  const Expected order[] = {
      {"2", "4", ParentOffspring, 1.0, 0.816497, 0.404664},
      {"3", "4", SibPair, 0.5, 0.577350, 0.577350},
      {"2", "3", ParentOffspring, 1.25, 0.5, 0.9},
      {"1", "4", ParentOffspring, 1.0, 1.154701, 1.093445},
      {"1", "3", ParentOffspring, 1.0, 0.0, 1.258201},
      {"1", "2", Unrelated, 1.5, 0.577350, 1.5},
  };
  ASSERT_EQ(store.Count(), 6);
  for (int i = 0; i < 6; i++) {
    const PairSummary pair = store.Ranked(i);
    const Expected& e = order[i];
    SCOPED_TRACE(testing::Message() << "position " << i << ": " << e.first << "-" << e.second);
    EXPECT_EQ(pair.person1->familyId.Compare("1"), 0);
    EXPECT_EQ(pair.person1->personId.Compare(e.first), 0);
    EXPECT_EQ(pair.person2->personId.Compare(e.second), 0);
    EXPECT_EQ(pair.relationship, e.relationship);
    EXPECT_EQ(pair.markers, 4);
    EXPECT_NEAR(pair.ibsMean, e.mean, 1e-6);
    EXPECT_NEAR(pair.ibsStdDev, e.sd, 1e-6);
    EXPECT_NEAR(pair.outlierScore, e.score, 1e-6);
  }
  EXPECT_EQ(store.meanMin, 0.5);
  EXPECT_EQ(store.meanMax, 1.5);
  EXPECT_EQ(store.sdMin, 0);
  EXPECT_NEAR(store.sdMax, 1.154701, 1e-6);
}

}  // namespace
