// The pair step and the scoring give the same pairs, scores and order
// whatever number of threads they run on.
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "analysis/PairAnalysis.h"
#include "analysis/PairScoring.h"
#include "analysis/PairStore.h"
#include "tests/analysis/AnalysisTestSupport.h"
#include "tools/generator/PedigreeGenerator.h"

using namespace pelmark;

namespace {

using RecordFields = std::tuple<uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t>;

std::vector<RecordFields> Fields(const PairStore& store) {
  std::vector<RecordFields> fields;
  for (const PairRecord& r : store.records) {
    fields.emplace_back(r.person1, r.person2, r.ibs1, r.ibs2, r.markers,
                        ClassIndex(r.relationship));
  }
  return fields;
}

// The scored order: score and analysis index of each record in turn.
std::vector<std::tuple<double, uint32_t>> Entries(const PairStore& store) {
  std::vector<std::tuple<double, uint32_t>> entries;
  for (const PairRecord& r : store.records) entries.emplace_back(r.score, r.analysisIndex);
  return entries;
}

// 40 families of about 6 (many blocks of rows in either mode), 150 markers
// with untyped genotypes, and the planted problems for outlying scores.
TEST(PairStepThreads, RecordsAndOrderDoNotDependOnTheThreadCount) {
  GeneratorOptions options;
  options.seed = 17;
  options.familyCount = 40;
  options.markerCount = 150;
  options.missingRate = 0.05;
  options.plantProblems = true;
  TempPedigreeFile file(GeneratePedigree(options).text);

  for (bool allPairs : {false, true}) {
    for (ScoreMethod method : {ScoreMethod::Classic, ScoreMethod::Mahalanobis}) {
      SCOPED_TRACE(testing::Message() << (allPairs ? "all pairs" : "within families") << ", "
                                      << ScoreMethodName(method));
      PairStore one;
      Analyse(file.Path(), 0, 150, allPairs, one, 1);
      ASSERT_GT(one.Count(), 100);
      const std::vector<RecordFields> analysed = Fields(one);
      ScorePairs(one, method, 50, 1);
      for (int threads : {2, 3}) {
        SCOPED_TRACE(testing::Message() << threads << " threads");
        PairStore more;
        Analyse(file.Path(), 0, 150, allPairs, more, threads);
        EXPECT_EQ(Fields(more), analysed);
        ScorePairs(more, method, 50, 3);
        EXPECT_EQ(Entries(more), Entries(one));
      }
    }
  }
}

}  // namespace
