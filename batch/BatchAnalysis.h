// BatchAnalysis: the steps of a batch run from the input to the pairs its
// lists hold, shared by the batch tool (BatchRun.cpp) and the Python
// module: the input checked as the tool checks it, the analysis scored and
// ordered as the Load command does, and the listed pairs in the lists'
// order (most outlying first), with the persons list's ranking.
#ifndef PELMARK_BATCH_BATCHANALYSIS_H_
#define PELMARK_BATCH_BATCHANALYSIS_H_

#include <functional>
#include <string>
#include <vector>

#include "analysis/ChartDrawing.h"
#include "analysis/MendelErrors.h"
#include "analysis/PairAnalysis.h"
#include "analysis/PairEvidence.h"
#include "analysis/PairStore.h"
#include "analysis/PersonSuspects.h"
#include "analysis/Progress.h"
#include "batch/BatchOptions.h"

namespace pelmark::batch {

// What checking the run's input found: status 0 and the markers to load
// (Linkage text; 0 for the other forms, which say how many they hold), or
// the exit status to end with and the tool's message (its lines separated
// by '\n').
struct InputCheck {
  int status = 0;
  std::string message;
  int markers = 0;
};

// Checks the input of options as the Load dialog does: a VCF or BCF file
// needs --pedigree; Linkage text (held in *inputText when not null, as read
// from a pipe) must show its columns, leave markers after the skipped
// columns and have a marker map beside it when --chromosomes is given.
InputCheck CheckInput(const BatchOptions& options, const std::string* inputText);

// Wall seconds of every stage of a run, for --timings.
struct StageTimes {
  AnalysisTimings analysis;
  double score = 0, order = 0, draw = 0, write = 0;
};

// How the core is to read and compare the input of options, with markers
// from CheckInput (no progress sink).
AnalysisOptions AnalysisOptionsFor(const BatchOptions& options, int markers);

// Analyses the input of options (or *inputText) into store with markers
// from CheckInput, reporting to progress (may be null), then scores and
// orders the pairs and sets the axis ranges, as the Load command does.
// When the analysis fails, store is left as it was and the core's error
// comes back.
[[nodiscard]] ErrorOutcome AnalyseAndScore(const BatchOptions& options, int markers,
                                           const std::string* inputText, ProgressSink* progress,
                                           PairStore& store, StageTimes* times);

// "" when --family names a family of the store's pedigree exactly as some
// person's family is written there (the chart's filter finds the family
// ignoring case but then compares the persons' identifiers with case);
// otherwise the tool's message.
std::string FamilyProblem(const PairStore& store, const std::string& family);

// The chart's view of options: title, family, minimum genotypes, classes.
ChartView MakeChartView(const BatchOptions& options);

// The pairs the lists hold: the shown ones, with --min-score only those
// scoring at least that, and with --flagged-only only those whose evidence
// contradicts the pedigree. Callable from several threads at once. The
// store, view, flags and options must outlive it.
class ListedPairFilter {
 public:
  ListedPairFilter(const PairStore& store, const ChartView& view, const EvidenceSource* flags,
                   const ScaleOptions& scale)
      : shown(store, view), flags(flags), scale(scale) {}
  bool Lists(const PairRecord& record) const {
    return shown.Shows(record) && (!scale.minScoreGiven || record.score >= scale.minScore) &&
           (flags == nullptr || flags->Of(record).flagged);
  }

 private:
  ShownPairFilter shown;
  const EvidenceSource* flags;  // null: every shown pair
  const ScaleOptions& scale;    // --min-score
};

// Calls visit for the first top listed pairs (every one when top < 0),
// most outlying first: the rows of the lists in order.
void ForEachListedPair(const PairStore& store, const ListedPairFilter& listed, int top,
                       const std::function<void(const PairRecord&)>& visit);

// Every person of the store, most suspect first, as --persons lists them
// (mendel: the Mendel counts of the store's trios).
std::vector<PersonSuspect> RankedSuspects(const BatchOptions& options, const PairStore& store,
                                          const MendelCounts& mendel);

}  // namespace pelmark::batch

#endif  // PELMARK_BATCH_BATCHANALYSIS_H_
