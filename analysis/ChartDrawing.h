// The IBS chart: which pairs it shows, how it is drawn on a Canvas, and the
// pixel-to-data mapping of a drawing, shared by the desktop program (screen
// and printer) and the batch tool (image files).
#ifndef PELMARK_ANALYSIS_CHARTDRAWING_H_
#define PELMARK_ANALYSIS_CHARTDRAWING_H_

#include <cmath>
#include <vector>

#include "analysis/PairEvidence.h"
#include "analysis/PairStore.h"
#include "lib/Canvas.h"
#include "lib/TirveshString.h"

namespace pelmark {

// A zoomed part of the chart: the data ranges shown across (x) and up (y)
// in place of the whole chart's axes. Off: the whole chart.
struct ChartZoom {
  bool on = false;
  double xLow = 0, xHigh = 0, yLow = 0, yHigh = 0;
};

// The user's choices that decide what the chart shows.
struct ChartView {
  TirveshString chartTitle = "Click to change title";
  TirveshString selectedFamily;  // empty: all families
  int minGenotypes = 50;
  RgbColor classColors[RelationshipClassCount] = {0xFF0000, 0x00FF00, 0xFFFF00, 0x00FFFF,
                                                  0x008080};
  RgbColor classOutlineColors[RelationshipClassCount] = {0x700000, 0x007000, 0x707000,
                                                         0x007070, 0x000000};
  bool classVisible[RelationshipClassCount] = {true, true, true, true, false};
  // The kinship view when set (KinshipPoints of the store, which it must
  // outlive): kinship across, IBS0 share up, the degree bounds as faint
  // lines, pairs without a kinship left out. Null: IBS mean and SD.
  const std::vector<KinshipPoint>* kinshipPoints = nullptr;
  // A person (pedigree index) whose shown pairs are drawn in their colours
  // on top of the others, which fade; -1: none.
  int highlightedPerson = -1;
  // Exported charts: axis titles, and a legend of the shown classes right
  // of the plot. Off, the chart is drawn exactly as on screen.
  bool forPaper = false;
  // The part of the chart shown; pairs placed outside it are neither drawn
  // nor selected.
  ChartZoom zoom;
  // Threads that work out the squares of a large store (0: one per core);
  // the picture is the same for any number.
  int drawingThreads = 0;
};

// The spans a walk over the pairs of store, topmost first, is cut into:
// one per drawing thread of view, or the whole store when it holds fewer
// than 65 536 pairs.
int ChartWalkSpans(const PairStore& store, const ChartView& view);

// Where the chart of view places a stored pair: IBS mean across and IBS
// standard deviation up, or in the kinship view kinship across and IBS0
// share up. False (and nothing set) for a pair the kinship view leaves out.
inline bool ChartPoint(const ChartView& view, const PairRecord& record, double* across,
                       double* up) {
  if (view.kinshipPoints == nullptr) {
    *across = IbsMean(record);
    *up = IbsStdDev(record);
    return true;
  }
  const KinshipPoint& point = (*view.kinshipPoints)[record.analysisIndex];
  if (std::isnan(point.kinship)) return false;
  *across = point.kinship;
  *up = point.ibs0Share;
  return true;
}

// Whether a place of the chart lies inside the zoomed part the view shows
// (always, when not zoomed).
inline bool InZoomWindow(const ChartView& view, double across, double up) {
  const ChartZoom& zoom = view.zoom;
  return !zoom.on ||
         (across >= zoom.xLow && across <= zoom.xHigh && up >= zoom.yLow && up <= zoom.yHigh);
}

// The legend's names of the classes, as the desktop program's legend
// writes them: "Sib-pairs", "Half-sibs", "Parent-Offspring", "Unrelated",
// "Other Relatives".
extern const char* const ClassLegendNames[RelationshipClassCount];

// The axis titles of a view: "IBS mean" and "IBS standard deviation", or
// "Kinship (KING-robust)" and "IBS0 share".
struct AxisTitles {
  const char* x;
  const char* y;
};
AxisTitles AxisTitlesOf(bool kinshipView);

// Colour of the degree bound lines of the kinship view.
const RgbColor BoundLineColor = 0xC8C8C8;

// Outline colour of a fill colour: red, green and blue each ANDed with 0x70,
// the top byte unchanged.
RgbColor OutlineColor(RgbColor fill);

// The faded form of a colour: three quarters of the way to white.
RgbColor FadedColor(RgbColor color);

// The axes of a drawing: the data ranges across (x) and up (y), the tick
// steps and the tick labels' decimals.
struct ChartAxes {
  double xLow = 0, xHigh = 0, yLow = 0, yHigh = 0;
  double xStep = 0.5, yStep = 0.5;
  int decimals = 1;
};
// The axes DrawChart gives the whole chart of store with view (the kinship
// view's when view.kinshipPoints is set); the zoom is not applied.
ChartAxes ChartAxesOf(const PairStore& store, const ChartView& view);

// Pixel-to-data mapping of the last drawing on screen. In the kinship view
// the mean axis holds the kinship and the SD axis the IBS0 share.
struct ChartMapping {
  double plotOriginX = 0, plotOriginY = 0, plotSpanY = 0, plotSpanX = 0;
  double meanAxisMin = 0, sdAxisMin = 0, meanAxisSpan = 0, sdAxisSpan = 0;
  double pointHalfSize = 0;
};

// True when view.selectedFamily names a family of the store's pedigree.
bool FamilyFilterOn(const PairStore& store, const ChartView& view);
// Tells whether the chart shows a stored pair: more markers
// than view.minGenotypes, its class visible, and (with the family filter
// on) either person in the selected family (case-sensitive). Works on the
// records and one flag per person, so it stays fast over millions of
// pairs. The store and view must outlive it.
class ShownPairFilter {
 public:
  ShownPairFilter(const PairStore& store, const ChartView& view);
  bool Shows(const PairRecord& record) const;

 private:
  const PairStore& store;
  const ChartView& view;
  bool familyFilterOn;
  std::vector<char> inSelectedFamily;  // by person index
};

// Draws the chart of store inside the outer rectangle. When onScreen,
// the background brush is the button face and, if mapping is not null, the
// mapping of this drawing is recorded there; otherwise the background is
// white and nothing is recorded.
void DrawChart(Canvas& canvas, const PairStore& store, const ChartView& view, int left, int bottom, int right, int top,
               bool onScreen, ChartMapping* mapping);

// Tick and list number formats: fixed decimals, ties away from zero, '.'
// as the decimal separator ("0.0" is FormatFixed(v, 1)). The value is
// rounded as written with 15 significant digits, so 0.15 gives "0.2" and
// 1.125 with 2 decimals "1.13" although their binary forms lie a hair
// below. A result of zero has no minus sign.
TirveshString FormatFixed(double value, int decimals);
// The same, by rounding the digits of the library's text: the reference
// the tests hold WriteCommonFixed to, and FormatFixed's way for the values
// WriteCommonFixed leaves.
TirveshString FormatFixedPlain(double value, int decimals);

// The most characters WriteCommonFixed writes.
const int CommonFixedLength = 18;
// Writes FormatFixed(value, decimals) at out and returns the end of the
// text, without temporary strings (lists write millions of numbers), when
// the value is a common one: 0, or from 1e-6 to below 1e8, with 0 to 8
// decimals. Returns null and writes nothing for any other value.
char* WriteCommonFixed(double value, int decimals, char* out);

}  // namespace pelmark

#endif  // PELMARK_ANALYSIS_CHARTDRAWING_H_
