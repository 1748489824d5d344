// Loading a large pedigree file: about 100 000 persons in families of about
// ten, with 1 000 markers, read and prepared by Pedigree::LoadFile. The file
// is generated once into the temporary folder and removed at the end.
// Reports the persons loaded and the process's peak resident memory.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "pedigree/Pedigree.h"
#include "tools/generator/PedigreeGenerator.h"

namespace {

const int markerCount = 1000;
const int familySize = 10;
const int targetPersons = 100000;

std::string benchFile;

// Generates the file on first use and returns its path.
const std::string& PedigreeFile() {
  if (benchFile.empty()) {
    GeneratorOptions options;
    options.seed = 20240501;
    // A nominal family size of 10 gives about 9.6 persons per family, so a
    // few more families than 100 000 / 10 reach the 100 000 persons.
    options.familyCount = targetPersons / familySize * 1045 / 1000;
    options.familySize = familySize;
    options.markerCount = markerCount;
    benchFile = (std::filesystem::temp_directory_path() /
                 ("pelmark-bench-pedigree-" + std::to_string(getpid()) + ".ped"))
                    .string();
    std::ofstream out(benchFile, std::ios::binary);
    WritePedigree(options, out);
  }
  return benchFile;
}

double PeakMemoryMegabytes() {
  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in kilobytes
}

void BM_LoadFile(benchmark::State& state) {
  const std::string& path = PedigreeFile();
  int persons = 0;
  int families = 0;
  for (auto _ : state) {
    Pedigree pedigree;
    for (int m = 0; m < markerCount; m++) {
      pedigree.columns.columnTypes.Push(ColumnMarker);
      pedigree.columns.columnIndexes.Push(Pedigree::FindOrAddMarker(std::to_string(m).c_str()));
    }
    pedigree.columns.columnTypes.Push(ColumnEnd);
    pedigree.columns.columnIndexes.Push(0);
    pedigree.columns.columnCount = markerCount;
    pedigree.LoadFile(path.c_str());
    persons = pedigree.personCount;
    families = pedigree.familyCount;
    benchmark::DoNotOptimize(pedigree.persons);
  }
  state.counters["persons"] = persons;
  state.counters["families"] = families;
  state.counters["file_MB"] =
      static_cast<double>(std::filesystem::file_size(path)) / (1024.0 * 1024.0);
  state.counters["peak_rss_MB"] = PeakMemoryMegabytes();
}
BENCHMARK(BM_LoadFile)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (!benchFile.empty()) std::remove(benchFile.c_str());
  return 0;
}
