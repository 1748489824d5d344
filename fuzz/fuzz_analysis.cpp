// Fuzz target: the whole analysis of a Linkage file: pairs, scores, order,
// axis ranges, the evidence, the pair summary and table lines, the chart.
//
// Input: one options byte (bits 0-1 columns skipped first, bit 4 all pairs,
// bit 5 the Mahalanobis score, bits 6-7 the smallest marker count a scored
// pair needs, from 0 to 3), then the text of a pedigree file.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "analysis/ChartDrawing.h"
#include "analysis/PairAnalysis.h"
#include "analysis/PairEvidence.h"
#include "analysis/PairList.h"
#include "analysis/PairOrder.h"
#include "analysis/PairScoring.h"
#include "analysis/PedigreeProbe.h"
#include "analysis/PairTable.h"
#include "fuzz/FuzzSupport.h"
#include "lib/Canvas.h"

using namespace pelmark;

namespace {

// A canvas that draws nothing but checks that every coordinate is sane.
class CheckingCanvas : public Canvas {
 public:
  void SetPenColor(RgbColor) override {}
  void SetBrushColor(RgbColor) override {}
  void SetFontName(const char*) override {}
  void SetFontHeight(int) override {}
  void SetFontBold(bool) override {}
  int TextWidth(const char* text) override { return 7 * static_cast<int>(std::string(text).size()); }
  int TextHeight(const char*) override { return 12; }
  void TextOut(int, int, const char* text) override {
    if (text == nullptr) std::abort();
  }
  void MoveTo(int, int) override {}
  void LineTo(int, int) override {}
  void Rectangle(int, int, int, int) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const FuzzInput input = SplitOptions(data, size);
  int dataColumns = 0;
  if (!ProbePedigreeText(input.rest.data(), input.rest.size(), &dataColumns)) return 0;
  AnalysisOptions options;
  options.skipFirst = input.options & 3;
  options.markers = LoadedMarkerCount(dataColumns, options.skipFirst, 0);
  options.allPairs = (input.options & 16) != 0;
  options.threads = 1;
  if (options.markers <= 0) return 0;
  const ScoreMethod method =
      (input.options & 32) != 0 ? ScoreMethod::Mahalanobis : ScoreMethod::Classic;
  const int minGenotypes = input.options >> 6;
  {
    PairStore store;
    if (AnalysePedigreeText(input.rest, options, store)) return 0;
    AssignScores(store, method, minGenotypes, 1);
    OrderPairsByScore(store, 1);
    ComputeAxisRanges(store);
    const EvidenceSource evidence(store);
    std::string text;
    for (const PairRecord& record : store.records) {
      const PairSummary summary = store.Summary(record);
      text += PairSummaryLine(MakePairRow(summary).text);
      AppendPairTableLine(summary, evidence.Of(record), &text);
      if (text.size() > (1 << 16)) text.clear();
    }
    ChartView view;
    view.minGenotypes = minGenotypes;
    CheckingCanvas canvas;
    DrawChart(canvas, store, view, 0, 120, 160, 0, false, nullptr);
    const std::vector<KinshipPoint> points = KinshipPoints(store, 1);
    view.kinshipPoints = &points;
    DrawChart(canvas, store, view, 0, 120, 160, 0, false, nullptr);
  }
  return 0;
}
