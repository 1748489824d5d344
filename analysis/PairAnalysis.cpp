#include "analysis/PairAnalysis.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <functional>
#include <string_view>
#include <vector>

#include "analysis/IbsKernel.h"
#include "analysis/MarkerMap.h"
#include "analysis/PairClassifier.h"
#include "analysis/ParallelWork.h"
#include "analysis/PlinkFileset.h"
#include "analysis/VcfGenotypes.h"
#include "analysis/Progress.h"
#include "lib/Error.h"
#include "lib/FileBytes.h"
#include "lib/TirveshString.h"
#include "pedigree/Family.h"
#include "pedigree/Kinship.h"

namespace pelmark {

namespace {

int64_t MachinePhysicalMemory() {
  long pages = sysconf(_SC_PHYS_PAGES);
  long pageSize = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) return 0;
  return int64_t{pages} * pageSize;
}


double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Where the pairs of each row go. Row j pairs person j with persons j+1 to
// end[j] - 1; its pairs take the slots from start[j] on, so every pair has
// a slot fixed by the loop order before any is computed.
struct PairSlots {
  std::vector<int> end;
  std::vector<int64_t> start;
  int64_t total = 0;
};

PairSlots MakePairSlots(const Pedigree& pedigree, bool allPairs) {
  const int n = pedigree.personCount;
  PairSlots slots;
  slots.end.resize(n);
  slots.start.resize(n);
  for (int f = 0; f < pedigree.familyCount; f++) {
    const Family& family = *pedigree.families[f];
    for (int j = family.first; j <= family.last; j++) {
      slots.end[j] = allPairs ? n : family.last + 1;
      slots.start[j] = slots.total;
      slots.total += slots.end[j] - j - 1;
    }
  }
  return slots;
}

// A run of consecutive rows, the unit of work of one thread.
struct RowBlock {
  int first = 0;
  int last = 0;  // inclusive
};

// Rows cut into blocks of about equal pair counts, enough blocks for every
// thread to stay busy, and few enough rows a block that the rows' planes
// stay in cache while the columns stream past them.
std::vector<RowBlock> MakeRowBlocks(const PairSlots& slots, int threads) {
  const int n = static_cast<int>(slots.end.size());
  const int maxRows = 32;
  const int64_t target = std::max<int64_t>(1024, slots.total / (int64_t{threads} * 32) + 1);
  std::vector<RowBlock> blocks;
  int first = 0;
  int64_t pairs = 0;
  for (int j = 0; j < n; j++) {
    pairs += slots.end[j] - j - 1;
    if (pairs >= target || j - first + 1 == maxRows || j == n - 1) {
      blocks.push_back(RowBlock{first, j});
      first = j + 1;
      pairs = 0;
    }
  }
  return blocks;
}

// Counts the pairs of rows block.first..block.last into their slots. The
// columns are taken a tile at a time so each tile's planes are read from
// cache by every row of the block. A pair typed at no common marker keeps
// markers 0 and is dropped later.
void CountRowBlock(const GenotypeMatrix& matrix, const PairSlots& slots, const RowBlock& block,
                   PairRecord* records) {
  const IbsCounter counter;
  const int tileColumns = 128;
  int columnsEnd = 0;
  for (int j = block.first; j <= block.last; j++) columnsEnd = std::max(columnsEnd, slots.end[j]);
  for (int tile = block.first + 1; tile < columnsEnd; tile += tileColumns) {
    const int tileEnd = std::min(tile + tileColumns, columnsEnd);
    for (int j = block.first; j <= block.last; j++) {
      const int kEnd = std::min(tileEnd, slots.end[j]);
      for (int k = std::max(tile, j + 1); k < kEnd; k++) {
        IbsCounts counts = counter.Count(matrix, j, k);
        PairRecord& record = records[slots.start[j] + (k - j - 1)];
        record.person1 = static_cast<uint32_t>(j);
        record.person2 = static_cast<uint32_t>(k);
        record.ibs1 = counts.ibs1;
        record.ibs2 = counts.ibs2;
        record.markers = counts.Markers();
        record.relationship = RelationshipClass::Unrelated;
      }
    }
  }
}

// Classifies the pairs within each family (pairs across families are
// Unrelated), one kinship table per family.
void ClassifyFamilyPairs(const Pedigree& pedigree, const PairSlots& slots, PairRecord* records) {
  PairClassifier classifier(pedigree);
  Kinship kinship;
  for (int f = 0; f < pedigree.familyCount; f++) {
    Family& family = *pedigree.families[f];
    kinship.Setup(family);
    for (int j = family.first; j <= family.last; j++) {
      for (int k = j + 1; k <= family.last; k++) {
        PairRecord& record = records[slots.start[j] + (k - j - 1)];
        if (record.markers == 0) continue;
        record.relationship = classifier.Classify(j, k, kinship);
      }
    }
  }
}

// Moves the pairs typed at a common marker to the front, in slot order,
// and numbers them in that order.
void DropUntypedPairs(std::vector<PairRecord>& records) {
  size_t kept = 0;
  for (size_t i = 0; i < records.size(); i++) {
    if (records[i].markers == 0) continue;
    records[kept] = records[i];
    records[kept].analysisIndex = static_cast<uint32_t>(kept);
    kept++;
  }
  records.resize(kept);
}

// Bytes of the Linkage input: the text's own size, or the size of the file
// at path; -1 when the path names no regular file (its size is unknown).
int64_t InputBytes(const char* path, const std::string_view* text) {
  if (text != nullptr) return static_cast<int64_t>(text->size());
  return RegularFileBytes(path);
}

// Refuses a layout that no line of the input could fill before building it:
// a line of n columns takes at least 2n - 1 bytes. So a huge count (a
// large negative skip makes one) is refused at once instead of registering
// millions of markers first.
void CheckLayoutFits(const AnalysisOptions& options, int64_t inputBytes) {
  if (inputBytes < 0) return;
  const int64_t skipped = std::max(options.skipFirst, 0);
  const int64_t columns = 5 + skipped + 2 * int64_t{std::max(options.markers, 0)};
  if (2 * columns - 1 <= inputBytes) return;
  RaiseError(
      "Loading Pedigree...\nThe pedigree file holds %lld bytes, too few for one line of the "
      "%lld columns asked for (%d markers of two columns after %lld skipped)",
      static_cast<long long>(inputBytes), static_cast<long long>(columns), options.markers,
      static_cast<long long>(skipped));
}

// Reads Linkage text (from path, or text when given: the whole input in
// memory); with a marker map beside path, only the markers on the chosen
// chromosomes are loaded.
void BuildLayoutAndRead(const char* path, const std::string_view* text,
                        const AnalysisOptions& options, Pedigree& pedigree) {
  CheckLayoutFits(options, InputBytes(path, text));
  std::vector<char> chosen;
  const std::string map = text != nullptr ? std::string() : MarkerMapBeside(path);
  if (!map.empty()) chosen = ChosenMapMarkers(map, path, options.markers, options.chromosomes);
  BuildLoadLayout(pedigree, options.skipFirst, options.markers, chosen);
  const StopRequest stop = ReportedProgress(options.progress).AsStopRequest();
  if (text != nullptr) {
    RaiseIfError(pedigree.ReadText(text->data(), text->size(), stop));
  } else {
    RaiseIfError(pedigree.LoadFile(path, stop));
  }
}

// The registry index of every loaded marker, in load order.
std::vector<int> LoadedMarkerIndexes(const Pedigree& pedigree) {
  std::vector<int> indexes;
  const PedigreeDescription& columns = pedigree.columns;
  for (int c = 0; c < columns.columnCount; c++) {
    if (columns.columnTypes[c] == ColumnType::Marker) indexes.push_back(columns.columnIndexes[c]);
  }
  return indexes;
}

// Refuses a load whose pairs could not be counted or held.
void CheckPairsOf(const Pedigree& pedigree, const AnalysisOptions& options) {
  const int64_t bound = PairBound(pedigree, options.allPairs);
  CheckPairBound(pedigree.personCount, bound, PairLimit(options.assumedPhysicalMemory),
                 options.allPairs);
}

// Reads the input at path into pedigree (new and empty) and returns its
// genotypes; checks the pair bound as soon as the persons are known.
// text, when given, is the whole Linkage input in memory (path only names
// it).
GenotypeMatrix LoadGenotypes(const char* path, const std::string_view* text,
                             const AnalysisOptions& options, Pedigree& pedigree,
                             AnalysisTimings* timings, bool checkPairBound = true) {
  ReportedProgress progress(options.progress);
  auto start = std::chrono::steady_clock::now();
  GenotypeMatrix matrix;
  switch (options.form) {
    case InputForm::Linkage: {
      if (options.markers > MaxPairMarkers) {
        RaiseError("The pedigree has %d markers, but at most %lld can be compared.",
                   options.markers, static_cast<long long>(MaxPairMarkers));
      }
      BuildLayoutAndRead(path, text, options, pedigree);
      if (timings != nullptr) timings->read = SecondsSince(start);
      progress.CheckStop();
      if (checkPairBound) CheckPairsOf(pedigree, options);
      start = std::chrono::steady_clock::now();
      matrix = GenotypeMatrix::FromPedigree(pedigree, LoadedMarkerIndexes(pedigree), options.threads);
      // From here on the matrix holds the genotypes: the pairs and the
      // lists reuse the persons' copy's memory.
      pedigree.ReleaseGenotypes();
      if (timings != nullptr) timings->prepare = SecondsSince(start);
      progress.CheckStop();
      return matrix;
    }
    case InputForm::PlinkBinary: {
      PlinkFileset fileset(path);
      fileset.Open(options.chromosomes, pedigree);
      progress.CheckStop();
      if (checkPairBound) CheckPairsOf(pedigree, options);
      matrix = fileset.ReadGenotypes(pedigree, options.threads, options.progress);
      break;
    }
    case InputForm::Vcf: {
      VcfReadOptions read;
      read.chromosomes = options.chromosomes;
      read.haploidAsHomozygous = options.haploidAsHomozygous;
      read.threads = options.threads;
      read.progress = options.progress;
      matrix = ReadVcfGenotypes(path, options.pedigreeFile, read, pedigree);
      progress.CheckStop();
      if (checkPairBound) CheckPairsOf(pedigree, options);
      break;
    }
  }
  // The genotypes go straight into the matrix: reading is preparing.
  if (timings != nullptr) timings->read = SecondsSince(start);
  progress.CheckStop();
  return matrix;
}

}  // namespace

void BuildLoadLayout(Pedigree& pedigree, int skipFirst, int markers,
                     const std::vector<char>& chosen) {
  // Negative counts describe no columns; columnCount counts exactly the
  // columns described, so the layout stays consistent with itself.
  int skipped = skipFirst > 0 ? skipFirst : 0;
  int loaded = markers > 0 ? markers : 0;
  PedigreeDescription& columns = pedigree.columns;
  for (int i = 0; i < skipped; i++) {
    columns.columnTypes.push_back(ColumnType::Skip);
    columns.columnIndexes.Push(0);
  }
  TirveshString name;
  int named = 0;
  for (int i = 0; i < loaded; i++) {
    if (!chosen.empty() && !chosen[i]) {
      // A marker left out: its two allele columns are skipped.
      for (int allele = 0; allele < 2; allele++) {
        columns.columnTypes.push_back(ColumnType::Skip);
        columns.columnIndexes.Push(0);
      }
      continue;
    }
    name.Assign(named++);
    columns.columnTypes.push_back(ColumnType::Marker);
    columns.columnIndexes.Push(pedigree.registry.FindOrAddMarker(name));
  }
  columns.columnCount = static_cast<int>(columns.columnTypes.size());
  columns.columnTypes.push_back(ColumnType::End);
}

int IbsCount(const AllelePair& a, const AllelePair& b) {
  return IbsCountOfAlleles(static_cast<uint32_t>(a.allele1), static_cast<uint32_t>(a.allele2),
                           static_cast<uint32_t>(b.allele1), static_cast<uint32_t>(b.allele2));
}

int64_t PairBound(const Pedigree& pedigree, bool allPairs) {
  if (allPairs) return PairsAmong(pedigree.personCount);
  int64_t bound = 0;
  for (int f = 0; f < pedigree.familyCount; f++) {
    bound += PairsAmong(pedigree.families[f]->memberCount);
  }
  return bound;
}

int64_t PairLimitForMemory(int64_t physicalMemory) {
  const int64_t countLimit = INT_MAX;  // pair positions are 32-bit ints
  if (physicalMemory <= 0) return countLimit;
  int64_t memoryLimit = physicalMemory / 2 / BytesPerStoredPair;
  return memoryLimit < countLimit ? memoryLimit : countLimit;
}

int64_t PairLimit(int64_t assumedPhysicalMemory) {
  if (assumedPhysicalMemory > 0) return PairLimitForMemory(assumedPhysicalMemory);
  return PairLimitForMemory(MachinePhysicalMemory());
}

void CheckPairBound(int persons, int64_t pairs, int64_t limit, bool allPairs) {
  if (pairs <= limit) return;
  if (allPairs) {
    RaiseError(
        "The pedigree is too large to compare all pairs.\n"
        "%d individuals give %lld pairs, but at most %lld pairs can be held.\n"
        "Choose within-family pairs instead.",
        persons, static_cast<long long>(pairs), static_cast<long long>(limit));
  }
  RaiseError(
      "The pedigree is too large to compare the pairs within its families.\n"
      "%d individuals give %lld pairs, but at most %lld pairs can be held.",
      persons, static_cast<long long>(pairs), static_cast<long long>(limit));
}

void AnalysePairs(const GenotypeMatrix& matrix, bool allPairs, int threads, PairStore& store,
                  ProgressSink* sink) {
  ReportedProgress progress(sink);
  const Pedigree& pedigree = *store.pedigree;
  const int n = pedigree.personCount;
  store.records.clear();

  // Every pair gets its slot first; threads fill the slots of whole row
  // blocks, so the stored order is the loop order for any thread count.
  PairSlots slots = MakePairSlots(pedigree, allPairs);
  const int threadCount = ThreadCount(threads);
  std::vector<PairRecord> records = NewPairRecords(static_cast<size_t>(slots.total), threadCount);
  std::vector<RowBlock> blocks = MakeRowBlocks(slots, threadCount);

  progress.SetMaximum(n);
  progress.SetPosition(0);
  std::atomic<int> rowsDone{0};
  int shown = 0;
  // Runs on the calling thread after each of its tasks; a stop request
  // raised here ends the pair step once the other threads' tasks are done.
  auto showRowsDone = [&] {
    progress.CheckStop();
    if (rowsDone.load() == shown) return;
    shown = rowsDone.load();
    progress.SetPosition(shown);
  };
  RunTasks(
      threadCount, static_cast<int64_t>(blocks.size()),
      [&](int64_t b) {
        CountRowBlock(matrix, slots, blocks[b], records.data());
        rowsDone += blocks[b].last - blocks[b].first + 1;
      },
      showRowsDone);
  showRowsDone();  // the rows that other threads finished last

  ClassifyFamilyPairs(pedigree, slots, records.data());
  progress.CheckStop();
  DropUntypedPairs(records);
  store.records = std::move(records);
}

namespace {

// Analyses into loaded, a new store: the caller's store is replaced only
// when the whole analysis succeeded.
void Analyse(const char* path, const std::string_view* text, const AnalysisOptions& options,
             PairStore& loaded, AnalysisTimings* timings) {
  ReportedProgress progress(options.progress);
  progress.SetMaximum(1);
  progress.SetPosition(0);
  progress.Show();
  // The window (or bar) goes away however the analysis ends.
  struct HideAtEnd {
    ReportedProgress& progress;
    ~HideAtEnd() { progress.Hide(); }
  } hideAtEnd{progress};

  loaded.pedigree = std::make_unique<Pedigree>();
  Pedigree& pedigree = *loaded.pedigree;
  GenotypeMatrix matrix = LoadGenotypes(path, text, options, pedigree, timings);

  auto start = std::chrono::steady_clock::now();
  AnalysePairs(matrix, options.allPairs, options.threads, loaded, options.progress);
  loaded.genotypes = std::make_unique<GenotypeMatrix>(std::move(matrix));
  if (timings != nullptr) timings->pairs = SecondsSince(start);
}

// Runs load into a new store and moves it into store when it succeeded.
ErrorOutcome IntoNewStore(PairStore& store, const std::function<void(PairStore&)>& load) {
  PairStore loaded;
  ErrorOutcome outcome = CatchErrors([&] { load(loaded); });
  if (!outcome) store = std::move(loaded);
  return outcome;
}

}  // namespace

ErrorOutcome AnalysePedigreeFile(const char* path, const AnalysisOptions& options,
                                 PairStore& store, AnalysisTimings* timings) {
  return IntoNewStore(store, [&](PairStore& loaded) {
    Analyse(path, nullptr, options, loaded, timings);
  });
}

ErrorOutcome AnalysePedigreeText(std::string_view text, const AnalysisOptions& options,
                                 PairStore& store, AnalysisTimings* timings) {
  AnalysisOptions linkage = options;
  linkage.form = InputForm::Linkage;
  return IntoNewStore(store, [&](PairStore& loaded) {
    Analyse("", &text, linkage, loaded, timings);
  });
}

ErrorOutcome LoadPedigreeInput(const char* path, const AnalysisOptions& options,
                               PairStore& store, AnalysisTimings* timings) {
  return IntoNewStore(store, [&](PairStore& loaded) {
    loaded.pedigree = std::make_unique<Pedigree>();
    GenotypeMatrix matrix =
        LoadGenotypes(path, nullptr, options, *loaded.pedigree, timings, false);
    loaded.genotypes = std::make_unique<GenotypeMatrix>(std::move(matrix));
  });
}

}  // namespace pelmark
