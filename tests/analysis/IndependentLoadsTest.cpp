// Loads are independent of one another: each store owns its pedigree, its
// marker names and its pairs, two analyses can be held (and run) at once,
// and a load that fails leaves the store it was asked to fill as it was.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "analysis/PairAnalysis.h"
#include "analysis/PairScoring.h"
#include "analysis/PairStore.h"
#include "tests/analysis/AnalysisTestSupport.h"
#include "tools/generator/PedigreeGenerator.h"

using namespace pelmark;

namespace {

struct Input {
  int seed;
  int families;
  int markers;
};

std::string GeneratedText(const Input& input) {
  GeneratorOptions options;
  options.seed = static_cast<uint64_t>(input.seed);
  options.familyCount = input.families;
  options.markerCount = input.markers;
  return GeneratePedigree(options).text;
}

AnalysisOptions Options(int markers, bool allPairs = false, int64_t assumedMemory = 0,
                        InputForm form = InputForm::Linkage) {
  AnalysisOptions options;
  options.markers = markers;
  options.allPairs = allPairs;
  options.assumedPhysicalMemory = assumedMemory;
  options.form = form;
  return options;
}

void ExpectSameRecords(const PairStore& actual, const PairStore& expected) {
  ASSERT_EQ(actual.Count(), expected.Count());
  for (int i = 0; i < actual.Count(); i++) {
    const PairRecord& a = actual.records[i];
    const PairRecord& e = expected.records[i];
    EXPECT_EQ(a.person1, e.person1) << "pair " << i;
    EXPECT_EQ(a.person2, e.person2) << "pair " << i;
    EXPECT_EQ(a.ibs1, e.ibs1) << "pair " << i;
    EXPECT_EQ(a.ibs2, e.ibs2) << "pair " << i;
    EXPECT_EQ(a.markers, e.markers) << "pair " << i;
    EXPECT_EQ(a.relationship, e.relationship) << "pair " << i;
  }
}

// Two inputs of different marker counts, analysed at the same time on two
// threads into two stores, give what each gives when analysed alone; each
// store names only its own markers.
TEST(IndependentLoads, TwoAnalysesAtOnceGiveTheirOwnResults) {
  const Input inputs[2] = {{11, 12, 30}, {12, 9, 70}};
  TempPedigreeFile first(GeneratedText(inputs[0]));
  TempPedigreeFile second(GeneratedText(inputs[1]));
  const char* paths[2] = {first.Path(), second.Path()};

  PairStore alone[2];
  for (int i = 0; i < 2; i++) Analyse(paths[i], 0, inputs[i].markers, true, alone[i], 1);

  PairStore together[2];
  std::string failures[2];
  std::vector<std::thread> threads;
  for (int i = 0; i < 2; i++) {
    threads.emplace_back([&, i] {
      AnalysisOptions options;
      options.markers = inputs[i].markers;
      options.allPairs = true;
      options.threads = 1;
      if (const ErrorOutcome failure = AnalysePedigreeFile(paths[i], options, together[i])) {
        failures[i] = failure->message;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();

  for (int i = 0; i < 2; i++) {
    SCOPED_TRACE(testing::Message() << "input " << i);
    EXPECT_EQ(failures[i], "");
    ASSERT_NE(together[i].pedigree, nullptr);
    EXPECT_EQ(together[i].pedigree->registry.markerCount, inputs[i].markers);
    EXPECT_EQ(together[i].genotypes->BiallelicMarkers() +
                  together[i].genotypes->MultiallelicMarkers(),
              inputs[i].markers);
    EXPECT_GT(together[i].Count(), 0);
    ExpectSameRecords(together[i], alone[i]);
  }
  // The first store stays as it was after the second input was analysed.
  Analyse(paths[1], 0, inputs[1].markers, true, together[1], 1);
  ExpectSameRecords(together[0], alone[0]);
  EXPECT_EQ(together[0].pedigree->registry.markerCount, inputs[0].markers);
}

// Every way a load can fail leaves the store with the earlier load, whole
// and usable: the same pedigree, pairs and genotypes, and scoring still
// runs on it.
TEST(IndependentLoads, FailedLoadKeepsTheEarlierResult) {
  TempPedigreeFile good(GeneratedText({21, 6, 25}));
  TempPedigreeFile duplicated("1 a 0 0 1 1/2\n1 a 0 0 2 1/2\n");
  TempPedigreeFile tooFewItems("1 a 0 0 1 1/2\n1 b 0 0 2\n");
  const std::string missing = testing::TempDir() + "pelmark-no-such-file.ped";

  const struct {
    const char* name;
    std::string path;
    AnalysisOptions options;
    const char* message;
  } cases[] = {
      {"duplicated person", duplicated.Path(), Options(1), "Family 1: Person a is duplicated"},
      {"too few data items", tooFewItems.Path(), Options(1),
       "Loading Pedigree...\nThe following line includes too few data items:\n"
       "[Expecting 7 columns, but read 5 columns]\n1 b 0 0 2\n"},
      {"missing file", missing, Options(0), nullptr},
      {"pairs beyond memory", good.Path(),
       Options(25, true, 1000), nullptr},
      {"missing PLINK fileset", missing + ".bed", Options(0, false, 0, InputForm::PlinkBinary), nullptr},
  };

  PairStore store;
  Analyse(good.Path(), 0, 25, false, store, 1);
  ScorePairs(store, ScoreMethod::Classic, 1);
  ASSERT_GT(store.Count(), 0);
  const Pedigree* pedigree = store.pedigree.get();
  const GenotypeMatrix* genotypes = store.genotypes.get();
  const std::vector<PairRecord> records = store.records;

  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool streamed : {false, true}) {
      // A streamed load sets no bound on the pairs.
      if (streamed && c.options.assumedPhysicalMemory > 0) continue;
      SCOPED_TRACE(streamed ? "LoadPedigreeInput" : "AnalysePedigreeFile");
      const ErrorOutcome failure =
          streamed ? LoadPedigreeInput(c.path.c_str(), c.options, store)
                   : AnalysePedigreeFile(c.path.c_str(), c.options, store);
      ASSERT_TRUE(failure.has_value());
      EXPECT_EQ(failure->kind, ErrorKind::Input);
      EXPECT_FALSE(failure->message.empty());
      if (c.message != nullptr) {
        EXPECT_EQ(failure->message, c.message);
      }
      EXPECT_EQ(store.pedigree.get(), pedigree);
      EXPECT_EQ(store.genotypes.get(), genotypes);
      ASSERT_EQ(store.records.size(), records.size());
      for (size_t i = 0; i < records.size(); i++) {
        EXPECT_EQ(store.records[i].analysisIndex, records[i].analysisIndex);
        EXPECT_EQ(store.records[i].score, records[i].score);
      }
      const PairSummary last = store.Ranked(store.Count() - 1);
      EXPECT_EQ(last.person1, pedigree->persons[records.back().person1]);
      ScorePairs(store, ScoreMethod::Mahalanobis, 1);
      ScorePairs(store, ScoreMethod::Classic, 1);
    }
  }
}

}  // namespace
