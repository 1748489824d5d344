// The batch tool's streamed runs, their shard steps and the merge.
#include "batch/StreamRun.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "analysis/ChartDrawing.h"
#include "analysis/GenotypeSources.h"
#include "analysis/PairAnalysis.h"
#include "analysis/PairEvidence.h"
#include "analysis/PairList.h"
#include "analysis/PairStream.h"
#include "analysis/PairSums.h"
#include "analysis/PersonTallies.h"
#include "analysis/ParallelWork.h"
#include "batch/BatchAnalysis.h"
#include "batch/BatchRun.h"
#include "batch/DrawingModule.h"
#include "batch/HtmlReport.h"
#include "batch/OutputFiles.h"
#include "batch/PairParts.h"
#include "batch/PairTexts.h"
#include "batch/PersonTexts.h"
#include "batch/StreamChart.h"
#include "batch/StreamReport.h"
#include "batch/TerminalProgress.h"
#include "drawing/ChartFormat.h"
#include "pedigree/Family.h"
#include "pedigree/Pedigree.h"
#include "pedigree/Person.h"

namespace pelmark::batch {

namespace {

// Runs the analysis without holding every pair: a first pass adds up class sums, unless a sums
// file supplies them, and a second scores the pairs against those sums. RunStreamed loads the
// input, picks the pair space and its shard, and either stops at a sums file or fills a PairPart,
// which goes to a part file or to WritePartOutputs. RunMerge builds the same kind of PairPart from
// part files and ends in the same WritePartOutputs. RunMergeSums adds up the shards' sums files
// between the two passes. Workers keep their own results, which are joined after each pass.
void Report(const std::string& message) {
  std::fprintf(stderr, "pelmark-batch: %s\n", message.c_str());
  std::fflush(stderr);
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string FileNameOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Line feeds in the file at path (0 when it cannot be read).
int64_t LinesOf(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return 0;
  // Reads 1 MiB at a time, so memory does not grow with the file. A last line without a line feed
  // is not counted, which an estimate can bear.
  std::vector<char> buffer(1 << 20);
  int64_t lines = 0;
  size_t got = 0;
  while ((got = std::fread(buffer.data(), 1, buffer.size(), file)) > 0) {
    lines += std::count(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(got), '\n');
  }
  std::fclose(file);
  return lines;
}

// About the number of persons of the input, from the lines of the file
// that lists them, before anything is read.
int64_t PersonsEstimate(const BatchOptions& options) {
  switch (InputFormOf(options.pedigreeFile)) {
    case InputForm::Linkage:
      return LinesOf(options.pedigreeFile);
    case InputForm::PlinkBinary: {
      std::string prefix = options.pedigreeFile;
      // The name may be given with or without .bed: both cohort.bed and cohort lead to cohort.fam.
      // The size test keeps a bare .bed from becoming an empty prefix.
      if (prefix.size() > 4 && prefix.compare(prefix.size() - 4, 4, ".bed") == 0) {
        prefix.resize(prefix.size() - 4);
      }
      return LinesOf(prefix + ".fam");
    }
    case InputForm::Vcf:
      return LinesOf(options.vcfPedigreeFile);
  }
  return 0;
}

// Layout, pair filter and drawing all take their view from here, so that the squares kept are
// those the chart will show.
ChartView MakeView(const BatchOptions& options, const std::string& defaultTitle) {
  ChartView view;
  view.chartTitle = options.titleGiven ? options.title.c_str() : defaultTitle.c_str();
  view.selectedFamily = options.family.c_str();
  view.minGenotypes = options.minGenotypes;
  for (int c = 0; c < RelationshipClassCount; c++) view.classVisible[c] = options.classVisible[c];
  view.forPaper = !options.plainChart;
  return view;
}

// The format and size of the chart the options ask for (a part file's
// squares are picked for the chart --chart and --size name, PNG without).
void ChartChoice(const BatchOptions& options, ChartFormat* format) {
  *format = ChartFormat::Png;
  if (!options.chartFile.empty()) ChartFormatOf(options.chartFile, format);
}

// ----- outputs ---------------------------------------------------------

struct NamedOutput {
  const char* option;
  std::string path;
};

bool OutputsUsable(const std::vector<NamedOutput>& outputs) {
  // Paths are resolved before comparing, so two spellings of one file count as the same. The test
  // runs over every pair, i against each later j, before any path is probed on its own.
  for (size_t i = 0; i < outputs.size(); i++) {
    for (size_t j = i + 1; j < outputs.size(); j++) {
      if (ResolvedOutputPath(outputs[i].path) == ResolvedOutputPath(outputs[j].path)) {
        Report(std::string(outputs[i].option) + " and " + outputs[j].option +
               " name the same file: " + outputs[j].path);
        return false;
      }
    }
  }
  for (const NamedOutput& output : outputs) {
    std::string problem = OutputPathProblem(output.path);
    if (!problem.empty()) {
      std::fprintf(stderr, "Error opening output file!\n%s: %s\n", output.path.c_str(),
                   problem.c_str());
      return false;
    }
  }
  return true;
}

std::vector<NamedOutput> ListOutputs(const BatchOptions& options) {
  std::vector<NamedOutput> outputs;
  if (!options.summaryFile.empty()) outputs.push_back({"--summary", options.summaryFile});
  if (!options.tableFile.empty()) outputs.push_back({"--table", options.tableFile});
  if (!options.chartFile.empty()) outputs.push_back({"--chart", options.chartFile});
  if (!options.personsFile.empty()) outputs.push_back({"--persons", options.personsFile});
  if (!options.mendelFile.empty()) outputs.push_back({"--mendel", options.mendelFile});
  if (!options.htmlFile.empty()) outputs.push_back({"--html", options.htmlFile});
  // A run with no output option still writes its pairs, as a summary on standard output.
  if (outputs.empty()) outputs.push_back({"--summary", StandardOutputName});
  return outputs;
}

// Returns false after telling the user which path failed and whether earlier outputs had already
// been written, so callers just turn it into an exit status.
bool Write(const std::vector<PendingOutput>& outputs) {
  OutputFailure failure;
  if (WriteOutputs(outputs, &failure)) return true;
  std::fprintf(stderr, "%s\n%s%s\n",
               failure.openFailed ? "Error opening output file!" : "Error writing output file!",
               failure.path.c_str(),
               failure.somethingWritten ? ": some outputs were written before it"
                                        : ": no output file was changed");
  return false;
}

// Whether the lists of these options hold a kept pair.
class ListRules {
 public:
  explicit ListRules(const BatchOptions& options) : options(options) {}
  bool Lists(const KeptPair& pair) const {
    const PairRecord& r = pair.record;
    // The limit is exclusive: with minGenotypes 100, a pair with 100 markers is left out and one
    // with 101 is in. Both passes make the same comparison.
    if (static_cast<int64_t>(r.markers) <= options.minGenotypes) return false;
    if (!options.classVisible[ClassIndex(r.relationship)]) return false;
    if (!options.family.empty() && pair.family1 != options.family &&
        pair.family2 != options.family) {
      return false;
    }
    // Written as a negation so that a NaN score, for which >= is false, is left out too.
    if (options.scale.minScoreGiven && !(r.score >= options.scale.minScore)) return false;
    return !options.flaggedOnly || pair.flagged;
  }

 private:
  const BatchOptions& options;
};

// Returns a producer that builds the list's text when it is called rather than now. part and
// options are captured by reference and must live until the output is written; the header is
// copied.
ByteProducer ProduceLines(const PairPart& part, const BatchOptions& options, std::string header,
                          bool table) {
  return [&part, &options, header, table](const ByteWriter& write) {
    std::string text = header;
    const ListRules rules(options);
    int written = 0;
    for (const KeptPair& pair : part.kept) {
      // Counts lines written, not pairs looked at, so pairs the rules drop do not use up the
      // limit; a negative top means no limit.
      if (options.top >= 0 && written >= options.top) break;
      if (!rules.Lists(pair)) continue;
      text += table ? pair.tableLine : pair.summaryLine;
      written++;
      // Text goes out in pieces of about 1 MiB, so a long list is not held whole a second time.
      if (text.size() >= (1 << 20)) {
        if (!write(text.data(), text.size())) return false;
        text.clear();
      }
    }
    return write(text.data(), text.size());
  };
}

// Writes the lists and the chart of part as the options ask.
int WritePartOutputs(const BatchOptions& options, const PairPart& part, DrawingOnDemand& drawing,
                     double* drawSeconds) {
  std::vector<NamedOutput> requested = ListOutputs(options);
  std::string chartBytes, personsText, mendelText, reportPage;
  std::vector<PendingOutput> outputs;
  // Made before the loop because the --persons file and the JSON of --html both take this text.
  if (!options.personsFile.empty()) {
    const PersonPart& people = part.people;
    personsText = PersonsText(people.basis.persons,
                              RankTallies(people.basis, people.tallies, people.mendelCounts));
  }
  for (const NamedOutput& output : requested) {
    PendingOutput pending{output.path, nullptr};
    if (std::string(output.option) == "--chart") {
      auto start = std::chrono::steady_clock::now();
      DrawingModule* module = drawing.Get();
      if (module == nullptr) return FailureExitStatus;
      ChartFormat format;
      ChartChoice(options, &format);
      const PairStore store = ChartStoreOf(part);
      const ChartView view = MakeView(options, part.title);
      if (!module->RenderChart(store, view, format, options.chartWidth, options.chartHeight,
                               &chartBytes)) {
        Report("the chart could not be drawn into " + output.path);
        return FailureExitStatus;
      }
      *drawSeconds += SecondsSince(start);
      pending.produce = ProduceText(chartBytes);
    } else if (std::string(output.option) == "--persons") {
      pending.produce = ProduceText(personsText);
    } else if (std::string(output.option) == "--html") {
      auto start = std::chrono::steady_clock::now();
      if (drawing.Get() == nullptr) return FailureExitStatus;
      ReportPageParts pageParts;
      if (!ReadReportPageParts(*drawing.Get(), &pageParts)) {
        Report("the HTML report could not be made: its page is missing");
        return FailureExitStatus;
      }
      const ChartView view = MakeView(options, part.title);
      // The axes are worked out again from part.ranges, so a merged part, which brings no
      // placement of its own, takes the same route as a streamed one.
      std::string json = StreamReportJson(part.report, ReportPlacement(part.ranges, view), view);
      if (!personsText.empty()) AddPersonsToReportJson(personsText, &json);
      reportPage = MakeReportPage(pageParts, view.chartTitle.Text(), json);
      *drawSeconds += SecondsSince(start);
      pending.produce = ProduceText(reportPage);
    } else if (std::string(output.option) == "--mendel") {
      mendelText = MendelText(part.people.basis.persons, part.people.mendelCounts);
      pending.produce = ProduceText(mendelText);
    } else if (std::string(output.option) == "--table") {
      pending.produce = ProduceLines(part, options, PairTableHeader(), true);
    } else {
      pending.produce = ProduceLines(part, options, PairSummaryHeader(), false);
    }
    outputs.push_back(std::move(pending));
  }
  // The outputs are written together after all have been prepared, so a failed drawing returns
  // before this run writes any of them.
  return Write(outputs) ? 0 : FailureExitStatus;
}

// The progress bar of the passes over the pairs, on standard error when
// that is a terminal: the share of the pairs of both passes done so far.
// Workers add what they did; whichever finds the bar free redraws it.
class PassProgress {
 public:
  // At least 1, because Add divides by it and a run may have no pairs. Without a terminal, or when
  // quiet, bar stays null and the other methods do nothing.
  PassProgress(const BatchOptions& options, int64_t pairs) : pairs(std::max<int64_t>(pairs, 1)) {
    if (options.quiet || !isatty(fileno(stderr))) return;
    bar = std::make_unique<TerminalProgress>(stderr, false);
    bar->SetMaximum(Steps);
    bar->SetPosition(0);
    bar->Show();
  }
  ~PassProgress() {
    if (bar) bar->Hide();
  }
  void Add(size_t count) {
    if (!bar) return;
    // The atomic += yields the new total, other workers' pairs included. With try_to_lock a worker
    // does not wait for the drawing: if another holds the bar, this step goes undrawn and a later
    // one shows the progress.
    const int64_t now = done += static_cast<int64_t>(count);
    std::unique_lock<std::mutex> hold(drawing, std::try_to_lock);
    // With 4000 pairs in all and 1000 done, the bar stands at 1000 * 1000 / 4000 = 250 of 1000.
    // The min stops it at the end should more be added.
    if (hold.owns_lock()) bar->SetPosition(static_cast<int>(std::min(now, pairs) * Steps / pairs));
  }

 private:
  static const int Steps = 1000;
  const int64_t pairs;
  std::atomic<int64_t> done{0};
  std::mutex drawing;
  std::unique_ptr<TerminalProgress> bar;
};

// ----- the pairs --------------------------------------------------------

// Persons by "FID\tIID".
std::map<std::string, int> PersonIndexes(const Pedigree& pedigree) {
  std::map<std::string, int> indexes;
  for (int p = 0; p < pedigree.personCount; p++) {
    const Person& person = *pedigree.persons[p];
    // The tab keeps family AB, person C apart from family A, person BC. Were two persons to share
    // both identifiers, the later one would win.
    indexes[std::string(person.familyId.Text()) + "\t" + person.personId.Text()] = p;
  }
  return indexes;
}

// Reads the persons of a chosen-pairs file, `perLine` persons a line
// (FID IID each); blank lines are skipped. "" or the problem.
std::string ReadChosenPersons(const std::string& path, const Pedigree& pedigree, int perLine,
                              std::vector<int>* persons) {
  std::ifstream in(path);
  if (!in) return path + ": cannot be read";
  const std::map<std::string, int> indexes = PersonIndexes(pedigree);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    number++;
    std::istringstream words(line);
    std::vector<std::string> tokens;
    for (std::string token; words >> token;) tokens.push_back(token);
    if (tokens.empty()) continue;
    const std::string where = path + " line " + std::to_string(number) + ": ";
    if (static_cast<int>(tokens.size()) != 2 * perLine) {
      return where + (perLine == 1 ? "expected FID IID" : "expected FID1 IID1 FID2 IID2");
    }
    for (int i = 0; i < perLine; i++) {
      auto found = indexes.find(tokens[2 * i] + "\t" + tokens[2 * i + 1]);
      if (found == indexes.end()) {
        return where + "no person " + tokens[2 * i] + " " + tokens[2 * i + 1] +
               " in the pedigree";
      }
      // Persons are appended in file order, which MakeSpace relies on to pair neighbours up.
      persons->push_back(found->second);
    }
  }
  return "";
}

// The pairs the options compare; "" or the problem with a chosen-pairs file.
std::string MakeSpace(const BatchOptions& options, const Pedigree& pedigree, PairSpace* space,
                      std::string* kind) {
  // The chosen kind becomes part of the key in RunStreamed, so sums made for one kind of pair
  // choice are refused for another even when the pair counts are equal.
  std::vector<int> persons;
  if (!options.scale.versusFile.empty()) {
    std::string problem = ReadChosenPersons(options.scale.versusFile, pedigree, 1, &persons);
    if (!problem.empty()) return problem;
    *space = PairSpace::Versus(pedigree.personCount, persons);
    *kind = "versus";
  } else if (!options.scale.pairsFile.empty()) {
    std::string problem = ReadChosenPersons(options.scale.pairsFile, pedigree, 2, &persons);
    if (!problem.empty()) return problem;
    std::vector<std::pair<int, int>> pairs;
    // Persons read from a pairs file come two to a line, so entries 0 and 1 are the first pair, 2
    // and 3 the second.
    for (size_t i = 0; i + 1 < persons.size(); i += 2) pairs.emplace_back(persons[i], persons[i + 1]);
    *space = PairSpace::OfPairs(pedigree.personCount, pairs);
    *kind = "pairs";
  } else {
    *space = PairSpace::OfPedigree(pedigree, options.allPairs);
    *kind = options.allPairs ? "all" : "family";
  }
  return "";
}

// The first pass: the sums of the pairs at [begin, end).
PairSums SumStreamedPairs(const PairStreamer& streamer, int64_t begin, int64_t end,
                          const BatchOptions& options, PassProgress& progress) {
  const int threads = ThreadCount(options.threads);
  std::vector<PairSums> sums(threads);
  const int64_t minGenotypes = options.minGenotypes;
  streamer.Run(begin, end, threads, [&](int worker, const StreamedPair* pairs, size_t count) {
    // Summed apart and merged at the end, as SumPairs does: the workers'
    // sums share cache lines.
    PairSums piece;
    {
      // The inner block ends the adder before piece is merged below.
      PairSumsAdder s(&piece);
      for (size_t i = 0; i < count; i++) {
        const PairRecord& r = pairs[i].record;
        s.Add(IbsMean(r), IbsStdDev(r), r.relationship,
              static_cast<int64_t>(r.markers) > minGenotypes);
      }
    }
    // The totals are kept apart by worker index, so no lock is taken here.
    sums[worker].Merge(piece);
    progress.Add(count);
  });
  PairSums total;
  for (const PairSums& s : sums) total.Merge(s);
  return total;
}

// True when pair a orders before b: the scores first, as a quick test
// for the common case, then the whole order.
inline bool Before(const StreamedPair& a, const StreamedPair& b) {
  // NaN has no order under <, so scores with a NaN, like equal scores, are left to OrdersBefore,
  // which also takes the positions.
  if (a.record.score != b.record.score && !std::isnan(a.record.score) &&
      !std::isnan(b.record.score)) {
    return a.record.score < b.record.score;
  }
  return OrdersBefore(a.record, a.position, b.record, b.position);
}

// What one worker of the second pass keeps: the listed pairs (the most
// outlying `top` of them, as a heap whose front is the least outlying,
// when top >= 0) and the topmost shown pair at each centre pixel.
struct WorkerKeep {
  std::vector<StreamedPair> listed;
  std::vector<int32_t> grid;  // square index + 1 by pixel of the grid box; 0: none
  std::unordered_map<int64_t, int32_t> offGrid;  // the same for pixels outside it
  std::vector<StreamedPair> squares;
};

// The pixel box of the plot, with a margin, for the dense grid of squares.
struct GridBox {
  int left = 0, top = 0, width = 0, height = 0;
  int64_t Cell(int x, int y) const {
    // Outside the box the answer is -1, which sends the caller to the map. With left 98, top 48
    // and width 505, pixel (100, 50) is cell 2 * 505 + 2 = 1012.
    if (x < left || y < top || x >= left + width || y >= top + height) return -1;
    return int64_t{y - top} * width + (x - left);
  }
};

GridBox GridOf(const ChartGeometry& geometry) {
  GridBox box;
  // An empty box turns every pixel away, and KeepStreamedPairs offers no squares when the geometry
  // is not known.
  if (!geometry.known) return box;
  const ChartMapping& m = geometry.mapping;
  const int x0 = static_cast<int>(m.plotOriginX), x1 = static_cast<int>(m.plotOriginX + m.plotSpanX);
  const int y0 = static_cast<int>(m.plotOriginY), y1 = static_cast<int>(m.plotOriginY + m.plotSpanY);
  // min and abs let a span run in the negative direction. Edges at 100 and 600 give left 98 and
  // width 505, so pixels 98 to 602: two to spare on either side.
  box.left = std::min(x0, x1) - 2;
  box.top = std::min(y0, y1) - 2;
  box.width = std::abs(x1 - x0) + 5;
  box.height = std::abs(y1 - y0) + 5;
  return box;
}

// Offers a shown pair for the square at its pixel.
void OfferSquare(WorkerKeep& keep, const GridBox& box, int x, int y, const StreamedPair& pair) {
  const int64_t cell = box.Cell(x, y);
  int32_t* slot = nullptr;
  if (cell >= 0) {
    slot = &keep.grid[static_cast<size_t>(cell)];
  } else {
    // x fills the high half of the key and y the low half. The unsigned cast stops a negative y
    // from spreading its sign bits over x.
    slot = &keep.offGrid[(int64_t{x} << 32) ^ static_cast<uint32_t>(y)];
  }
  // The first square is stored as 1, since 0 stands for an empty pixel. At a filled slot a pair
  // takes over just when it orders later, that is, more outlying, and the number of squares does
  // not grow.
  if (*slot == 0) {
    keep.squares.push_back(pair);
    *slot = static_cast<int32_t>(keep.squares.size());
  } else if (Before(keep.squares[*slot - 1], pair)) {
    keep.squares[*slot - 1] = pair;
  }
}

// What the persons list gathers of the pairs of the second pass: each
// worker's tallies of the pairs across families.
struct PersonGathering {
  const PairWeigher* weigher = nullptr;
  const EvidenceSource* evidence = nullptr;
  std::vector<SuspectTallies> workers;
};

// A counted, scored pair as the persons list takes it, its kinship flag
// read only when it can weigh something.
WeighedPair Weighed(const PairWeigher& weigher, const EvidenceSource& evidence,
                    const PairRecord& record, int64_t position) {
  WeighedPair pair{record, position, false};
  if (weigher.IsCandidate(record)) pair.flagged = evidence.Of(record).flagged;
  return pair;
}

// The tallies of every pair of space within a family, at their positions
// in space. Each shard weighs them all: the blame its pairs across
// families share out needs them.
SuspectTallies TallyFamilyPairs(const Pedigree& pedigree, const GenotypeMatrix& matrix,
                                const PairSpace& space, const PairScorer& scorer,
                                const PairWeigher& weigher, const EvidenceSource& evidence,
                                int threads) {
  std::vector<std::pair<int, int>> pairs;
  std::vector<int64_t> positions;  // in space, by position among the family pairs
  for (int f = 0; f < pedigree.familyCount; f++) {
    const Family& family = *pedigree.families[f];
    // The family's persons stand side by side from first to last, and b starts after a, so a pair
    // is taken once: four persons give six pairs.
    for (int a = family.first; a <= family.last; a++) {
      for (int b = a + 1; b <= family.last; b++) {
        // A negative position marks a pair that is not among those compared, as can happen with
        // --versus or --pairs, so it gets no tally.
        const int64_t position = space.PositionOf(a, b);
        if (position < 0) continue;
        pairs.emplace_back(a, b);
        positions.push_back(position);
      }
    }
  }
  const PairSpace familySpace = PairSpace::OfPairs(pedigree.personCount, pairs);
  const PairStreamer streamer(pedigree, matrix, familySpace);
  std::vector<SuspectTallies> workers(ThreadCount(threads), SuspectTallies(pedigree.personCount));
  streamer.Run(0, familySpace.Total(), threads,
               [&](int worker, const StreamedPair* streamed, size_t count) {
                 for (size_t i = 0; i < count; i++) {
                   PairRecord r = streamed[i].record;
                   if (!weigher.Counts(r)) continue;
                   // The record is a copy, as the streamed pairs are const; it gets its score
                   // here, before it is weighed.
                   r.score = scorer.Score(IbsMean(r), IbsStdDev(r), r.relationship);
                   // streamed[i].position counts within familySpace; the table turns it back into
                   // the place in the whole space, the one that pairs across families carry. If
                   // the third family pair sits at 17 in space, position 2 becomes 17.
                   weigher.AddFamilyPair(
                       Weighed(weigher, evidence, r, positions[streamed[i].position]),
                       &workers[worker]);
                 }
               });
  SuspectTallies all(pedigree.personCount);
  for (const SuspectTallies& tallies : workers) weigher.Merge(tallies, &all);
  return all;
}

// The second pass: scores the pairs at [begin, end) and keeps what the
// outputs need in part (and in gathering, when not null, what the persons
// list needs).
void KeepStreamedPairs(const PairStreamer& streamer, int64_t begin, int64_t end,
                       const BatchOptions& options, const PairStore& store,
                       const PairScorer& scorer, const ChartView& view, PairPart& part,
                       PassProgress& progress, PersonGathering* gathering,
                       std::vector<ReportSquareKeeper>* reportKeepers) {
  const int threads = ThreadCount(options.threads);
  const ShownPairFilter shown(store, view);
  std::unique_ptr<EvidenceSource> evidence;
  if (options.flaggedOnly) evidence = std::make_unique<EvidenceSource>(store);
  const GridBox box = GridOf(part.geometry);
  std::vector<WorkerKeep> keeps(threads);
  for (WorkerKeep& keep : keeps) keep.grid.assign(int64_t{box.width} * box.height, 0);
  const int top = options.top;
  // The order is reversed because the standard heap keeps the greatest element in front: under it
  // the front is the least outlying pair, and sorting puts the most outlying first.
  auto after = [](const StreamedPair& a, const StreamedPair& b) { return Before(b, a); };

  streamer.Run(begin, end, threads, [&](int worker, const StreamedPair* pairs, size_t count) {
    WorkerKeep& keep = keeps[worker];
    for (size_t i = 0; i < count; i++) {
      StreamedPair pair = pairs[i];
      PairRecord& r = pair.record;
      if (static_cast<int64_t>(r.markers) <= options.minGenotypes) continue;  // not shown
      const double mean = IbsMean(r), sd = IbsStdDev(r);
      r.score = scorer.Score(mean, sd, r.relationship);
      // Comes before the Shows test, so the persons list weighs pairs across families whatever the
      // view shows. Pairs within a family were tallied beforehand and would count twice.
      if (gathering != nullptr && !gathering->weigher->WithinFamily(r)) {
        gathering->weigher->AddCrossPair(
            Weighed(*gathering->weigher, *gathering->evidence, r, pair.position),
            &gathering->workers[worker]);
      }
      if (!shown.Shows(r)) continue;
      if (reportKeepers != nullptr) (*reportKeepers)[worker].Offer(pair, mean, sd);
      if (part.geometry.known) {
        int x = 0, y = 0;
        SquareCentre(part.geometry, mean, sd, &x, &y);
        OfferSquare(keep, box, x, y, pair);
      }
      // The score limit is tested after the report and the chart have taken the pair, so it thins
      // the lists and not the pictures.
      if (options.scale.minScoreGiven && !(r.score >= options.scale.minScore)) continue;
      // With top 0 nothing is listed, and the empty heap has no front to compare with.
      if (top == 0) continue;
      const bool full = top > 0 && keep.listed.size() == static_cast<size_t>(top);
      // Once the heap is full a pair must beat its front. With top 3 and scores 5, 7 and 9 held, a
      // 4 is skipped and a 6 pushes out the 5.
      if (full && !Before(keep.listed.front(), pair)) continue;
      // Asked after the heap test, so evidence is worked out just for pairs that would enter the
      // list. With this test on, the heap holds flagged pairs alone, so testing the front first
      // loses none.
      if (evidence && !evidence->Of(r).flagged) continue;
      if (full) {
        // pop_heap moves the front to the back, where the new pair overwrites it; push_heap below
        // then restores the heap.
        std::pop_heap(keep.listed.begin(), keep.listed.end(), after);
        keep.listed.back() = pair;
      } else {
        keep.listed.push_back(pair);
      }
      if (top > 0) std::push_heap(keep.listed.begin(), keep.listed.end(), after);
    }
    progress.Add(count);
  });

  // The workers' pairs together, most outlying first.
  std::vector<StreamedPair> listed;
  for (WorkerKeep& keep : keeps) {
    listed.insert(listed.end(), keep.listed.begin(), keep.listed.end());
    keep.listed = std::vector<StreamedPair>();
  }
  std::sort(listed.begin(), listed.end(), after);
  // Every worker kept its own most outlying pairs, so the overall top is among them: four workers
  // with top 10 bring up to 40 pairs, of which 30 are cut.
  if (top >= 0 && listed.size() > static_cast<size_t>(top)) listed.resize(top);

  // The workers' squares: the topmost at each pixel, least outlying first.
  WorkerKeep all;
  all.grid.assign(int64_t{box.width} * box.height, 0);
  // The squares of two workers may share a pixel, so they go through OfferSquare again. With
  // unknown geometry the workers hold none, and SquareCentre is not called.
  for (WorkerKeep& keep : keeps) {
    for (const StreamedPair& square : keep.squares) {
      int x = 0, y = 0;
      SquareCentre(part.geometry, IbsMean(square.record), IbsStdDev(square.record), &x, &y);
      OfferSquare(all, box, x, y, square);
    }
    keep = WorkerKeep();
  }
  // The chart is drawn in this order, so a more outlying square lies on top of its neighbours.
  std::sort(all.squares.begin(), all.squares.end(), Before);
  part.squares.reserve(all.squares.size());
  for (const StreamedPair& square : all.squares) {
    ChartSquare chartSquare;
    chartSquare.record = square.record;
    chartSquare.record.person1 = chartSquare.record.person2 = 0;
    chartSquare.position = square.position;
    part.squares.push_back(chartSquare);
  }

  // The lines of the listed pairs, made on every thread.
  const EvidenceSource lineEvidence(store);
  // Sized beforehand so that each task writes its own elements and the vector does not move under
  // the threads.
  part.kept.resize(listed.size());
  const int64_t chunk = 256;
  // The division rounds up: 600 pairs make (600 + 255) / 256 = 3 tasks, covering 0 to 255, 256 to
  // 511 and 512 to 599.
  RunTasks(threads, (static_cast<int64_t>(listed.size()) + chunk - 1) / chunk, [&](int64_t task) {
    const size_t end = std::min(listed.size(), static_cast<size_t>((task + 1) * chunk));
    for (size_t i = static_cast<size_t>(task * chunk); i < end; i++) {
      KeptPair& kept = part.kept[i];
      kept.record = listed[i].record;
      kept.position = listed[i].position;
      const PairSummary summary = store.Summary(kept.record);
      const PairEvidence pairEvidence = lineEvidence.Of(kept.record);
      kept.flagged = pairEvidence.flagged;
      kept.family1 = summary.person1->familyId.Text();
      kept.family2 = summary.person2->familyId.Text();
      AppendPairTableLine(summary, pairEvidence, &kept.tableLine);
      kept.summaryLine = PairSummaryLine(MakePairRow(summary).text);
    }
  });
}

// True when --family names a family of the pedigree as written there;
// otherwise says so, naming the family meant when only the case differs.
bool FamilyIsKnown(Pedigree& pedigree, const std::string& family) {
  for (int p = 0; p < pedigree.personCount; p++) {
    if (pedigree.persons[p]->familyId.Compare(family.c_str()) == 0) return true;
  }
  std::string message = "there is no family " + family + " in the pedigree file";
  // FindFamily serves the hint alone; a name that differs in case is still refused.
  const Family* found = pedigree.FindFamily(family.c_str());
  if (found != nullptr) message += std::string(" (did you mean ") + found->familyId.Text() + "?)";
  Report(message);
  return false;
}

// Physical memory the choice to stream assumes instead of the machine's:
// the PELMARK_ASSUMED_MEMORY bytes when set (tests pretend a small
// machine with it), else 0.
int64_t AssumedMemory() {
  const char* text = std::getenv("PELMARK_ASSUMED_MEMORY");
  // Text that is no number reads as 0 and a negative one is raised to 0; StreamsPairs then falls
  // back to PairLimit().
  return text == nullptr ? 0 : std::max<int64_t>(0, std::atoll(text));
}

void PrintTimings(const std::vector<std::pair<const char*, double>>& stages) {
  for (const auto& [name, seconds] : stages) std::fprintf(stderr, "%s %.3f s\n", name, seconds);
  std::fflush(stderr);
}

}  // namespace

// Decides whether the run is streamed. An option that demands streaming settles it; otherwise just
// an all-pairs run without kinship axes can stream, and then when its estimated pair count exceeds
// the limit for the memory.
bool StreamsPairs(const BatchOptions& options) {
  if (options.scale.Streams()) return true;
  if (!options.allPairs || options.kinshipAxes) return false;
  const bool listed = !options.summaryFile.empty() || !options.tableFile.empty() ||
                      options.chartFile.empty();
  const bool bounded = options.top >= 0 || options.scale.minScoreGiven || options.flaggedOnly;
  // A list with no bound could keep every pair, and streaming would then save little memory.
  if (listed && !bounded) return false;
  const int64_t assumed = AssumedMemory();
  return PairsAmong(PersonsEstimate(options)) >
         (assumed > 0 ? PairLimitForMemory(assumed) : PairLimit());
}

int RunStreamed(const BatchOptions& options, int markers, char* programName) {
  const ScaleOptions& scale = options.scale;
  std::vector<NamedOutput> outputs;
  if (!scale.sumsOut.empty()) {
    outputs.push_back({"--sums-out", scale.sumsOut});
  } else if (!scale.partOut.empty()) {
    outputs.push_back({"--part-out", scale.partOut});
  } else {
    outputs = ListOutputs(options);
  }
  // Outputs are checked before the input is read, so a bad path fails at once and not after the
  // passes.
  if (!OutputsUsable(outputs)) return FailureExitStatus;
  SumsFile given;
  if (!scale.sums.empty()) {
    std::string problem = ReadSumsFile(scale.sums, &given);
    if (!problem.empty()) {
      Report(problem);
      return FailureExitStatus;
    }
    // Shard 0 marks sums of the whole pair space, the ones scores can be made from.
    if (given.shard != 0) {
      Report(scale.sums + ": holds the sums of shard " + std::to_string(given.shard) + " of " +
             std::to_string(given.shards) + " only; merge-sums adds those of every shard");
      return FailureExitStatus;
    }
  }

  auto start = std::chrono::steady_clock::now();
  const AnalysisOptions analysis = AnalysisOptionsFor(options, markers);
  PairStore store;
  AnalysisTimings loadTimes;
  if (const ErrorOutcome failure =
          LoadPedigreeInput(options.pedigreeFile.c_str(), analysis, store, &loadTimes)) {
    Report(failure->message);
    return FailureExitStatus;
  }
  const Pedigree& pedigree = *store.pedigree;
  // Without this test a mistyped family would match no pair and give empty lists.
  if (!options.family.empty() && !FamilyIsKnown(*store.pedigree, options.family))
    return UsageExitStatus;

  PairSpace space;
  std::string kind;
  std::string problem = MakeSpace(options, pedigree, &space, &kind);
  if (!problem.empty()) {
    Report(problem);
    return FailureExitStatus;
  }
  // The key describes the persons, the markers, the pair choice and the genotype limit behind the
  // sums. A --sums file whose key differs is refused below, since its sums would score these pairs
  // against another set.
  const std::string key = "persons=" + std::to_string(pedigree.personCount) +
                          " markers=" + std::to_string(store.genotypes->BiallelicMarkers()) + "+" +
                          std::to_string(store.genotypes->MultiallelicMarkers()) +
                          " pairs=" + kind + ":" + std::to_string(space.Total()) +
                          " min-genotypes=" + std::to_string(options.minGenotypes);
  // Shard 1/1 counts as the whole run and is recorded as shard 0 of 1.
  const int shard = scale.shards > 1 ? scale.shard : 0;
  const int shards = scale.shards > 1 ? scale.shards : 1;
  // Part counts shards from 1, so the whole run asks for part 1 of 1.
  const auto [begin, end] = space.Part(shard == 0 ? 1 : shard, shards);
  const PairStreamer streamer(pedigree, *store.genotypes, space);

  // The first pass, or the sums of every shard.
  start = std::chrono::steady_clock::now();
  const bool firstPass = scale.sums.empty();
  const bool secondPass = scale.sumsOut.empty();
  // The two flags add as 0 or 1: an ordinary run over 5000 pairs expects 10000, while one with
  // --sums or --sums-out passes once and expects 5000.
  auto progress = std::make_unique<PassProgress>(options, (end - begin) * (firstPass + secondPass));
  PairSums sums;
  if (!scale.sums.empty()) {
    if (given.key != key) {
      Report(scale.sums + ": the sums were made from other pairs (" + given.key + ", here " + key +
             ")");
      return FailureExitStatus;
    }
    sums = given.sums;
  } else {
    sums = SumStreamedPairs(streamer, begin, end, options, *progress);
  }
  const double sumSeconds = SecondsSince(start);
  if (!scale.sumsOut.empty()) {
    progress.reset();
    SumsFile file{key, shard, shards, sums};
    const std::string text = SumsFileText(file);
    if (!Write({PendingOutput{scale.sumsOut, ProduceText(text)}})) return FailureExitStatus;
    if (options.timings)
      PrintTimings({{"read", loadTimes.read}, {"prepare", loadTimes.prepare}, {"sums", sumSeconds}});
    return 0;
  }

  // The second pass.
  start = std::chrono::steady_clock::now();
  PairPart part;
  // The sums are made without regard to the scoring method, but the scores in a part depend on it,
  // so the method joins the key here and not above.
  part.key = key + " method=" + ScoreMethodName(options.scoreMethod);
  part.shard = shard;
  part.shards = shards;
  part.title = FileNameOf(options.pedigreeFile);
  // The pair count and the extremes are what the axes take from the sums; the scorer below is made
  // from the full sums.
  part.ranges.pairs = sums.pairs;
  part.ranges.meanMin = sums.meanMin, part.ranges.meanMax = sums.meanMax;
  part.ranges.sdMin = sums.sdMin, part.ranges.sdMax = sums.sdMax;
  const ChartView view = MakeView(options, part.title);
  DrawingOnDemand drawing(programName);
  // A part file needs the layout too: its squares are picked by pixel, so the pixels must be those
  // of the chart drawn at the merge.
  if (!options.chartFile.empty() || !scale.partOut.empty()) {
    if (drawing.Get() == nullptr) return FailureExitStatus;
    ChartFormat format = ChartFormat::Png;
    ChartChoice(options, &format);
    part.geometry = LayOutChart(*drawing.Get(), part.ranges, view, format, options.chartWidth,
                                options.chartHeight);
  }
  const PairScorer scorer(sums, options.scoreMethod);
  PersonPart& people = part.people;
  people.persons = !options.personsFile.empty();
  people.mendel = !options.mendelFile.empty();
  // The first shard (or the whole run) carries what every shard shares.
  people.carriesFamily = shard <= 1;
  std::unique_ptr<PairWeigher> weigher;
  std::unique_ptr<EvidenceSource> personEvidence;
  PersonGathering gathering;
  if (people.persons) {
    SuspectOptions suspects;
    suspects.scoreMethod = options.scoreMethod;
    suspects.minGenotypes = options.minGenotypes;
    people.basis = MakeSuspectBasis(pedigree, sums, suspects);
    weigher = std::make_unique<PairWeigher>(people.basis);
    personEvidence = std::make_unique<EvidenceSource>(store);
    SuspectTallies family = TallyFamilyPairs(pedigree, *store.genotypes, space, scorer, *weigher,
                                             *personEvidence, options.threads);
    // The blame must be set before the second pass, where AddCrossPair uses this weigher, and
    // before family is moved from on the next line.
    weigher->SetBlame(family);
    // Shards after the first start from empty tallies; otherwise joining the shards would count
    // the family pairs once per shard.
    people.tallies = people.carriesFamily ? std::move(family) : SuspectTallies(pedigree.personCount);
    gathering.weigher = weigher.get();
    gathering.evidence = personEvidence.get();
    gathering.workers.assign(ThreadCount(options.threads), SuspectTallies(pedigree.personCount));
  } else if (people.mendel) {
    people.basis.persons = PersonFactsOf(pedigree);
  }
  // Mendel errors belong to the whole input and not to a range of pairs, so one shard counts them
  // for all.
  if (people.carriesFamily && (people.persons || people.mendel)) {
    people.mendelCounts =
        CountMendelErrors(*store.genotypes, TriosOf(pedigree), options.threads);
  }
  std::unique_ptr<ReportPlacement> placement;
  std::vector<ReportSquareKeeper> reportKeepers;
  if (!options.htmlFile.empty()) {
    placement = std::make_unique<ReportPlacement>(part.ranges, view);
    // Every worker gets a copy of an empty keeper. The copies point to *placement, which must stay
    // alive until FinishReportPart is done.
    reportKeepers.assign(ThreadCount(options.threads), ReportSquareKeeper(*placement));
  }
  KeepStreamedPairs(streamer, begin, end, options, store, scorer, view, part, *progress,
                    people.persons ? &gathering : nullptr,
                    placement ? &reportKeepers : nullptr);
  if (placement) FinishReportPart(reportKeepers, store, &part.report);
  // Without --persons there are no entries here, so the null weigher is not touched.
  for (const SuspectTallies& tallies : gathering.workers) weigher->Merge(tallies, &people.tallies);
  gathering.workers.clear();
  progress.reset();
  const double keepSeconds = SecondsSince(start);

  start = std::chrono::steady_clock::now();
  double drawSeconds = 0;
  int status = 0;
  if (!scale.partOut.empty()) {
    const std::string text = PartFileText(part);
    status = Write({PendingOutput{scale.partOut, ProduceText(text)}}) ? 0 : FailureExitStatus;
  } else {
    status = WritePartOutputs(options, part, drawing, &drawSeconds);
  }
  if (options.timings) {
    // Drawing is timed inside WritePartOutputs, so it is taken out of the write stage: 5 s in all
    // with 2 s of drawing prints 3 s for write.
    PrintTimings({{"read", loadTimes.read},
                  {"prepare", loadTimes.prepare},
                  {"sums", sumSeconds},
                  {"pairs", keepSeconds},
                  {"draw", drawSeconds},
                  {"write", SecondsSince(start) - drawSeconds}});
  }
  return status;
}

int RunMerge(const BatchOptions& options, char* programName) {
  std::vector<NamedOutput> outputs = ListOutputs(options);
  if (!OutputsUsable(outputs)) return FailureExitStatus;
  // Every part is read before any is joined, so one unreadable file ends the merge with no output
  // written.
  std::vector<PairPart> parts(options.scale.partFiles.size());
  for (size_t i = 0; i < parts.size(); i++) {
    std::string problem = ReadPartFile(options.scale.partFiles[i], &parts[i]);
    if (!problem.empty()) {
      Report(problem);
      return FailureExitStatus;
    }
  }
  PairPart merged;
  std::string problem = MergeParts(parts, &merged);
  if (problem.empty()) {
    std::vector<PersonPart> pieces;
    // MergeParts has already seen the parts whole; from here their people, and below their
    // reports, are moved out and the parts are spent.
    for (PairPart& part : parts) pieces.push_back(std::move(part.people));
    problem = MergePersonParts(pieces, !options.personsFile.empty(), !options.mendelFile.empty(),
                               &merged.people);
  }
  if (problem.empty() && !options.htmlFile.empty()) {
    std::vector<ReportPart> pieces;
    for (PairPart& part : parts) pieces.push_back(std::move(part.report));
    const ChartView view = MakeView(options, merged.title);
    // The placement uses merged.ranges, the axes of the joined report; a square visible within its
    // shard may now be hidden by another shard's.
    if (!MergeReportParts(pieces, ReportPlacement(merged.ranges, view), &merged.report)) {
      problem = "the parts were made without --html: give the shard steps the same --html "
                "option as merge";
    }
  }
  if (!problem.empty()) {
    Report("merge: " + problem);
    return FailureExitStatus;
  }
  double drawSeconds = 0;
  DrawingOnDemand drawing(programName);
  return WritePartOutputs(options, merged, drawing, &drawSeconds);
}

int RunMergeSums(int argc, char** argv) {
  std::string out;
  std::vector<std::string> paths;
  for (int i = 1; i < argc; i++) {
    const std::string argument = argv[i];
    // --out takes the next argument. As the last word it has none, falls through to the branch for
    // unknown options and is refused.
    if (argument == "--out" && i + 1 < argc) {
      out = argv[++i];
    } else if (argument == "-h" || argument == "--help") {
      std::printf(
          "Usage: pelmark-batch merge-sums --out FILE SUMS...\n"
          "Adds the class sums of every shard (--sums-out files) into FILE, for --sums.\n");
      return 0;
    } else if (!argument.empty() && argument[0] == '-') {
      Report("merge-sums: unknown option " + argument);
      return UsageExitStatus;
    } else {
      paths.push_back(argument);
    }
  }
  if (out.empty() || paths.empty()) {
    Report("merge-sums: usage: pelmark-batch merge-sums --out FILE SUMS...");
    return UsageExitStatus;
  }
  if (!OutputsUsable({{"--out", out}})) return FailureExitStatus;
  std::vector<SumsFile> files(paths.size());
  for (size_t i = 0; i < paths.size(); i++) {
    std::string problem = ReadSumsFile(paths[i], &files[i]);
    if (!problem.empty()) {
      Report(problem);
      return FailureExitStatus;
    }
  }
  SumsFile merged;
  std::string problem = MergeSumsFiles(files, &merged);
  if (!problem.empty()) {
    Report("merge-sums: " + problem);
    return FailureExitStatus;
  }
  const std::string text = SumsFileText(merged);
  return Write({PendingOutput{out, ProduceText(text)}}) ? 0 : FailureExitStatus;
}

}  // namespace pelmark::batch
