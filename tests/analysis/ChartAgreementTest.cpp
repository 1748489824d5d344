// The desktop program's details window and the batch tool's lists come
// from the same pairs in the same order: on a real load, a drag over the
// whole chart as drawn on screen lists exactly what ShownPairs gives.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "analysis/ChartDrawing.h"
#include "analysis/PairAnalysis.h"
#include "analysis/PairList.h"
#include "analysis/PairScoring.h"
#include "tests/support/RecordingCanvas.h"
#include "tools/generator/PedigreeGenerator.h"

using namespace pelmark;
using enum pelmark::RelationshipClass;

namespace {

class ChartAgreementTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path = "/tmp/pelmark-agreement-" + std::to_string(getpid()) + ".ped";
    GeneratorOptions options;
    options.seed = 7;
    options.familyCount = 12;
    options.familySize = 6;
    options.markerCount = 80;
    options.plantProblems = true;
    std::ofstream out(path);
    WritePedigree(options, out);
  }
  void TearDown() override { std::remove(path.c_str()); }

  void Load(bool allPairs, ScoreMethod method) {
    AnalysisOptions options;
    options.markers = 80;
    options.allPairs = allPairs;
    RaiseIfError(AnalysePedigreeFile(path.c_str(), options, store));
    ScorePairs(store, method, view.minGenotypes);
    ComputeAxisRanges(store);
  }

  // What tells listed pairs apart: the persons and the score.
  using Key = std::tuple<const Person*, const Person*, double>;
  static std::vector<Key> Keys(const std::vector<PairSummary>& pairs) {
    std::vector<Key> keys;
    for (const PairSummary& pair : pairs) {
      keys.emplace_back(pair.person1, pair.person2, pair.outlierScore);
    }
    return keys;
  }

  // The pairs a drag from the top-left to the bottom-right corner of a
  // 481 x 388 paint box lists.
  std::vector<Key> DragOverWholeChart() {
    RecordingCanvas canvas;
    ChartMapping mapping;
    DrawChart(canvas, store, view, 0, 388, 481, 0, true, &mapping);
    return Keys(SelectPairs(store, view, mapping, 0, 0, 481, 388));
  }

  std::vector<Key> Shown() { return Keys(ShownPairs(store, view, MaxSelectedPairs)); }

  PairStore store;
  std::string path;
  ChartView view;
};

TEST_F(ChartAgreementTest, WholeChartSelectionEqualsTheShownList) {
  struct Case {
    bool allPairs;
    ScoreMethod method;
    int minGenotypes;
    bool showOthers;
  };
  const Case cases[] = {{false, ScoreMethod::Classic, 50, false},
                        {false, ScoreMethod::Mahalanobis, 70, true},
                        {true, ScoreMethod::Classic, 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "allPairs " << c.allPairs << " method "
                                    << ScoreMethodName(c.method) << " min " << c.minGenotypes);
    view.minGenotypes = c.minGenotypes;
    view.classVisible[ClassIndex(OtherRelative)] = c.showOthers;
    Load(c.allPairs, c.method);
    std::vector<Key> listed = DragOverWholeChart();
    ASSERT_FALSE(listed.empty());
    EXPECT_EQ(listed, Shown());
  }
}

TEST_F(ChartAgreementTest, FamilyFilterAgrees) {
  view.minGenotypes = 0;
  Load(true, ScoreMethod::Classic);
  view.selectedFamily = store.pedigree->families[3]->familyId;
  std::vector<Key> listed = DragOverWholeChart();
  ASSERT_FALSE(listed.empty());
  EXPECT_EQ(listed, Shown());
}

}  // namespace
