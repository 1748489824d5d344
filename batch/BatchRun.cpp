// One run of the batch tool.
#include "batch/BatchRun.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "analysis/ChartDrawing.h"
#include "analysis/GenotypeSources.h"
#include "analysis/PairAnalysis.h"
#include "analysis/PairEvidence.h"
#include "analysis/PairList.h"
#include "analysis/PairStore.h"
#include "analysis/ParallelWork.h"
#include "analysis/PersonSuspects.h"
#include "analysis/Progress.h"
#include "batch/BatchAnalysis.h"
#include "batch/DrawingModule.h"
#include "batch/HtmlReport.h"
#include "batch/OutputFiles.h"
#include "batch/PairTexts.h"
#include "batch/PersonTexts.h"
#include "batch/RunInputs.h"
#include "batch/StreamRun.h"
#include "batch/TerminalProgress.h"
#include "lib/Error.h"
#include "pedigree/Pedigree.h"
#include "pedigree/Person.h"

namespace pelmark::batch {

namespace {

void Report(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  std::fflush(stderr);
}

// Output file names as the user gave them, with the option that named
// them; with none, the summary goes to standard output.
enum class OutputKind { Summary, Table, Chart, Persons, Mendel, Html };
struct NamedOutput {
  OutputKind kind;
  const char* option;
  std::string path;
};

std::vector<NamedOutput> RequestedOutputs(const BatchOptions& options) {
  std::vector<NamedOutput> outputs;
  if (!options.summaryFile.empty())
    outputs.push_back({OutputKind::Summary, "--summary", options.summaryFile});
  if (!options.tableFile.empty())
    outputs.push_back({OutputKind::Table, "--table", options.tableFile});
  if (!options.chartFile.empty())
    outputs.push_back({OutputKind::Chart, "--chart", options.chartFile});
  if (!options.personsFile.empty())
    outputs.push_back({OutputKind::Persons, "--persons", options.personsFile});
  if (!options.mendelFile.empty())
    outputs.push_back({OutputKind::Mendel, "--mendel", options.mendelFile});
  if (!options.htmlFile.empty())
    outputs.push_back({OutputKind::Html, "--html", options.htmlFile});
  return outputs;
}

// Refuses two outputs that name one file (each would destroy the other).
bool OutputsAreDistinct(const std::vector<NamedOutput>& outputs) {
  for (size_t i = 0; i < outputs.size(); i++) {
    for (size_t j = i + 1; j < outputs.size(); j++) {
      if (ResolvedOutputPath(outputs[i].path) == ResolvedOutputPath(outputs[j].path)) {
        Report(std::string("pelmark-batch: ") + outputs[i].option + " and " + outputs[j].option +
               " name the same file: " + outputs[j].path);
        return false;
      }
    }
  }
  return true;
}

// Refuses an output that names one of the run's inputs, however spelt.
bool OutputsSpareInputs(const std::vector<NamedOutput>& outputs, const BatchOptions& options) {
  for (const std::string& input : InputFilesOf(options)) {
    for (const NamedOutput& output : outputs) {
      if (output.path != StandardOutputName && SameExistingFile(output.path, input)) {
        Report(std::string("pelmark-batch: ") + output.option + " names an input file: " +
               output.path + " (it would be overwritten; no output was written)");
        return false;
      }
    }
  }
  return true;
}

bool OutputsCanBeWritten(const std::vector<NamedOutput>& outputs) {
  for (const NamedOutput& output : outputs) {
    std::string problem = OutputPathProblem(output.path);
    if (!problem.empty()) {
      Report("Error opening output file!");
      Report(output.path + ": " + problem);
      return false;
    }
  }
  return true;
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void PrintTimings(const StageTimes& times) {
  const struct {
    const char* name;
    double seconds;
  } stages[] = {{"read", times.analysis.read}, {"prepare", times.analysis.prepare},
                {"pairs", times.analysis.pairs}, {"score", times.score},
                {"order", times.order},          {"draw", times.draw},
                {"write", times.write}};
  for (const auto& stage : stages) std::fprintf(stderr, "%s %.3f s\n", stage.name, stage.seconds);
  std::fflush(stderr);
}

// AnalyseAndScore with a progress bar on a terminal (not with --quiet).
// False, with the message on standard error (the bar wiped first, so that
// it starts on a clean line), when the analysis failed.
bool AnalyseWithProgress(const BatchOptions& options, int markers, const std::string* inputText,
                         PairStore& store, StageTimes* times) {
  std::unique_ptr<TerminalProgress> progress;
  if (!options.quiet && isatty(fileno(stderr))) {
    progress = std::make_unique<TerminalProgress>(stderr, options.allPairs);
  }
  const ErrorOutcome failure =
      AnalyseAndScore(options, markers, inputText, progress.get(), store, times);
  if (!failure) return true;
  if (progress) progress->Clear();
  Report(failure->message);
  return false;
}

// The HTML report's page; false when its parts are missing from the tool.
bool MakeHtmlReportPage(DrawingModule& drawing, const BatchOptions& options,
                        const PairStore& store, const ChartView& view,
                        const std::vector<KinshipPoint>& kinship, const EvidenceSource& evidence,
                        const std::string& personsText, std::string* page) {
  ReportPageParts parts;
  if (!ReadReportPageParts(drawing, &parts)) return false;
  ChartView shown = view;
  shown.kinshipPoints = nullptr;
  const ReportPlot plot;
  const std::vector<int64_t> reported = ReportedPairs(store, shown, kinship, plot);
  std::string json =
      ReportDataJson(store, shown, kinship, evidence, reported, plot, options.kinshipAxes);
  if (!personsText.empty()) AddPersonsToReportJson(personsText, &json);
  *page = MakeReportPage(parts, view.chartTitle.Text(), json);
  return true;
}

// Appends the line of one stored pair; called from several threads at once.
using AppendLine = std::function<void(const PairRecord&, std::string*)>;

// Writes the lines of the first `top` listed pairs, most outlying first,
// handed over about a megabyte at a time.
bool WriteTopLines(const PairStore& store, const ListedPairFilter& listed, int top,
                   const AppendLine& appendLine, const ByteWriter& write) {
  const size_t piece = 1 << 20;
  std::string text;
  int written = 0;
  for (auto record = store.records.rbegin(); record != store.records.rend(); ++record) {
    if (written >= top) break;
    if (!listed.Lists(*record)) continue;
    appendLine(*record, &text);
    written++;
    if (text.size() >= piece) {
      if (!write(text.data(), text.size())) return false;
      text.clear();
    }
  }
  return write(text.data(), text.size());
}

// Writes the line of every shown pair, most outlying first. The records
// are cut into parts of a few thousand, taken in turn by whichever thread
// is free; a part is written once it and every part before it are made, by
// the thread that finds it so, so the text is the same for any thread
// count. No thread waits on another while parts are left (a barrier per
// block would idle one thread whenever the other is held up, as by the
// kernel copying text into the file), and none runs ahead of the writing
// by more than a few parts, so the text in hand stays a few megabytes.
bool WriteAllLines(const PairStore& store, const ListedPairFilter& listed, int threads,
                   const AppendLine& appendLine, const ByteWriter& write) {
  const int threadCount = ThreadCount(threads);
  const int64_t partSize = 1 << 12;
  const int64_t records = store.Count();
  const int64_t parts = (records + partSize - 1) / partSize;
  // Part k's text waits in slot k % slots until written.
  const int64_t slots = 4 * int64_t{threadCount};
  std::vector<std::string> slotTexts(slots);
  std::vector<char> slotMade(slots, 0);
  std::mutex mutex;
  std::condition_variable partWritten;
  int64_t nextToTake = 0, nextToWrite = 0;
  bool writing = false, failed = false;

  RunTasks(threadCount, threadCount, [&](int64_t) {
    // The text grows in a string of the thread's own: the slots' string
    // headers share cache lines, and every line appended changes one.
    std::string text;
    std::unique_lock<std::mutex> lock(mutex);
    // A thread that throws stops the others, which may be waiting on it.
    try {
      for (;;) {
        partWritten.wait(lock, [&] {
          return failed || nextToTake >= parts || nextToTake < nextToWrite + slots;
        });
        if (failed || nextToTake >= parts) return;
        const int64_t part = nextToTake++;
        lock.unlock();
        text.clear();
        const int64_t end = records - part * partSize;
        const int64_t begin = std::max<int64_t>(0, end - partSize);
        for (int64_t i = end - 1; i >= begin; i--) {
          const PairRecord& record = store.records[i];
          if (listed.Lists(record)) appendLine(record, &text);
        }
        lock.lock();
        slotTexts[part % slots].swap(text);
        slotMade[part % slots] = 1;
        if (writing) continue;
        // This thread writes every made part in order, the lock released
        // while it writes.
        writing = true;
        while (!failed && nextToWrite < parts && slotMade[nextToWrite % slots]) {
          const int64_t slot = nextToWrite % slots;
          lock.unlock();
          const bool ok = write(slotTexts[slot].data(), slotTexts[slot].size());
          lock.lock();
          slotMade[slot] = 0;
          nextToWrite++;
          if (!ok) failed = true;
          partWritten.notify_all();
        }
        writing = false;
      }
    } catch (...) {
      if (!lock.owns_lock()) lock.lock();
      failed = true;
      partWritten.notify_all();
      throw;
    }
  });
  return !failed;
}

// Makes a list's text while it is written: header, then one line per
// listed pair (at most top when top >= 0), most outlying first.
ByteProducer ProducePairLines(const PairStore& store, const ListedPairFilter& listed, int top,
                              int threads, const std::string& header, AppendLine appendLine) {
  return [&store, &listed, top, threads, header, appendLine](const ByteWriter& write) {
    if (!write(header.data(), header.size())) return false;
    if (top >= 0) return WriteTopLines(store, listed, top, appendLine, write);
    return WriteAllLines(store, listed, threads, appendLine, write);
  };
}

// The texts of --persons and --mendel (empty when not asked for).
struct PersonLists {
  std::string persons;
  std::string mendel;
};

PersonLists MakePersonLists(const BatchOptions& options, const PairStore& store) {
  PersonLists lists;
  if (options.personsFile.empty() && options.mendelFile.empty()) return lists;
  const MendelCounts mendel =
      CountMendelErrors(*store.genotypes, TriosOf(*store.pedigree), options.threads);
  if (!options.mendelFile.empty()) lists.mendel = MendelText(*store.pedigree, mendel);
  if (!options.personsFile.empty())
    lists.persons = PersonsText(*store.pedigree, RankedSuspects(options, store, mendel));
  return lists;
}

}  // namespace

int RunBatch(const BatchOptions& options, char* programName) {
  if (options.scale.merging) return RunMerge(options, programName);
  std::vector<NamedOutput> requested = RequestedOutputs(options);
  if (requested.empty())
    requested.push_back({OutputKind::Summary, "--summary", StandardOutputName});
  if (!OutputsAreDistinct(requested)) return UsageExitStatus;
  if (!OutputsSpareInputs(requested, options)) return FailureExitStatus;

  // A Linkage input that is no regular file (a pipe, a FIFO, a device) is
  // read once, here; the probe and the reader then read the bytes held.
  std::string inputText;
  const bool readOnce = InputFormOf(options.pedigreeFile) == InputForm::Linkage &&
                        !IsRegularFile(options.pedigreeFile) &&
                        ReadInputOnce(options.pedigreeFile, &inputText);
  const InputCheck input = CheckInput(options, readOnce ? &inputText : nullptr);
  if (input.status != 0) {
    Report(input.message);
    return input.status;
  }
  const int markers = input.markers;
  if (StreamsPairs(options)) {
    // A streamed run reads its input more than once.
    if (readOnce) {
      Report("pelmark-batch: " + options.pedigreeFile +
             " is not a regular file (a pipe?), but a streamed run must read it twice");
      return FailureExitStatus;
    }
    return RunStreamed(options, markers, programName);
  }
  if (!OutputsCanBeWritten(requested)) return FailureExitStatus;

  PairStore store;
  StageTimes times;
  if (!AnalyseWithProgress(options, markers, readOnce ? &inputText : nullptr, store, &times)) {
    return FailureExitStatus;
  }
  if (!options.family.empty()) {
    const std::string problem = FamilyProblem(store, options.family);
    if (!problem.empty()) {
      Report(problem);
      return UsageExitStatus;
    }
  }

  ChartView view = MakeChartView(options);
  // Every step after ordering counts as drawing or writing in --timings:
  // the kinship points are what the kinship chart and the report draw; the
  // lists' evidence and filter are set up for writing, and the person lists
  // are text to write.
  std::vector<KinshipPoint> kinshipPoints;
  if ((options.kinshipAxes && !options.chartFile.empty()) || !options.htmlFile.empty()) {
    auto start = std::chrono::steady_clock::now();
    kinshipPoints = KinshipPoints(store, options.threads);
    if (options.kinshipAxes) view.kinshipPoints = &kinshipPoints;
    times.draw += SecondsSince(start);
  }
  // The pedigree's kinship is set up only when a list needs the evidence.
  auto listsStart = std::chrono::steady_clock::now();
  std::unique_ptr<EvidenceSource> evidence;
  if (options.flaggedOnly || !options.tableFile.empty() || !options.htmlFile.empty()) {
    evidence = std::make_unique<EvidenceSource>(store);
  }
  std::unique_ptr<PairTableLines> tableLines;
  std::unique_ptr<PairSummaryLines> summaryLines;
  const ListedPairFilter listed(store, view, options.flaggedOnly ? evidence.get() : nullptr,
                                options.scale);
  std::string chartBytes;
  const PersonLists personLists = MakePersonLists(options, store);
  times.write += SecondsSince(listsStart);
  std::string reportPage;
  // Loaded for the first output that draws (its time counts as drawing).
  DrawingOnDemand drawing(programName);
  std::vector<PendingOutput> outputs;
  for (const NamedOutput& output : requested) {
    PendingOutput pending{output.path, nullptr};
    if (output.kind == OutputKind::Chart) {
      auto start = std::chrono::steady_clock::now();
      DrawingModule* module = drawing.Get();
      if (module == nullptr) return FailureExitStatus;
      ChartFormat format = ChartFormat::Png;
      ChartFormatOf(options.chartFile, &format);
      if (!module->RenderChart(store, view, format, options.chartWidth, options.chartHeight,
                               &chartBytes)) {
        Report("pelmark-batch: the chart could not be drawn into " + output.path);
        return FailureExitStatus;
      }
      times.draw += SecondsSince(start);
      pending.produce = ProduceText(chartBytes);
    } else if (output.kind == OutputKind::Persons) {
      pending.produce = ProduceText(personLists.persons);
    } else if (output.kind == OutputKind::Mendel) {
      pending.produce = ProduceText(personLists.mendel);
    } else if (output.kind == OutputKind::Html) {
      auto start = std::chrono::steady_clock::now();
      if (drawing.Get() == nullptr) return FailureExitStatus;
      if (!MakeHtmlReportPage(*drawing.Get(), options, store, view, kinshipPoints, *evidence,
                              personLists.persons, &reportPage)) {
        Report("pelmark-batch: the HTML report could not be made: its page is missing");
        return FailureExitStatus;
      }
      times.draw += SecondsSince(start);
      pending.produce = ProduceText(reportPage);
    } else if (output.kind == OutputKind::Table) {
      tableLines = std::make_unique<PairTableLines>(store, *evidence);
      const PairTableLines* lines = tableLines.get();
      pending.produce = ProducePairLines(
          store, listed, options.top, options.threads, PairTableHeader(),
          [&store, lines](const PairRecord& record, std::string* text) {
            // Lines are made from the last record down: ask now for what
            // the line of the record a few places below reads.
            const size_t place = static_cast<size_t>(&record - store.records.data());
            if (place >= 8) lines->Prefetch((&record)[-8]);
            lines->Append(record, text);
          });
    } else {
      summaryLines = std::make_unique<PairSummaryLines>(store);
      const PairSummaryLines* lines = summaryLines.get();
      pending.produce = ProducePairLines(
          store, listed, options.top, options.threads, PairSummaryHeader(),
          [lines](const PairRecord& record, std::string* text) { lines->Append(record, text); });
    }
    outputs.push_back(std::move(pending));
  }

  OutputFailure failure;
  auto start = std::chrono::steady_clock::now();
  bool written = WriteOutputs(outputs, &failure);
  times.write += SecondsSince(start);
  if (options.timings) PrintTimings(times);
  if (!written) {
    Report(failure.openFailed ? "Error opening output file!" : "Error writing output file!");
    Report(failure.path + (failure.somethingWritten ? ": some outputs were written before it"
                                                    : ": no output file was changed"));
    return FailureExitStatus;
  }
  return 0;
}

}  // namespace pelmark::batch
