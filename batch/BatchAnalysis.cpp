// The steps of a batch run from the input to the listed pairs.
#include "batch/BatchAnalysis.h"

#include <chrono>

#include "analysis/ChromosomeChoice.h"
#include "analysis/GenotypeSources.h"
#include "analysis/MarkerMap.h"
#include "analysis/PairOrder.h"
#include "analysis/PairScoring.h"
#include "analysis/PedigreeProbe.h"
#include "batch/BatchRun.h"
#include "pedigree/Family.h"
#include "pedigree/Pedigree.h"
#include "pedigree/Person.h"

namespace pelmark::batch {

namespace {

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string FileNameOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

InputCheck Refused(int status, const std::string& message) {
  InputCheck check;
  check.status = status;
  check.message = message;
  return check;
}

}  // namespace

// Checks what can be refused before the full analysis. Status tells the two kinds of refusal
// apart: UsageExitStatus for options that do not suit the input, FailureExitStatus for a Linkage
// input the probe rejects. When inputText is given it is probed in place of the file, but the path
// still decides the form, names the input in messages and locates the map.
InputCheck CheckInput(const BatchOptions& options, const std::string* inputText) {
  const InputForm form = InputFormOf(options.pedigreeFile);
  if (form != InputForm::Linkage) {
    if (NeedsPedigreeFile(form) && options.vcfPedigreeFile.empty()) {
      return Refused(UsageExitStatus,
                     "pelmark-batch: " + options.pedigreeFile +
                         " is a VCF or BCF file: --pedigree FILE must name its persons");
    }
    // Only Linkage input has its data columns counted here, so for other forms markers keeps its
    // default.
    return InputCheck();
  }
  int dataColumns = 0;
  std::string probeProblem;
  if (!(inputText != nullptr ? ProbePedigreeText(inputText->data(), inputText->size(),
                                                 &dataColumns, &probeProblem)
                             : ProbePedigreeFile(options.pedigreeFile.c_str(), &dataColumns,
                                                 &probeProblem))) {
    // The probe may fail without giving a reason, in which case the general text stands in for it.
    return Refused(
        FailureExitStatus,
        "There is a problem with the pedigree file\n" + options.pedigreeFile + ": " +
            (!probeProblem.empty()
                 ? probeProblem
                 : "cannot be read, or its first line does not hold the five leading columns and "
                   "at least two data columns"));
  }
  // The count can be zero or less when the skips use up all the columns, hence the test for <= 0
  // rather than for 0.
  const int markers = LoadedMarkerCount(dataColumns, options.skipFirst, options.skipLast);
  if (markers <= 0) {
    return Refused(UsageExitStatus,
                   "pelmark-batch: no markers to load: the file has " +
                       std::to_string(dataColumns) + " data columns, and skipping " +
                       std::to_string(options.skipFirst) + " first and " +
                       std::to_string(options.skipLast) + " last leaves " +
                       std::to_string(markers) + " markers (two columns each)");
  }
  if (!options.chromosomes.empty() && MarkerMapBeside(options.pedigreeFile).empty()) {
    return Refused(UsageExitStatus,
                   "pelmark-batch: --chromosomes chooses markers of Linkage text only by the "
                   "PLINK .map beside it (the file's name with .map), and " +
                       options.pedigreeFile + " has none");
  }
  InputCheck check;
  check.markers = markers;
  return check;
}

// Translates the command's options for the analysis. The progress sink is not among them:
// AnalyseAndScore adds it afterwards. Both file options matter here, as pedigreeFile decides the
// input form while vcfPedigreeFile becomes the analysis's separate pedigree file.
AnalysisOptions AnalysisOptionsFor(const BatchOptions& options, int markers) {
  AnalysisOptions analysis;
  analysis.skipFirst = options.skipFirst;
  analysis.markers = markers;
  analysis.allPairs = options.allPairs;
  analysis.threads = options.threads;
  analysis.form = InputFormOf(options.pedigreeFile);
  analysis.pedigreeFile = options.vcfPedigreeFile;
  analysis.haploidAsHomozygous = options.haploidAsHomozygous;
  std::string listError;  // the list was checked with the options
  if (!options.chromosomes.empty())
    ChromosomeChoice::Parse(options.chromosomes, &analysis.chromosomes, &listError);
  return analysis;
}

// Runs the stages in their required order: the analysis fills the store, scoring works on its
// pairs, and ordering needs the scores. The times pointer must not be null, as every stage writes
// through it.
ErrorOutcome AnalyseAndScore(const BatchOptions& options, int markers,
                             const std::string* inputText, ProgressSink* progress,
                             PairStore& store, StageTimes* times) {
  AnalysisOptions analysis = AnalysisOptionsFor(options, markers);
  analysis.progress = progress;
  const ErrorOutcome failure =
      inputText != nullptr
          ? AnalysePedigreeText(*inputText, analysis, store, &times->analysis)
          : AnalysePedigreeFile(options.pedigreeFile.c_str(), analysis, store, &times->analysis);
  // On failure the pairs are neither scored nor ordered, and the score and order times stay
  // untouched.
  if (failure) return failure;
  auto start = std::chrono::steady_clock::now();
  // AssignScores runs first, since its result is an argument of SetAxisRanges; the score time
  // therefore covers both.
  SetAxisRanges(store,
                AssignScores(store, options.scoreMethod, options.minGenotypes, options.threads));
  times->score = SecondsSince(start);
  start = std::chrono::steady_clock::now();
  OrderPairsByScore(store, options.threads);
  times->order = SecondsSince(start);
  return std::nullopt;
}

// Returns an empty string when the family exists, otherwise the message to show. What FindFamily
// returns is not taken as proof: some person in its range must carry an identifier that compares
// equal to the one asked for. If none does, the family found serves only as the suggestion in the
// message.
std::string FamilyProblem(const PairStore& store, const std::string& family) {
  Pedigree& pedigree = *store.pedigree;
  Family* found = pedigree.FindFamily(family.c_str());
  if (found != nullptr) {
    // The range includes last, so a family with first 4 and last 6 has three persons to compare.
    for (int i = found->first; i <= found->last; i++) {
      if (pedigree.persons[i]->familyId.Compare(family.c_str()) == 0) return "";
    }
  }
  std::string message = "pelmark-batch: there is no family " + family + " in the pedigree file";
  if (found != nullptr) message += std::string(" (did you mean ") + found->familyId.Text() + "?)";
  return message;
}

ChartView MakeChartView(const BatchOptions& options) {
  ChartView view;
  view.chartTitle =
      options.titleGiven ? options.title.c_str() : FileNameOf(options.pedigreeFile).c_str();
  view.selectedFamily = options.family.c_str();
  view.minGenotypes = options.minGenotypes;
  // Copied class by class, so both arrays must hold at least RelationshipClassCount entries.
  for (int c = 0; c < RelationshipClassCount; c++) view.classVisible[c] = options.classVisible[c];
  view.forPaper = !options.plainChart;
  view.drawingThreads = options.threads;
  return view;
}

// Walks the records from last to first, so it relies on OrderPairsByScore having run. A negative
// top means no limit, and 0 visits nothing.
void ForEachListedPair(const PairStore& store, const ListedPairFilter& listed, int top,
                       const std::function<void(const PairRecord&)>& visit) {
  int visited = 0;
  for (auto record = store.records.rbegin(); record != store.records.rend(); ++record) {
    if (top >= 0 && visited >= top) break;
    // Pairs the filter rejects do not count towards top: with records a, b, c, d, top 2 and c
    // rejected, the visits are d and b.
    if (!listed.Lists(*record)) continue;
    visit(*record);
    visited++;
  }
}

// Passes on the same score method and genotype minimum that AnalyseAndScore gives to AssignScores,
// so persons are ranked under the settings the pairs were scored with. Change them in both places
// together.
std::vector<PersonSuspect> RankedSuspects(const BatchOptions& options, const PairStore& store,
                                          const MendelCounts& mendel) {
  SuspectOptions suspects;
  suspects.scoreMethod = options.scoreMethod;
  suspects.minGenotypes = options.minGenotypes;
  suspects.threads = options.threads;
  return RankPersons(store, suspects, mendel);
}

}  // namespace pelmark::batch
