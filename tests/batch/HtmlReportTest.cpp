// The HTML report's choice of pairs on several threads against one.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "analysis/PairScoring.h"
#include "batch/HtmlReport.h"

using namespace pelmark;
using namespace pelmark::batch;

namespace {

// A dense cloud of 150 000 stored pairs of 51 to 90 markers (their squares
// pile up, so most are hidden, many by pairs of another thread's span),
// every class, with kinship points on a coarse grid of which some are
// unknown.
TEST(ReportedPairs, AreTheSameOnAnyNumberOfThreads) {
  const int count = 150000;
  std::mt19937_64 random(3);
  PairStore store;
  std::vector<KinshipPoint> kinship(count);
  for (int i = 0; i < count; i++) {
    PairRecord record;
    record.markers = 51 + static_cast<uint32_t>(random() % 40);
    record.ibs2 = static_cast<uint32_t>(random() % (record.markers + 1));
    record.ibs1 = static_cast<uint32_t>(random() % (record.markers - record.ibs2 + 1));
    record.relationship = ClassAt(static_cast<int>(random() % RelationshipClassCount));
    record.analysisIndex = static_cast<uint32_t>(i);
    record.score = static_cast<double>(i);
    store.records.push_back(record);
    kinship[i].kinship = random() % 10 == 0
                             ? std::numeric_limits<float>::quiet_NaN()
                             : static_cast<float>(random() % 30) / 100.0f - 0.1f;
    kinship[i].ibs0Share = static_cast<float>(random() % 30) / 100.0f;
  }
  ComputeAxisRanges(store);
  ChartView view;
  view.drawingThreads = 1;
  const std::vector<int64_t> one = ReportedPairs(store, view, kinship, ReportPlot());
  ASSERT_GT(one.size(), 1000u);
  ASSERT_LT(one.size(), static_cast<size_t>(count) / 4);
  for (int threads : {2, 3}) {
    view.drawingThreads = threads;
    EXPECT_EQ(ReportedPairs(store, view, kinship, ReportPlot()), one) << threads << " threads";
  }
}

}  // namespace
