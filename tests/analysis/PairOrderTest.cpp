// The scored order: RanksBefore on each of its keys, and OrderPairsByScore
// against a plain sort by it on stores full of exact ties.
#include "analysis/PairOrder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "analysis/PairStore.h"

using namespace pelmark;
using enum pelmark::RelationshipClass;

namespace {

PairRecord Counts(uint32_t markers, uint32_t ibs1, uint32_t ibs2,
                  RelationshipClass relationship = SibPair) {
  PairRecord record;
  record.markers = markers;
  record.ibs1 = ibs1;
  record.ibs2 = ibs2;
  record.relationship = relationship;
  return record;
}

// The record of those counts with the given score and analysis index.
PairRecord Scored(const PairRecord& counts, double score, uint32_t analysisIndex) {
  PairRecord record = counts;
  record.score = score;
  record.analysisIndex = analysisIndex;
  return record;
}

TEST(RanksBefore, ScoreThenMeanThenDeviationThenAnalysisOrder) {
  const PairRecord pairs[] = {
      Counts(4, 2, 1),             // 0: 0 1 1 2, mean 1, sd 0.816
      Counts(4, 2, 0),             // 1: 0 0 1 1, mean 0.5, sd 0.577
      Counts(4, 2, 2),             // 2: 1 1 2 2, mean 1.5, sd 0.577
      Counts(4, 4, 0),             // 3: 1 1 1 1, mean 1, sd 0
      Counts(7, 7, 0, Unrelated),  // 4: 1 x 7, mean 1, sd 0
  };
  auto entry = [&](double score, uint32_t pair) { return Scored(pairs[pair], score, pair); };
  const struct {
    PairRecord a, b;
    bool aFirst;
    const char* why;
  } cases[] = {
      {entry(2.0, 0), entry(1.0, 1), false, "the score decides before the mean"},
      {entry(0.0, 2), entry(1e-300, 1), true, "score 0 before the smallest score"},
      {entry(-0.0, 2), entry(0.0, 1), false, "-0 is 0"},
      {entry(1.0, 0), entry(1.0, 2), true, "equal scores: the lower mean first"},
      {entry(1.0, 0), entry(1.0, 3), false, "equal scores and means: the lower deviation first"},
      {entry(1.0, 4), entry(1.0, 3), false, "equal in all three: the earlier pair first"},
      {entry(0.0, 3), entry(0.0, 4), true, "whatever the class and the marker count"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(RanksBefore(c.a, c.b), c.aFirst);
    EXPECT_EQ(RanksBefore(c.b, c.a), !c.aFirst);
    EXPECT_FALSE(RanksBefore(c.a, c.a));
  }
}

// count pairs of 1 to 6 markers, so that means and deviations repeat
// often, with scores from a short list (0 most often, two scores a bit
// apart, a tiny and a huge one) or drawn at random, in shuffled order.
PairStore TiedStore(int count, uint64_t seed) {
  std::mt19937_64 random(seed);
  PairStore store;
  for (int i = 0; i < count; i++) {
    const uint32_t markers = 1 + static_cast<uint32_t>(random() % 6);
    const uint32_t ibs2 = static_cast<uint32_t>(random() % (markers + 1));
    const uint32_t ibs1 = static_cast<uint32_t>(random() % (markers - ibs2 + 1));
    store.AddPair(Counts(markers, ibs1, ibs2));
  }
  const double scores[] = {0, 0, 0, 0, 1.25, std::nextafter(1.25, 2.0), 3.0, 1e-300, 7e10};
  std::uniform_real_distribution<double> any(0.0, 5.0);
  for (PairRecord& record : store.records) {
    const size_t pick = random() % 12;
    record.score = pick < 9 ? scores[pick] : any(random);
  }
  std::shuffle(store.records.begin(), store.records.end(), random);
  return store;
}

// The order's own terms, on plain doubles: ascending by score, IBS mean,
// IBS deviation and analysis index.
bool InScoredOrder(const PairRecord& a, const PairRecord& b) {
  const double meanA = IbsMean(a), meanB = IbsMean(b);
  const double sdA = IbsStdDev(a), sdB = IbsStdDev(b);
  if (a.score != b.score) return a.score < b.score;
  if (meanA != meanB) return meanA < meanB;
  if (sdA != sdB) return sdA < sdB;
  return a.analysisIndex < b.analysisIndex;
}

TEST(OrderPairsByScore, GivesTheOrderOfASortByRanksBefore) {
  const struct {
    int count;
    uint64_t seed;
  } stores[] = {{2, 1}, {50, 2}, {3000, 3}, {5000, 4}, {200000, 5}, {1100000, 6}};
  for (const auto& s : stores) {
    for (int threads : {1, 2}) {
      SCOPED_TRACE(testing::Message() << s.count << " pairs, " << threads << " threads");
      PairStore store = TiedStore(s.count, s.seed);
      std::vector<PairRecord> expected = store.records;
      std::sort(expected.begin(), expected.end(), RanksBefore);
      OrderPairsByScore(store, threads);
      ASSERT_EQ(store.records.size(), expected.size());
      for (size_t i = 0; i < expected.size(); i++) {
        ASSERT_EQ(store.records[i].analysisIndex, expected[i].analysisIndex) << "position " << i;
        ASSERT_EQ(store.records[i].score, expected[i].score) << "position " << i;
      }
      for (size_t i = 1; i < expected.size(); i++) {
        ASSERT_TRUE(InScoredOrder(store.records[i - 1], store.records[i])) << "position " << i;
      }
    }
  }
}

}  // namespace
