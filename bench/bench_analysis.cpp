// Benchmarks of the pair analysis:
//
// - BM_WithinFamilyLoad, BM_AllPairsLoad: a whole load (read, prepare,
//   compare, score, axis ranges); read_s, prepare_s and pairs_s are the
//   stages of the last load (AnalysisTimings).
// - BM_PairStep/threads: the pair step alone, AnalysePairs on a prepared
//   pedigree of about 2 000 persons and 10 000 biallelic markers, all
//   pairs; matrix_s is what GenotypeMatrix::FromPedigree took beforehand.
// - BM_ScoreTenMillionPairs/method/threads: ScorePairs (scores, then the
//   scored order) on ten million stored pairs.
//
// Each benchmark reports the process's peak resident memory so far
// (peak_rss_MB); run one benchmark per process for a clean figure:
//   bench_analysis --benchmark_filter=WithinFamily
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "SyntheticPairs.h"
#include "analysis/GenotypeMatrix.h"
#include "analysis/PairAnalysis.h"
#include "analysis/PairScoring.h"
#include "analysis/PairStore.h"
#include "tools/generator/PedigreeGenerator.h"

using namespace pelmark;

namespace {

// A generated pedigree file that lives as long as the benchmark.
class GeneratedFile {
 public:
  GeneratedFile(int familyCount, int familySize, int markerCount, double multiallelicShare = 0.3) {
    path = "/tmp/pelmark_bench_" + std::to_string(getpid()) + "_" + std::to_string(familyCount) +
           "_" + std::to_string(markerCount) + ".ped";
    GeneratorOptions options;
    options.seed = 20240601;
    options.familyCount = familyCount;
    options.familySize = familySize;
    options.markerCount = markerCount;
    options.multiallelicShare = multiallelicShare;
    std::ofstream out(path);
    GeneratedPedigree pedigree = WritePedigree(options, out);
    personCount = pedigree.personCount;
  }
  ~GeneratedFile() { std::remove(path.c_str()); }

  std::string path;
  int personCount = 0;
};

void RunLoad(benchmark::State& state, int familyCount, bool allPairs) {
  GeneratedFile file(familyCount, 10, 1000);
  AnalysisOptions options;
  options.markers = 1000;
  options.allPairs = allPairs;
  PairStore store;
  AnalysisTimings timings;
  for (auto _ : state) {
    if (AnalysePedigreeFile(file.path.c_str(), options, store, &timings)) {
      state.SkipWithError("the file cannot be analysed");
    }
    ScorePairs(store, ScoreMethod::Classic, 50);
    ComputeAxisRanges(store);
    benchmark::DoNotOptimize(store.records.data());
  }
  state.counters["persons"] = file.personCount;
  state.counters["pairs"] = store.Count();
  state.counters["read_s"] = timings.read;
  state.counters["prepare_s"] = timings.prepare;
  state.counters["pairs_s"] = timings.pairs;
  state.counters["peak_rss_MB"] = PeakResidentMegabytes();
}

// 10 450 families of about 9.6 persons (about 100 000 persons), 1 000 markers.
void BM_WithinFamilyLoad(benchmark::State& state) { RunLoad(state, 10450, false); }
BENCHMARK(BM_WithinFamilyLoad)->Unit(benchmark::kSecond)->Iterations(1);

// 209 families of about 9.6 persons (about 2 000 persons), every pair compared.
void BM_AllPairsLoad(benchmark::State& state) { RunLoad(state, 209, true); }
BENCHMARK(BM_AllPairsLoad)->Unit(benchmark::kSecond)->Iterations(1);

// The prepared pedigree of the pair step benchmark and its genotype matrix,
// made once for every thread count.
struct PairStepInput {
  PairStepInput() : file(209, 10, 10000, 0.0) {
    store.pedigree = std::make_unique<Pedigree>();
    BuildLoadLayout(*store.pedigree, 0, 10000);
    RaiseIfError(store.pedigree->LoadFile(file.path.c_str()));
    std::vector<int> markerIndexes;
    const PedigreeDescription& columns = store.pedigree->columns;
    for (int c = 0; c < columns.columnCount; c++) {
      if (columns.columnTypes[c] == ColumnType::Marker)
        markerIndexes.push_back(columns.columnIndexes[c]);
    }
    auto start = std::chrono::steady_clock::now();
    matrix = GenotypeMatrix::FromPedigree(*store.pedigree, markerIndexes);
    matrixSeconds = SecondsSince(start);
  }

  GeneratedFile file;
  PairStore store;
  GenotypeMatrix matrix;
  double matrixSeconds = 0;
};

// AnalysePairs over all pairs of about 2 000 persons at 10 000 biallelic
// markers; the argument is the thread count.
void BM_PairStep(benchmark::State& state) {
  static PairStepInput input;
  const int threads = static_cast<int>(state.range(0));
  for (auto _ : state) {
    AnalysePairs(input.matrix, true, threads, input.store);
    benchmark::DoNotOptimize(input.store.records.data());
  }
  const double pairs = input.store.Count();
  state.counters["persons"] = input.matrix.Persons();
  state.counters["markers"] = input.matrix.BiallelicMarkers();
  state.counters["pairs"] = pairs;
  state.counters["pairs_per_s"] =
      benchmark::Counter(pairs, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["matrix_s"] = input.matrixSeconds;
  state.counters["peak_rss_MB"] = PeakResidentMegabytes();
}
BENCHMARK(BM_PairStep)->Arg(1)->Arg(2)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();

// ScorePairs on ten million synthetic pairs: argument 0 picks the method
// (0 Classic, 1 Mahalanobis), argument 1 the thread count. Each iteration
// starts from the records in analysis order, as they come from the pair
// step (putting them back is not timed; the copy kept for it doubles the
// peak memory this benchmark reports).
void BM_ScoreTenMillionPairs(benchmark::State& state) {
  const int pairCount = 10000000;
  const std::vector<PairRecord> analysed = SyntheticPairRecords(pairCount);
  PairStore store;
  store.records = analysed;
  const ScoreMethod method = state.range(0) != 0 ? ScoreMethod::Mahalanobis : ScoreMethod::Classic;
  const int threads = static_cast<int>(state.range(1));
  for (auto _ : state) {
    state.PauseTiming();
    std::copy(analysed.begin(), analysed.end(), store.records.begin());
    state.ResumeTiming();
    ScorePairs(store, method, 50, threads);
    const double score = store.records[0].score;
    benchmark::DoNotOptimize(score);
  }
  state.counters["pairs"] = pairCount;
  state.counters["peak_rss_MB"] = PeakResidentMegabytes();
}
BENCHMARK(BM_ScoreTenMillionPairs)
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({0, 2})
    ->Args({1, 2})
    ->Unit(benchmark::kSecond)
    ->Iterations(2)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
