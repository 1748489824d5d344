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

namespace {

PairRecord Counts(uint32_t markers, uint32_t ibs1, uint32_t ibs2, int relationship = SibPair) {
  PairRecord record;
  record.markers = markers;
  record.ibs1 = ibs1;
  record.ibs2 = ibs2;
  record.relationship = static_cast<uint32_t>(relationship);
  return record;
}

TEST(RanksBefore, ScoreThenMeanThenDeviationThenAnalysisOrder) {
  PairStore store;
  store.AddPair(Counts(4, 2, 1));             // 0: 0 1 1 2, mean 1, sd 0.816
  store.AddPair(Counts(4, 2, 0));             // 1: 0 0 1 1, mean 0.5, sd 0.577
  store.AddPair(Counts(4, 2, 2));             // 2: 1 1 2 2, mean 1.5, sd 0.577
  store.AddPair(Counts(4, 4, 0));             // 3: 1 1 1 1, mean 1, sd 0
  store.AddPair(Counts(7, 7, 0, Unrelated));  // 4: 1 x 7, mean 1, sd 0
  const struct {
    RankedPair a, b;
    bool aFirst;
    const char* why;
  } cases[] = {
      {{2.0, 0}, {1.0, 1}, false, "the score decides before the mean"},
      {{0.0, 2}, {1e-300, 1}, true, "score 0 before the smallest score"},
      {{1.0, 0}, {1.0, 2}, true, "equal scores: the lower mean first"},
      {{1.0, 0}, {1.0, 3}, false, "equal scores and means: the lower deviation first"},
      {{1.0, 4}, {1.0, 3}, false, "equal in all three: the earlier record first"},
      {{0.0, 3}, {0.0, 4}, true, "whatever the class and the marker count"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(RanksBefore(store, c.a, c.b), c.aFirst);
    EXPECT_EQ(RanksBefore(store, c.b, c.a), !c.aFirst);
    EXPECT_FALSE(RanksBefore(store, c.a, c.a));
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
  for (RankedPair& entry : store.order) {
    const size_t pick = random() % 12;
    entry.score = pick < 9 ? scores[pick] : any(random);
  }
  std::shuffle(store.order.begin(), store.order.end(), random);
  return store;
}

// The order's own terms, on plain doubles: ascending by score, IBS mean,
// IBS deviation and record index.
bool InScoredOrder(const PairStore& store, const RankedPair& a, const RankedPair& b) {
  const double meanA = store.MeanOf(a.pair), meanB = store.MeanOf(b.pair);
  const double sdA = store.StdDevOf(a.pair), sdB = store.StdDevOf(b.pair);
  if (a.score != b.score) return a.score < b.score;
  if (meanA != meanB) return meanA < meanB;
  if (sdA != sdB) return sdA < sdB;
  return a.pair < b.pair;
}

TEST(OrderPairsByScore, GivesTheOrderOfASortByRanksBefore) {
  const struct {
    int count;
    uint64_t seed;
  } stores[] = {{2, 1}, {50, 2}, {3000, 3}, {5000, 4}};
  for (const auto& s : stores) {
    for (int threads : {1, 2}) {
      SCOPED_TRACE(testing::Message() << s.count << " pairs, " << threads << " threads");
      PairStore store = TiedStore(s.count, s.seed);
      std::vector<RankedPair> expected = store.order;
      std::sort(expected.begin(), expected.end(),
                [&](const RankedPair& a, const RankedPair& b) { return RanksBefore(store, a, b); });
      OrderPairsByScore(store, threads);
      ASSERT_EQ(store.order.size(), expected.size());
      for (size_t i = 0; i < expected.size(); i++) {
        ASSERT_EQ(store.order[i].pair, expected[i].pair) << "position " << i;
        // Copies: the packed scores are misaligned for a reference.
        ASSERT_EQ(double{store.order[i].score}, double{expected[i].score}) << "position " << i;
      }
      for (size_t i = 1; i < expected.size(); i++) {
        ASSERT_TRUE(InScoredOrder(store, store.order[i - 1], store.order[i])) << "position " << i;
      }
    }
  }
}

}  // namespace
