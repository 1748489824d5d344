#include "analysis/PairStore.h"

#include <gtest/gtest.h>

#include "tests/analysis/AnalysisTestSupport.h"

namespace {

using Store = PairStoreTest;

PairSummary PairAt(double mean) {
  PairSummary pair;
  pair.markers = 1;
  pair.ibsMean = mean;
  return pair;
}

TEST_F(Store, ReserveKeepsPairsAndNullsTheRest) {
  pairStore.ReservePairs(2);
  const PairSummary* first = pairStore.AddPair(PairAt(0.5));
  const PairSummary* second = pairStore.AddPair(PairAt(1.5));
  ASSERT_EQ(pairStore.pairCapacity, 2);

  pairStore.ReservePairs(5);
  EXPECT_EQ(pairStore.pairCapacity, 5);
  EXPECT_EQ(pairStore.pairCount, 2);
  EXPECT_EQ(pairStore.pairs[0], first);
  EXPECT_EQ(pairStore.pairs[1], second);
  for (int i = 2; i < 5; i++) EXPECT_EQ(pairStore.pairs[i], nullptr);

  PairSummary** array = pairStore.pairs;
  pairStore.ReservePairs(3);
  EXPECT_EQ(pairStore.pairCapacity, 5) << "never shrinks";
  EXPECT_EQ(pairStore.pairs, array);
}

TEST_F(Store, AddPairCopiesTheRecordAndGrowsWhenFull) {
  for (int i = 0; i < 1000; i++) pairStore.AddPair(PairAt(i));
  ASSERT_EQ(pairStore.pairCount, 1000);
  EXPECT_GE(pairStore.pairCapacity, 1000);
  for (int i = 0; i < 1000; i++) EXPECT_EQ(pairStore.pairs[i]->ibsMean, i);
}

TEST_F(Store, ClearKeepsArrayAndCapacity) {
  pairStore.ReservePairs(10);
  for (int i = 0; i < 4; i++) pairStore.AddPair(PairAt(i));
  PairSummary** array = pairStore.pairs;
  pairStore.ClearPairs();
  EXPECT_EQ(pairStore.pairCount, 0);
  EXPECT_EQ(pairStore.pairCapacity, 10);
  EXPECT_EQ(pairStore.pairs, array);

  // Records made after a clear are fresh copies.
  pairStore.AddPair(PairAt(7));
  EXPECT_EQ(pairStore.pairs[0]->ibsMean, 7);
}

TEST_F(Store, ResetReturnsToTheStartState) {
  pairStore.AddPair(PairAt(1));
  pairStore.currentPedigree = new Pedigree;
  pairStore.meanMax = 2;
  pairStore.Reset();
  EXPECT_EQ(pairStore.pairs, nullptr);
  EXPECT_EQ(pairStore.pairCount, 0);
  EXPECT_EQ(pairStore.pairCapacity, 0);
  EXPECT_EQ(pairStore.currentPedigree, nullptr);
  EXPECT_EQ(pairStore.meanMax, 0);
}

}  // namespace
