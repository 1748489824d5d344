// Benchmarks of the pair analysis: a whole load (read, prepare, compare,
// score) in both modes, and the scoring of ten million stored pairs. Each
// benchmark reports the process's peak resident memory so far
// (peak_rss_MB); run one benchmark per process for a clean figure:
//   bench_analysis --benchmark_filter=WithinFamily
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "analysis/PairAnalysis.h"
#include "analysis/PairScoring.h"
#include "analysis/PairStore.h"
#include "tools/generator/PedigreeGenerator.h"

namespace {

double PeakResidentMegabytes() {
  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;  // kilobytes on Linux
}

// A generated pedigree file that lives as long as the benchmark.
class GeneratedFile {
 public:
  GeneratedFile(int familyCount, int familySize, int markerCount) {
    path = "/tmp/pelmark_bench_" + std::to_string(getpid()) + "_" +
           std::to_string(familyCount) + ".ped";
    GeneratorOptions options;
    options.seed = 20240601;
    options.familyCount = familyCount;
    options.familySize = familySize;
    options.markerCount = markerCount;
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
  for (auto _ : state) {
    AnalysePedigreeFile(file.path.c_str(), 0, 1000, allPairs);
    ScorePairs(false, 50);
    ComputeAxisRanges();
    benchmark::DoNotOptimize(pairStore.pairs);
  }
  state.counters["persons"] = file.personCount;
  state.counters["pairs"] = pairStore.pairCount;
  state.counters["peak_rss_MB"] = PeakResidentMegabytes();
  pairStore.Reset();
}

// 10 450 families of about 9.6 persons (about 100 000 persons), 1 000 markers.
void BM_WithinFamilyLoad(benchmark::State& state) { RunLoad(state, 10450, false); }
BENCHMARK(BM_WithinFamilyLoad)->Unit(benchmark::kSecond)->Iterations(1);

// 209 families of about 9.6 persons (about 2 000 persons), every pair compared.
void BM_AllPairsLoad(benchmark::State& state) { RunLoad(state, 209, true); }
BENCHMARK(BM_AllPairsLoad)->Unit(benchmark::kSecond)->Iterations(1);

// ScorePairs on ten million synthetic pairs. Argument 0 picks the method
// (0 Classic, 1 Mahalanobis); argument 1 the order the pointers start in:
// 0 the order the records were stored in (as after a load), 1 shuffled
// (the worst case for the sort's memory access).
void BM_ScoreTenMillionPairs(benchmark::State& state) {
  const int pairCount = 10000000;
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> mean(0.0, 2.0), sd(0.0, 1.2);
  pairStore.Reset();
  pairStore.ReservePairs(pairCount);
  for (int i = 0; i < pairCount; i++) {
    PairSummary pair;
    pair.relationship = static_cast<int>(random() % RelationshipClassCount);
    pair.markers = 1 + static_cast<int>(random() % 1000);
    pair.ibsMean = mean(random);
    pair.ibsStdDev = sd(random);
    pairStore.AddPair(pair);
  }
  const std::vector<PairSummary*> stored(pairStore.pairs, pairStore.pairs + pairCount);
  const bool mahalanobis = state.range(0) != 0;
  const bool shuffled = state.range(1) != 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::copy(stored.begin(), stored.end(), pairStore.pairs);
    if (shuffled) std::shuffle(pairStore.pairs, pairStore.pairs + pairCount, random);
    state.ResumeTiming();
    ScorePairs(mahalanobis, 50);
    benchmark::DoNotOptimize(pairStore.pairs[0]->outlierScore);
  }
  state.counters["peak_rss_MB"] = PeakResidentMegabytes();
  pairStore.Reset();
}
BENCHMARK(BM_ScoreTenMillionPairs)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kSecond)
    ->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
