// The pair analysis: reads a pedigree file and stores, for every compared
// pair with at least one marker typed in both persons, its IBS counts and
// relationship class, in a PairStore the caller owns.
#ifndef PELMARK_ANALYSIS_PAIRANALYSIS_H_
#define PELMARK_ANALYSIS_PAIRANALYSIS_H_

#include <cstdint>

#include <string>
#include <string_view>
#include <vector>

#include "analysis/ChromosomeChoice.h"
#include "analysis/GenotypeMatrix.h"
#include "analysis/GenotypeSources.h"
#include "analysis/PairStore.h"
#include "analysis/Progress.h"
#include "lib/Error.h"
#include "pedigree/Pedigree.h"
#include "pedigree/Person.h"

namespace pelmark {

// Fills the column layout of a new, empty pedigree: skipFirst
// ColumnType::Skip columns, then `markers` ColumnType::Marker columns named
// "0", "1", ..., each with its registry index (FindOrAddMarker), then
// ColumnType::End. A negative count gives no columns of its kind. When
// chosen is not empty (one entry per marker), a marker whose entry is 0
// becomes two ColumnType::Skip columns and the kept markers are named "0",
// "1", ... in order.
void BuildLoadLayout(Pedigree& pedigree, int skipFirst, int markers,
                     const std::vector<char>& chosen = {});

// IBS count (0, 1 or 2) of two typed genotypes.
int IbsCount(const AllelePair& a, const AllelePair& b);

// The number of unordered pairs among n persons, n(n-1)/2, in 64 bits.
inline int64_t PairsAmong(int64_t n) { return n * (n - 1) / 2; }

// The number of pairs the chosen mode can produce for a prepared pedigree:
// n(n-1)/2 for all pairs, the sum of f(f-1)/2 over the families otherwise.
int64_t PairBound(const Pedigree& pedigree, bool allPairs);

// Memory one stored pair costs.
const int64_t BytesPerStoredPair = sizeof(PairRecord);

// The most pairs one analysis may store on a machine with physicalMemory
// bytes: what half of that memory holds at BytesPerStoredPair, and never
// more than a 32-bit count can count. physicalMemory <= 0 (unknown) gives
// the 32-bit cap.
int64_t PairLimitForMemory(int64_t physicalMemory);
// PairLimitForMemory of assumedPhysicalMemory bytes when it is positive
// (tests), otherwise of this machine's physical memory (sysconf).
int64_t PairLimit(int64_t assumedPhysicalMemory = 0);
// Raises an Error (RaiseError) naming persons, pairs and limit (and
// suggesting within-family pairs when allPairs) when pairs > limit.
void CheckPairBound(int persons, int64_t pairs, int64_t limit, bool allPairs);

// How to read and compare.
struct AnalysisOptions {
  int skipFirst = 0;      // data columns skipped before the markers
  int markers = 0;        // markers loaded after them
  bool allPairs = false;  // every two persons, not only family members
  int threads = 0;        // threads of the pair step; 0: one per core
  // The input's form; skipFirst and markers apply to Linkage text only.
  InputForm form = InputForm::Linkage;
  std::string pedigreeFile;          // the persons of a VCF or BCF input
  // The markers taken: of PLINK and VCF inputs, and of Linkage text with a
  // marker map beside it (MarkerMap.h).
  ChromosomeChoice chromosomes;
  bool haploidAsHomozygous = false;  // VCF: a haploid call as two copies
  // Where progress goes and whether to stop (not owned; nullptr: none).
  ProgressSink* progress = nullptr;
  // Physical memory the pair limit assumes instead of the machine's (tests
  // simulate a small machine with it); 0: the machine's own.
  int64_t assumedPhysicalMemory = 0;
};

// Wall seconds of the stages of one analysis.
struct AnalysisTimings {
  double read = 0;     // reading and checking the pedigree file
  double prepare = 0;  // the genotype matrix and the persons' keys
  double pairs = 0;    // comparing and classifying the pairs
};

// Analyses the input at path into a new store and, when that succeeded,
// moves it into store (replacing its pedigree and pairs); on failure store
// keeps what it held and the Error comes back. The input is read in
// options.form: Linkage text read with BuildLoadLayout(options.skipFirst,
// options.markers) and, with a marker map beside it, only the markers on
// the chosen chromosomes, a PLINK fileset (PlinkFileset.h), or a VCF or BCF file
// with options.pedigreeFile (VcfGenotypes.h). Compares every
// two members of each family (allPairs false) or every two persons
// (allPairs true), the earlier in person order as person1, and stores in
// loop order each pair with at least one marker typed in both, with its
// relationship class, score 0, and keeps the genotype matrix in
// store.genotypes. The
// result does not depend on the thread count. Reports progress through
// options.progress, from the calling thread, and stops with an
// ErrorKind::Cancelled error as soon as it asks to. Every problem in the
// file, a pair count beyond PairLimit, and a Linkage layout wider than any
// line the file's size can hold, are ErrorKind::Input errors; memory
// running out is ErrorKind::OutOfMemory. The caller scores the pairs
// afterwards (PairScoring.h). timings, when given, receives the time of
// each stage.
[[nodiscard]] ErrorOutcome AnalysePedigreeFile(const char* path, const AnalysisOptions& options,
                                               PairStore& store,
                                               AnalysisTimings* timings = nullptr);

// As AnalysePedigreeFile for Linkage text held in memory (options.form is
// taken as Linkage): the whole input read once, as from a pipe.
[[nodiscard]] ErrorOutcome AnalysePedigreeText(std::string_view text,
                                               const AnalysisOptions& options, PairStore& store,
                                               AnalysisTimings* timings = nullptr);

// Reads the input at path into store's pedigree and genotypes, as
// AnalysePedigreeFile does, but compares no pairs and so sets no bound on
// their count (for callers that stream the pairs, PairStream.h). As there,
// store changes only when the load succeeded.
[[nodiscard]] ErrorOutcome LoadPedigreeInput(const char* path, const AnalysisOptions& options,
                                             PairStore& store,
                                             AnalysisTimings* timings = nullptr);

// The pair step on store.pedigree (prepared) with its genotypes in matrix:
// replaces store's pairs as AnalysePedigreeFile describes, reporting to
// progress (when given) from the calling thread. A step inside a load: a
// stop request or memory running out is raised (lib/Error.h), for the
// caller's CatchErrors.
void AnalysePairs(const GenotypeMatrix& matrix, bool allPairs, int threads, PairStore& store,
                  ProgressSink* progress = nullptr);

}  // namespace pelmark

#endif  // PELMARK_ANALYSIS_PAIRANALYSIS_H_
