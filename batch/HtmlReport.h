// HtmlReport: the run's chart as one self-contained, interactive HTML page
// (pelmark-batch --html), for pipelines whose users have no desktop.
//
// The page draws the chart with the plotting library it carries inline
// (nothing is fetched when it is opened): the desktop program's axes,
// colours and order (most outlying on top), in either view (IBS mean and
// SD, or kinship and IBS0 share). Hovering a square names its pair; a box
// or lasso lists the pairs under it in a table, which downloads as TSV in
// the --table format; check boxes show or hide a class.
//
// Its data is JSON in the element with id "pelmark-data": the page's
// geometry and axes, the classes with their colours and counts, the
// reported pairs with the table's columns, most outlying first, and the
// persons list when the run made one. A pair is
// reported when its square shows in the page's chart in at least one view
// for some choice of classes: the squares that the same class's squares
// above them hide completely are left out, as the desktop drawing leaves
// them out, so a million pairs give a page of a few megabytes that opens
// in seconds and draws exactly what drawing every pair would.
#ifndef PELMARK_BATCH_HTMLREPORT_H_
#define PELMARK_BATCH_HTMLREPORT_H_

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "analysis/ChartDrawing.h"
#include "analysis/PairEvidence.h"
#include "analysis/PairStore.h"
#include "analysis/SquareCoverage.h"
#include "batch/DrawingModule.h"

namespace pelmark::batch {

// The page's template and what goes into it, as built into the tool.
struct ReportPageParts {
  std::string page;     // the HTML, with the placeholders below
  std::string script;   // the page's own script
  std::string library;  // the plotting library
};
// Reads the parts from the drawing module's resources. False when one is
// missing.
bool ReadReportPageParts(DrawingModule& drawing, ReportPageParts* parts);

// The chart's place in the page, in CSS pixels: the chart element's size,
// the plot frame's margins inside it, and the side of a square.
struct ReportPlot {
  int width = 960, height = 600;
  int left = 80, top = 20, right = 30, bottom = 60;
  int square = 8;
};

// The axes of one view of the page (the kinship view's when kinship is
// set), widened by a step where a range is empty (all pairs at one value).
ChartAxes ReportAxes(const PairStore& store, const ChartView& view,
                     const std::vector<KinshipPoint>* kinship);

// Places the squares of one view in the page's plot, in whole pixels.
// Half the side of a square in the page's coverage, at least 1.
inline int ReportSquareHalf(const ReportPlot& plot) {
  return plot.square / 2 > 1 ? plot.square / 2 : 1;
}

class ReportProjection {
 public:
  ReportProjection(const ChartAxes& axes, const ReportPlot& plot)
      : axes(axes),
        left(plot.left),
        top(plot.top),
        width(plot.width - plot.left - plot.right),
        height(plot.height - plot.top - plot.bottom) {}
  int X(double value) const {
    return static_cast<int>(std::lround(left + (value - axes.xLow) * width / (axes.xHigh - axes.xLow)));
  }
  int Y(double value) const {
    return static_cast<int>(
        std::lround(top + height - (value - axes.yLow) * height / (axes.yHigh - axes.yLow)));
  }
  // A coverage of the plot with room for the squares on its edges.
  std::unique_ptr<SquareCoverage> NewCoverage(int half) const {
    return std::make_unique<SquareCoverage>(left - half, top - half, left + width + half + 1,
                                            top + height + half + 1, half);
  }

 private:
  ChartAxes axes;
  int left, top, width, height;
};

// Store positions of the reported pairs (see above), most outlying first.
// The view decides the shown pairs; kinship holds KinshipPoints of store.
std::vector<int64_t> ReportedPairs(const PairStore& store, const ChartView& view,
                                   const std::vector<KinshipPoint>& kinship,
                                   const ReportPlot& plot);

// One reported pair's row of the data: the table's columns.
std::string ReportPairRow(const PairSummary& pair, const PairEvidence& evidence);

// The reported pairs of a page as its data holds them.
struct ReportRows {
  int64_t shown[RelationshipClassCount] = {};  // the shown pairs of each class
  std::vector<int> classes;                    // of each reported pair
  std::vector<std::string> rows;               // ReportPairRow of each, most outlying first
};

// The JSON of the data element: the view's title and classes, the axes of
// the IBS view and, when not null, of the kinship view (null: the page
// offers the IBS view only), and the rows; the page opens on the kinship
// view when kinshipView is set.
std::string ReportJson(const ChartView& view, const ReportPlot& plot, const ChartAxes& ibsAxes,
                       const ChartAxes* kinshipAxes, const ReportRows& rows, bool kinshipView);

// The JSON of the data element for the reported pairs; the page opens on
// the kinship view when kinshipView is set.
std::string ReportDataJson(const PairStore& store, const ChartView& view,
                           const std::vector<KinshipPoint>& kinship,
                           const EvidenceSource& evidence, const std::vector<int64_t>& reported,
                           const ReportPlot& plot, bool kinshipView);

// Adds the persons list (the text --persons writes) to the data JSON as
// "persons": {"columns": [...], "rows": [[...], ...]}, most suspect first,
// the score and counts as numbers; without it the page has no persons list.
void AddPersonsToReportJson(const std::string& personsText, std::string* json);

// The whole page: parts.page with the title, the data, the library and
// the script put in. Text that would end an inline script early is
// escaped.
std::string MakeReportPage(const ReportPageParts& parts, const std::string& title,
                           const std::string& dataJson);

}  // namespace pelmark::batch

#endif  // PELMARK_BATCH_HTMLREPORT_H_
