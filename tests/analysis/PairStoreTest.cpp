// The pair store: its records, what a summary derives from a record, and
// the IBS mean and deviation worked out from the counts.
#include "analysis/PairStore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "lib/MathVector.h"
#include "tests/analysis/AnalysisTestSupport.h"

using namespace pelmark;
using enum pelmark::RelationshipClass;

namespace {

using Store = PairStoreTest;

PairRecord Record(uint32_t person1, uint32_t person2, uint32_t markers, uint32_t ibs1,
                  uint32_t ibs2, RelationshipClass relationship = SibPair) {
  PairRecord record;
  record.person1 = person1;
  record.person2 = person2;
  record.markers = markers;
  record.ibs1 = ibs1;
  record.ibs2 = ibs2;
  record.relationship = relationship;
  return record;
}

// AddPair numbers the records in the order they come, whatever index or
// score the caller left in them.
TEST_F(Store, AddPairNumbersTheRecordsWithScoreZero) {
  for (uint32_t i = 0; i < 1000; i++) {
    PairRecord record = Record(0, 1, i + 1, i, 0);
    record.analysisIndex = 7;
    record.score = 3.5;
    store.AddPair(record);
  }
  ASSERT_EQ(store.Count(), 1000);
  for (uint32_t i = 0; i < 1000; i++) {
    EXPECT_EQ(store.records[i].markers, i + 1);
    EXPECT_EQ(store.records[i].analysisIndex, i);
    EXPECT_EQ(store.records[i].score, 0);
  }
}

TEST_F(Store, ResetReturnsToTheStartState) {
  store.AddPair(Record(0, 1, 3, 1, 1));
  store.pedigree = std::make_unique<Pedigree>();
  store.meanMin = 0.5;
  store.meanMax = 2;
  store.sdMin = 0.25;
  store.sdMax = 1;
  store.Reset();
  EXPECT_EQ(store.Count(), 0);
  EXPECT_TRUE(store.records.empty());
  EXPECT_EQ(store.pedigree, nullptr);
  EXPECT_EQ(store.meanMin, 0);
  EXPECT_EQ(store.meanMax, 0);
  EXPECT_EQ(store.sdMin, 0);
  EXPECT_EQ(store.sdMax, 0);
}

// A summary names the persons of the store's pedigree by the record's
// indexes and derives IBS 0, the mean and the deviation from the counts;
// Ranked takes the pair at a position of the stored order.
TEST_F(Store, SummariesComeFromTheRecordAndTheOrder) {
  TempPedigreeFile file("1 a 0 0 1\n1 b 0 0 2\n1 c 0 0 1\n");
  store.pedigree = std::make_unique<Pedigree>();
  store.pedigree->columns.columnTypes.push_back(ColumnType::End);
  RaiseIfError(store.pedigree->LoadFile(file.Path()));
  store.AddPair(Record(0, 2, 8, 3, 4, HalfSibPair));  // counts 0 1 1 1 2 2 2 2
  store.AddPair(Record(1, 2, 5, 0, 5, ParentOffspring));
  std::swap(store.records[0], store.records[1]);
  store.records[1].score = 1.75;

  const PairSummary pair = store.Ranked(1);
  EXPECT_EQ(pair.person1, store.pedigree->persons[0]);
  EXPECT_EQ(pair.person2, store.pedigree->persons[2]);
  EXPECT_EQ(pair.person2->personId.Compare("c"), 0);
  EXPECT_EQ(pair.relationship, HalfSibPair);
  EXPECT_EQ(pair.markers, 8);
  EXPECT_EQ(pair.ibs0, 1);
  EXPECT_EQ(pair.ibs1, 3);
  EXPECT_EQ(pair.ibs2, 4);
  EXPECT_EQ(pair.ibsMean, 11.0 / 8);
  EXPECT_DOUBLE_EQ(pair.ibsStdDev, std::sqrt((8.0 * 19 - 121) / (8 * 7)));
  EXPECT_EQ(pair.outlierScore, 1.75);

  const PairSummary first = store.Ranked(0);
  EXPECT_EQ(first.person1, store.pedigree->persons[1]);
  EXPECT_EQ(first.relationship, ParentOffspring);
  EXPECT_EQ(first.ibsMean, 2);
  EXPECT_EQ(first.ibsStdDev, 0);
  EXPECT_EQ(first.outlierScore, 0);
  EXPECT_EQ(store.MeanOf(1), pair.ibsMean);
  EXPECT_EQ(store.StdDevOf(1), pair.ibsStdDev);
}

// IbsMean and IbsStdDev of counts are the sample mean and standard
// deviation of the marker values they stand for: ibs0 zeros, ibs1 ones and
// ibs2 twos, as the vector arithmetic of the library gives them. That
// arithmetic rounds at every value, so past a hundred values its deviation
// is only good to about 1e-12 (the counts' is good to the last bit).
TEST(IbsMoments, EqualTheSampleMomentsOfTheMarkerValues) {
  const struct {
    uint32_t ibs0, ibs1, ibs2;
  } cases[] = {
      {1, 0, 0},       {0, 1, 0},    {0, 0, 1},       {1, 1, 0},         {0, 1, 1},
      {1, 0, 1},       {0, 2, 0},    {1, 2, 0},       {1, 1, 1},         {3, 0, 5},
      {0, 7, 1},       {2, 3, 4},    {10, 0, 0},      {0, 0, 10},        {1, 98, 1},
      {333, 333, 334}, {5, 17, 978}, {4999, 2, 4999}, {12345, 67, 8901}, {1, 0, 99999},
  };
  for (const auto& c : cases) {
    const uint32_t markers = c.ibs0 + c.ibs1 + c.ibs2;
    SCOPED_TRACE(testing::Message() << c.ibs0 << " " << c.ibs1 << " " << c.ibs2);
    Vector values;
    values.SetDimension(static_cast<int>(markers));
    for (uint32_t i = 0; i < markers; i++) values[i] = i < c.ibs0 ? 0 : i < c.ibs0 + c.ibs1 ? 1 : 2;
    double mean = 0, variance = 0;
    values.AverageAndVariance(mean, variance);
    EXPECT_DOUBLE_EQ(IbsMean(markers, c.ibs1, c.ibs2), mean);
    const double sd = std::sqrt(variance);
    if (markers <= 100) {
      EXPECT_DOUBLE_EQ(IbsStdDev(markers, c.ibs1, c.ibs2), sd);
    } else {
      EXPECT_NEAR(IbsStdDev(markers, c.ibs1, c.ibs2), sd, 1e-12 * sd);
    }
  }
}

// The block form gives bit for bit what IbsMean and IbsStdDev give, pair
// by pair: on random counts, one or two markers, counts so large that
// n S2 - S1^2 is past 2^53 (its conversion rounds), and lengths that leave
// a part of a group of eight.
TEST(IbsMoments, BlockFormEqualsThePairByPairValues) {
  std::mt19937_64 random(11);
  std::vector<PairRecord> records;
  for (uint32_t markers : {1u, 2u, 3u, (1u << 29) - 1, (1u << 28) + 12345}) {
    records.push_back(Record(0, 1, markers, 0, 0));
    records.push_back(Record(0, 1, markers, markers / 2, markers - markers / 2));
    records.push_back(Record(0, 1, markers, markers / 3, markers / 3));
  }
  for (int i = 0; i < 200; i++) {
    const uint32_t markers = 1 + static_cast<uint32_t>(random() % (i < 100 ? 1000 : (1u << 29) - 1));
    const uint32_t ibs2 = static_cast<uint32_t>(random() % (markers + 1));
    const uint32_t ibs1 = static_cast<uint32_t>(random() % (markers - ibs2 + 1));
    records.push_back(Record(0, 1, markers, ibs1, ibs2));
  }
  for (size_t n : {size_t{0}, size_t{5}, size_t{8}, size_t{13}, records.size()}) {
    SCOPED_TRACE(testing::Message() << n << " pairs");
    std::vector<double> means(n, -1), deviations(n, -1);
    IbsMeansAndDeviations(records.data(), n, means.data(), deviations.data());
    for (size_t i = 0; i < n; i++) {
      ASSERT_EQ(means[i], IbsMean(records[i])) << "pair " << i;
      ASSERT_EQ(deviations[i], IbsStdDev(records[i])) << "pair " << i;
    }
  }
}

}  // namespace
