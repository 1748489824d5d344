// Loading benchmarks, each timed against a yardstick run in the same go so
// that the figures compare across runs on a shared, noisy machine:
//
// - BM_ReadSnpFile: Pedigree::LoadFile on a generated file of about 20 000
//   persons and 1 000 biallelic markers ("a/b" genotypes). The yardstick is
//   the least any reader must do: fread the file in 1 MiB blocks, count its
//   lines with memchr and its fields with one plain pass over the bytes.
//   Iterations alternate the two; `ratio` = reader time / yardstick time,
//   each the best of its iterations (the one a busy machine disturbed least).
// - BM_RegisterMarkers/m: registering m new marker names "0", "1", ... the
//   way a load's layout does (FindOrAddMarker), then looking them all up
//   again (a second load of the same width). The yardstick stores the same m
//   names in a fresh StringArray; a ratio that stays flat as m grows means
//   registering is linear.
// - BM_ReadAfterWideRegistry: a small SNP file read after the registry holds
//   every name of the runs above; `genotype_MB` is what its persons' arrays
//   take, which must not depend on the earlier, wider registrations.
//
// The files are generated once into the temporary folder and removed at the
// end. Names are numbers above every registered one, so each run appends to
// the registry exactly as a wider load does.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "lib/StringArray.h"
#include "pedigree/Pedigree.h"
#include "tools/generator/PedigreeGenerator.h"

using namespace pelmark;

namespace {

const int snpMarkers = 1000;

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

std::map<int, std::string> generatedFiles;

// A generated SNP file of about `persons` persons in families of about ten,
// written on first use.
std::string SnpFile(int persons) {
  if (generatedFiles.count(persons) != 0) return generatedFiles[persons];
  GeneratorOptions options;
  options.seed = 20240501;
  // A nominal family size of 10 gives about 9.6 persons per family.
  options.familyCount = persons / 10 * 1045 / 1000;
  options.familySize = 10;
  options.markerCount = snpMarkers;
  options.multiallelicShare = 0.0;
  const std::string path =
      (std::filesystem::temp_directory_path() /
       ("pelmark-bench-pedigree-" + std::to_string(getpid()) + "-" + std::to_string(persons) +
        ".ped"))
          .string();
  std::ofstream out(path, std::ios::binary);
  WritePedigree(options, out);
  generatedFiles[persons] = path;
  return path;
}

double PeakMemoryMegabytes() {
  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in kilobytes
}

// The layout of a load: markers "0" .. "count - 1", as the analysis names them.
void SetMarkerLayout(Pedigree& pedigree, int count) {
  TirveshString name;
  for (int m = 0; m < count; m++) {
    name.Assign(m);
    pedigree.columns.columnTypes.push_back(ColumnType::Marker);
    pedigree.columns.columnIndexes.Push(pedigree.registry.FindOrAddMarker(name));
  }
  pedigree.columns.columnTypes.push_back(ColumnType::End);
  pedigree.columns.columnIndexes.Push(0);
  pedigree.columns.columnCount = count;
}

double GenotypeMegabytes(const Pedigree& pedigree) {
  double bytes = 0;
  for (int i = 0; i < pedigree.personCount; i++)
    bytes += static_cast<double>(pedigree.persons[i]->genotypeSlots) * sizeof(AllelePair);
  return bytes / (1024.0 * 1024.0);
}

// The yardstick: lines and fields (runs of bytes between the reader's
// separators) of the file, from one plain pass over 1 MiB blocks.
struct PlainCount {
  int64_t lines = 0;
  int64_t fields = 0;
};

PlainCount PlainScan(const std::string& path) {
  PlainCount count;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return count;
  std::vector<char> block(1 << 20);
  bool inField = false;
  size_t n;
  while ((n = std::fread(block.data(), 1, block.size(), file)) > 0) {
    const char* begin = block.data();
    const char* end = begin + n;
    for (const char* p = begin; (p = static_cast<const char*>(std::memchr(p, '\n', end - p)));
         p++)
      count.lines++;
    for (const char* p = begin; p < end; p++) {
      const char c = *p;
      const bool separator = c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '/';
      count.fields += !separator && !inField;
      inField = !separator;
    }
  }
  std::fclose(file);
  return count;
}

void BM_ReadSnpFile(benchmark::State& state) {
  const std::string path = SnpFile(20000);
  double readSeconds = 1e300;
  double plainSeconds = 1e300;
  int persons = 0;
  double genotypeMegabytes = 0;
  PlainCount plain;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    plain = PlainScan(path);
    const Clock::time_point scanned = Clock::now();
    {
      Pedigree pedigree;
      SetMarkerLayout(pedigree, snpMarkers);
      if (pedigree.LoadFile(path.c_str())) state.SkipWithError("the file cannot be read");
      persons = pedigree.personCount;
      genotypeMegabytes = GenotypeMegabytes(pedigree);
      benchmark::DoNotOptimize(pedigree.persons);
    }
    const Clock::time_point read = Clock::now();
    plainSeconds = std::min(plainSeconds, Seconds(start, scanned));
    readSeconds = std::min(readSeconds, Seconds(scanned, read));
    state.SetIterationTime(Seconds(scanned, read));
  }
  const double fileMegabytes =
      static_cast<double>(std::filesystem::file_size(path)) / (1024.0 * 1024.0);
  state.counters["persons"] = persons;
  state.counters["lines"] = static_cast<double>(plain.lines);
  state.counters["file_MB"] = fileMegabytes;
  state.counters["read_MB_per_s"] = fileMegabytes / readSeconds;
  state.counters["plain_MB_per_s"] = fileMegabytes / plainSeconds;
  state.counters["ratio"] = readSeconds / plainSeconds;
  state.counters["genotype_MB"] = genotypeMegabytes;
}
BENCHMARK(BM_ReadSnpFile)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);

void BM_RegisterMarkers(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  double registerSeconds = 0;
  double lookupSeconds = 0;
  double plainSeconds = 0;
  for (auto _ : state) {
    MarkerRegistry registry;
    const int base = 0;
    TirveshString name;
    const Clock::time_point start = Clock::now();
    {
      StringArray names;
      for (int m = 0; m < count; m++) {
        name.Assign(base + m);
        names.Add(name);
      }
      benchmark::DoNotOptimize(names.Count());
    }
    const Clock::time_point stored = Clock::now();
    for (int m = 0; m < count; m++) {
      name.Assign(base + m);
      benchmark::DoNotOptimize(registry.FindOrAddMarker(name));
    }
    const Clock::time_point registered = Clock::now();
    for (int m = 0; m < count; m++) {
      name.Assign(base + m);
      benchmark::DoNotOptimize(registry.FindOrAddMarker(name));
    }
    const Clock::time_point found = Clock::now();
    plainSeconds += Seconds(start, stored);
    registerSeconds += Seconds(stored, registered);
    lookupSeconds += Seconds(registered, found);
    state.SetIterationTime(Seconds(stored, registered));
  }
  const double perMarker = 1e9 / (static_cast<double>(count) * state.iterations());
  state.counters["register_ns_per_marker"] = registerSeconds * perMarker;
  state.counters["lookup_ns_per_marker"] = lookupSeconds * perMarker;
  state.counters["ratio"] = registerSeconds / plainSeconds;
  state.counters["lookup_ratio"] = lookupSeconds / plainSeconds;
}
BENCHMARK(BM_RegisterMarkers)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_ReadAfterWideRegistry(benchmark::State& state) {
  const std::string path = SnpFile(2000);
  double genotypeMegabytes = 0;
  for (auto _ : state) {
    Pedigree pedigree;
    SetMarkerLayout(pedigree, snpMarkers);
    if (pedigree.LoadFile(path.c_str())) state.SkipWithError("the file cannot be read");
    genotypeMegabytes = GenotypeMegabytes(pedigree);
    benchmark::DoNotOptimize(pedigree.persons);
  }
  state.counters["registered_markers"] = snpMarkers;
  state.counters["genotype_MB"] = genotypeMegabytes;
  state.counters["peak_rss_MB"] = PeakMemoryMegabytes();
}
BENCHMARK(BM_ReadAfterWideRegistry)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (const auto& [persons, path] : generatedFiles) std::remove(path.c_str());
  return 0;
}
