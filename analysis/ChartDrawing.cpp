// The IBS chart: which pairs it shows and how it is drawn on a Canvas.
#include "analysis/ChartDrawing.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "analysis/ParallelWork.h"
#include "analysis/SquareCoverage.h"
#include "lib/ExactScaling.h"
#include "pedigree/Pedigree.h"

namespace pelmark {

namespace {

// Grid step of the axes and of the tick labels.
const double GridStep = 0.5;
// Largest axis ends: IBS mean 2, IBS standard deviation 1.5.
const double MeanAxisCap = 2.0;
const double SdAxisCap = 1.5;

// Truncates a pixel position toward zero. Positions far outside any
// canvas (never produced by the analysis' values) are clamped first so the
// conversion stays defined.
int TruncatePixel(double value) {
  const double limit = 1e9;
  if (std::isnan(value)) return 0;
  if (value > limit) value = limit;
  if (value < -limit) value = -limit;
  return static_cast<int>(value);
}

// The plot frame and axis ranges of one drawing, with the data-to-pixel
// mapping.
struct PlotArea {
  int left = 0, bottom = 0, right = 0, top = 0;
  int width = 0, height = 0;  // height is negative: y grows downwards
  double meanLow = 0, meanHigh = 0, sdLow = 0, sdHigh = 0;
  double meanSpan = 0, sdSpan = 0;
  double stepX = GridStep, stepY = GridStep;  // tick spacing
  int decimals = 1;                           // of the tick labels
  bool zoomed = false;  // the ranges are a zoomed part, not on the tick grid

  int PixelX(double mean) const {
    return TruncatePixel((mean - meanLow) * width / meanSpan + left);
  }
  int PixelY(double sd) const { return TruncatePixel((sd - sdLow) * height / sdSpan + bottom); }
};

// Rounds the store's ranges out to the 0.5 grid, capped at 0 below and at
// MeanAxisCap / SdAxisCap above.
void SetAxisRanges(const PairStore& store, PlotArea* plot) {
  double low = std::floor(2 * store.meanMin) / 2;
  plot->meanLow = low > 0 ? low : 0;
  double high = std::ceil(2 * store.meanMax) / 2;
  plot->meanHigh = high < MeanAxisCap ? high : MeanAxisCap;
  low = std::floor(2 * store.sdMin) / 2;
  plot->sdLow = low > 0 ? low : 0;
  high = std::ceil(2 * store.sdMax) / 2;
  plot->sdHigh = high < SdAxisCap ? high : SdAxisCap;
  plot->meanSpan = plot->meanHigh - plot->meanLow;
  plot->sdSpan = plot->sdHigh - plot->sdLow;
}

// The kinship view's ranges: kinship out to the 0.1 grid within [-0.5,
// 0.5], IBS0 share from 0 up to the 0.05 grid, over the pairs with a
// kinship.
void SetKinshipRanges(const std::vector<KinshipPoint>& points, PlotArea* plot) {
  double kinLow = 0, kinHigh = 0.5, ibs0High = 0.05;
  for (const KinshipPoint& point : points) {
    if (std::isnan(point.kinship)) continue;
    kinLow = std::min(kinLow, static_cast<double>(point.kinship));
    ibs0High = std::max(ibs0High, static_cast<double>(point.ibs0Share));
  }
  plot->meanLow = std::max(-0.5, std::floor(kinLow * 10) / 10);
  plot->meanHigh = kinHigh;
  plot->sdLow = 0;
  plot->sdHigh = std::ceil(ibs0High * 20) / 20;
  plot->meanSpan = plot->meanHigh - plot->meanLow;
  plot->sdSpan = plot->sdHigh - plot->sdLow;
  plot->stepX = 0.1;
  plot->stepY = 0.05;
  plot->decimals = 2;
}

// A tick step of 1, 2 or 5 times a power of ten giving about five ticks
// over span.
double TickStep(double span) {
  const double raw = span / 5;
  const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
  const double norm = raw / magnitude;
  const double factor = norm < 1.5 ? 1 : norm < 3.5 ? 2 : norm < 7.5 ? 5 : 10;
  return factor * magnitude;
}

// Decimals that write every multiple of step exactly (step from TickStep).
int StepDecimals(double step) {
  return std::max(0, static_cast<int>(std::ceil(-std::log10(step) - 1e-9)));
}

// Shows the zoomed part of view instead of the whole chart: its ranges,
// with tick steps and decimals to suit them.
void ApplyZoom(const ChartZoom& zoom, PlotArea* plot) {
  plot->meanLow = zoom.xLow;
  plot->meanHigh = zoom.xHigh;
  plot->sdLow = zoom.yLow;
  plot->sdHigh = zoom.yHigh;
  plot->meanSpan = plot->meanHigh - plot->meanLow;
  plot->sdSpan = plot->sdHigh - plot->sdLow;
  if (plot->meanSpan <= 0 || plot->sdSpan <= 0) return;
  plot->stepX = TickStep(plot->meanSpan);
  plot->stepY = TickStep(plot->sdSpan);
  plot->decimals = std::max(
      {plot->decimals, StepDecimals(plot->stepX), StepDecimals(plot->stepY)});
  plot->zoomed = true;
}

// The first tick at or above low: low itself on the whole chart's grid,
// the first multiple of step in a zoomed part.
double FirstTick(double low, double step, bool zoomed) {
  return zoomed ? std::ceil(low / step - 1e-9) * step : low;
}

// Whether tick v still lies on the axis ending at high.
bool TickInRange(double v, double high, double step, bool zoomed) {
  return zoomed ? v <= high + step * 1e-6 : v < high + step / 2;
}

// Faint lines at the degree bounds: the four kinship bounds across the
// plot, and the parent-offspring IBS0 share within first degree.
void DrawBoundLines(Canvas& canvas, const PlotArea& plot) {
  canvas.SetPenColor(BoundLineColor);
  for (double bound : DegreeBounds) {
    if (bound <= plot.meanLow || bound >= plot.meanHigh) continue;
    canvas.MoveTo(plot.PixelX(bound), plot.bottom);
    canvas.LineTo(plot.PixelX(bound), plot.top);
  }
  const double lineFrom = std::max(DegreeBounds[1], plot.meanLow);
  const double lineTo = std::min(DegreeBounds[0], plot.meanHigh);
  if (ParentOffspringIbs0Share >= plot.sdLow && ParentOffspringIbs0Share <= plot.sdHigh &&
      lineFrom < lineTo) {
    const int y = plot.PixelY(ParentOffspringIbs0Share);
    canvas.MoveTo(plot.PixelX(lineFrom), y);
    canvas.LineTo(plot.PixelX(lineTo), y);
  }
  canvas.SetPenColor(BlackColor);
}

void DrawTicks(Canvas& canvas, const PlotArea& plot, int labelWidth, int labelHeight) {
  for (double v = FirstTick(plot.meanLow, plot.stepX, plot.zoomed);
       TickInRange(v, plot.meanHigh, plot.stepX, plot.zoomed); v += plot.stepX) {
    int x = plot.PixelX(v);
    int ty = plot.bottom + labelHeight / 3;
    canvas.TextOut(x - labelWidth / 2, ty, FormatFixed(v, plot.decimals).Text());
    canvas.MoveTo(x, ty);
    canvas.LineTo(x, plot.bottom);
  }
  for (double v = FirstTick(plot.sdLow, plot.stepY, plot.zoomed);
       TickInRange(v, plot.sdHigh, plot.stepY, plot.zoomed); v += plot.stepY) {
    int y = plot.PixelY(v);
    int tx = plot.left - labelWidth / 3;
    canvas.TextOut(tx - labelWidth, y - labelHeight / 2, FormatFixed(v, plot.decimals).Text());
    canvas.MoveTo(tx + labelWidth / 6, y);
    canvas.LineTo(plot.left, y);
  }
}

// Room made for the axis titles and the legend of an exported chart.
struct PaperRoom {
  int fontHeight = 0;   // of the titles and legend, 0: nothing to draw
  int textHeight = 0;
};

// Moves the plot frame in from the left and bottom for the axis titles and
// from the right for a legend as wide as the visible classes' names.
PaperRoom MakePaperRoom(Canvas& canvas, const ChartView& view, int fontHeight, PlotArea* plot) {
  PaperRoom room;
  room.fontHeight = fontHeight;
  canvas.SetFontName("Arial");
  canvas.SetFontHeight(fontHeight);
  canvas.SetFontBold(false);
  const int th = room.textHeight = canvas.TextHeight("Ag");
  int nameWidth = 0;
  for (int c = 0; c < RelationshipClassCount; c++) {
    if (view.classVisible[c]) nameWidth = std::max(nameWidth, canvas.TextWidth(ClassLegendNames[c]));
  }
  plot->left += th * 3 / 2;
  plot->bottom -= th * 3 / 2;
  if (nameWidth > 0) plot->right -= th / 2 + th * 2 / 3 + th / 3 + nameWidth + th / 2;
  plot->width = plot->right - plot->left;
  plot->height = plot->top - plot->bottom;
  return room;
}

// The axis titles: across, centred below the tick labels; up, centred left
// of them.
void DrawAxisTitles(Canvas& canvas, const ChartView& view, const PlotArea& plot,
                    const PaperRoom& room, int labelWidth, int labelHeight) {
  const AxisTitles titles = AxisTitlesOf(view.kinshipPoints != nullptr);
  canvas.SetFontName("Arial");
  canvas.SetFontHeight(room.fontHeight);
  canvas.SetFontBold(false);
  const int th = room.textHeight;
  const int xWidth = canvas.TextWidth(titles.x);
  canvas.TextOut(plot.left + (plot.width - xWidth) / 2, plot.bottom + labelHeight * 4 / 3 + th / 6,
                 titles.x);
  const int yWidth = canvas.TextWidth(titles.y);
  canvas.TextOutUp(plot.left - labelWidth * 4 / 3 - th * 4 / 3,
                   plot.bottom + plot.height / 2 + yWidth / 2, titles.y);
}

// The legend right of the frame: a square in each drawn class's colours
// and its name, one class a line from the frame's top.
void DrawLegend(Canvas& canvas, const ChartView& view, const PlotArea& plot,
                const PaperRoom& room, unsigned drawnClasses, RgbColor background) {
  const int th = room.textHeight;
  const int side = th * 2 / 3;
  const int x = plot.right + th / 2;
  int y = std::min(plot.top, plot.bottom);
  canvas.SetFontName("Arial");
  canvas.SetFontHeight(room.fontHeight);
  canvas.SetFontBold(false);
  for (int c = 0; c < RelationshipClassCount; c++) {
    if (!view.classVisible[c] || (drawnClasses & (1u << c)) == 0) continue;
    canvas.SetBrushColor(view.classColors[c]);
    canvas.SetPenColor(view.classOutlineColors[c]);
    canvas.Rectangle(x, y + (th - side) / 2, x + side, y + (th - side) / 2 + side);
    canvas.SetBrushColor(background);
    canvas.SetPenColor(BlackColor);
    canvas.TextOut(x + side + th / 3, y, ClassLegendNames[c]);
    y += th * 3 / 2;
  }
}

// A square to draw: its centre and class.
struct Square {
  int x, y;
  RelationshipClass relationship;
};

// Squares to draw, topmost first: those that show, and those of a
// highlighted person's pairs, drawn last whatever covers them.
struct SquareLists {
  std::vector<Square> visible, onTop;
};

// The squares that show of the records [begin, end) of the store, as far
// as those records alone go: walked topmost first, a square that the
// squares above it (in coverage already, and those of the span) hide
// completely is left out.
void CollectSquares(const PairStore& store, const ChartView& view, const ShownPairFilter& shown,
                    const PlotArea& plot, int64_t begin, int64_t end, SquareCoverage& coverage,
                    SquareLists* lists) {
  const int person = view.highlightedPerson;
  auto highlighted = [person](const PairRecord& record) {
    return person >= 0 && (static_cast<int>(record.person1) == person ||
                           static_cast<int>(record.person2) == person);
  };
  // The kinship view's points are read by analysis index, scattered over
  // memory in scored order: each is asked for a few pairs ahead, so that
  // the waits for memory overlap instead of adding up.
  const KinshipPoint* points =
      view.kinshipPoints != nullptr ? view.kinshipPoints->data() : nullptr;
  const int64_t ahead = 16;
  for (int64_t i = end - 1; i >= begin; i--) {
    if (points != nullptr && i >= ahead)
      __builtin_prefetch(points + store.records[i - ahead].analysisIndex);
    const PairRecord* record = &store.records[i];
    if (!shown.Shows(*record)) continue;
    double across = 0, up = 0;
    if (!ChartPoint(view, *record, &across, &up)) continue;
    if (!InZoomWindow(view, across, up)) continue;
    const int x = plot.PixelX(across);
    const int y = plot.PixelY(up);
    const Square square{x, y, record->relationship};
    if (highlighted(*record)) {
      lists->onTop.push_back(square);
      continue;
    }
    if (!coverage.CoverUnlessHidden(x, y)) continue;
    lists->visible.push_back(square);
  }
}

// The picture of one square per shown pair in store order, so the most
// outlying lie on top. Only the squares that would show are drawn: the
// pairs are walked topmost first and a square that the squares above it
// hide completely is skipped, so millions of pairs in a dense cloud cost
// a few thousand canvas calls and the picture is the same pixel for pixel.
//
// On several threads each takes a span of the store and keeps the squares
// that its own span leaves uncovered; a square its span hides is hidden in
// the whole store too, since squares only add to what is covered. The few
// kept are then walked again, spans topmost first, against what the spans
// above cover: that leaves exactly the squares of the one-thread walk, in
// its order.
// Returns the classes with a square drawn, bit c for class c.
unsigned DrawSquares(Canvas& canvas, const PairStore& store, const ChartView& view,
                     const PlotArea& plot, int halfSize) {
  ShownPairFilter shown(store, view);
  const int top = plot.top < plot.bottom ? plot.top : plot.bottom;
  const int bottom = plot.top < plot.bottom ? plot.bottom : plot.top;
  auto newCoverage = [&]() {
    return SquareCoverage(plot.left - halfSize, top - halfSize, plot.right + halfSize + 1,
                          bottom + halfSize + 1, halfSize);
  };
  const int64_t count = store.Count();
  const int spans = ChartWalkSpans(store, view);
  SquareCoverage coverage = newCoverage();
  SquareLists squares;
  if (spans == 1) {
    CollectSquares(store, view, shown, plot, 0, count, coverage, &squares);
  } else {
    std::vector<SquareLists> spanSquares(spans);
    RunTasks(spans, spans, [&](int64_t s) {
      SquareCoverage spanCoverage = newCoverage();
      CollectSquares(store, view, shown, plot, count * s / spans, count * (s + 1) / spans,
                     spanCoverage, &spanSquares[s]);
    });
    for (int s = spans - 1; s >= 0; s--) {
      for (const Square& square : spanSquares[s].visible) {
        if (coverage.CoverUnlessHidden(square.x, square.y)) squares.visible.push_back(square);
      }
      squares.onTop.insert(squares.onTop.end(), spanSquares[s].onTop.begin(),
                           spanSquares[s].onTop.end());
    }
  }
  const std::vector<Square>& visible = squares.visible;
  const std::vector<Square>& onTop = squares.onTop;
  const bool fade = view.highlightedPerson >= 0;
  unsigned drawnClasses = 0;
  for (auto square = visible.rbegin(); square != visible.rend(); ++square) {
    drawnClasses |= 1u << ClassIndex(square->relationship);
    const RgbColor fill = view.classColors[ClassIndex(square->relationship)];
    const RgbColor outline = view.classOutlineColors[ClassIndex(square->relationship)];
    canvas.SetBrushColor(fade ? FadedColor(fill) : fill);
    canvas.SetPenColor(fade ? FadedColor(outline) : outline);
    canvas.Rectangle(square->x - halfSize, square->y - halfSize, square->x + halfSize,
                     square->y + halfSize);
  }
  for (auto square = onTop.rbegin(); square != onTop.rend(); ++square) {
    drawnClasses |= 1u << ClassIndex(square->relationship);
    canvas.SetBrushColor(view.classColors[ClassIndex(square->relationship)]);
    canvas.SetPenColor(view.classOutlineColors[ClassIndex(square->relationship)]);
    canvas.Rectangle(square->x - halfSize, square->y - halfSize, square->x + halfSize,
                     square->y + halfSize);
  }
  return drawnClasses;
}

void RecordMapping(const PlotArea& plot, bool withData, int halfSize, ChartMapping* mapping) {
  mapping->plotOriginX = plot.left;
  mapping->plotOriginY = plot.bottom;
  mapping->plotSpanY = plot.height;
  mapping->plotSpanX = plot.width;
  mapping->meanAxisMin = withData ? plot.meanLow : 0;
  mapping->sdAxisMin = withData ? plot.sdLow : 0;
  mapping->meanAxisSpan = withData ? plot.meanSpan : 0;
  mapping->sdAxisSpan = withData ? plot.sdSpan : 0;
  mapping->pointHalfSize = withData ? halfSize : 0;
}

// Rounds the non-negative decimal digit string `digits`, whose first
// `intDigits` digits form the integer part, to `decimals` fraction digits,
// a tie away from zero. Returns the digits of the result and updates
// intDigits when a carry adds a digit in front.
std::string RoundDigits(std::string digits, int* intDigits, int decimals) {
  int keep = *intDigits + decimals;
  if (static_cast<int>(digits.size()) <= keep) digits.append(keep + 1 - digits.size(), '0');
  bool up = digits[keep] >= '5';
  digits.resize(keep);
  for (int i = keep - 1; up && i >= 0; i--) {
    if (digits[i] == '9') {
      digits[i] = '0';
    } else {
      digits[i]++;
      up = false;
    }
  }
  if (up) {
    digits.insert(digits.begin(), '1');
    (*intDigits)++;
  }
  return digits;
}

}  // namespace

int ChartWalkSpans(const PairStore& store, const ChartView& view) {
  return store.Count() >= (int64_t{1} << 16) ? ThreadCount(view.drawingThreads) : 1;
}

RgbColor FadedColor(RgbColor color) {
  RgbColor faded = color & 0xFF000000u;
  for (int shift : {0, 8, 16}) {
    const int channel = static_cast<int>((color >> shift) & 0xFF);
    faded |= static_cast<RgbColor>(channel + (255 - channel) * 3 / 4) << shift;
  }
  return faded;
}

RgbColor OutlineColor(RgbColor fill) { return fill & 0xFF707070u; }

const char* const ClassLegendNames[RelationshipClassCount] = {
    "Sib-pairs", "Half-sibs", "Parent-Offspring", "Unrelated", "Other Relatives"};

AxisTitles AxisTitlesOf(bool kinshipView) {
  if (kinshipView) return AxisTitles{"Kinship (KING-robust)", "IBS0 share"};
  return AxisTitles{"IBS mean", "IBS standard deviation"};
}

ChartAxes ChartAxesOf(const PairStore& store, const ChartView& view) {
  PlotArea plot;
  if (view.kinshipPoints != nullptr) {
    SetKinshipRanges(*view.kinshipPoints, &plot);
  } else {
    SetAxisRanges(store, &plot);
  }
  return ChartAxes{plot.meanLow, plot.meanHigh, plot.sdLow, plot.sdHigh,
                   plot.stepX,   plot.stepY,    plot.decimals};
}

bool FamilyFilterOn(const PairStore& store, const ChartView& view) {
  if (store.pedigree == nullptr || view.selectedFamily.Length() == 0) return false;
  return store.pedigree->FindFamily(view.selectedFamily) != nullptr;
}

ShownPairFilter::ShownPairFilter(const PairStore& store, const ChartView& view)
    : store(store), view(view), familyFilterOn(FamilyFilterOn(store, view)) {
  if (!familyFilterOn) return;
  const Pedigree& pedigree = *store.pedigree;
  inSelectedFamily.resize(pedigree.personCount);
  for (int p = 0; p < pedigree.personCount; p++) {
    inSelectedFamily[p] = pedigree.persons[p]->familyId.Compare(view.selectedFamily) == 0;
  }
}

bool ShownPairFilter::Shows(const PairRecord& record) const {
  if (static_cast<int64_t>(record.markers) <= view.minGenotypes) return false;
  if (!IsKnownClass(record.relationship)) return false;
  if (!view.classVisible[ClassIndex(record.relationship)]) return false;
  if (!familyFilterOn) return true;
  return inSelectedFamily[record.person1] || inSelectedFamily[record.person2];
}

// Integer pixel arithmetic truncates toward zero and multiplies before it
// divides, so a given rectangle always gives the same pixels.
void DrawChart(Canvas& canvas, const PairStore& store, const ChartView& view, int left, int bottom, int right, int top,
               bool onScreen, ChartMapping* mapping) {
  PlotArea plot;
  int dx = right - left;
  int dy = top - bottom;
  plot.left = left + dx * 5 / 100;
  plot.bottom = bottom + dy * 5 / 100;
  plot.right = left + dx * 95 / 100;
  plot.top = bottom + dy * 95 / 100;
  plot.width = plot.right - plot.left;
  plot.height = plot.top - plot.bottom;

  canvas.SetPenColor(BlackColor);
  canvas.SetBrushColor(onScreen ? ButtonFaceColor : WhiteColor);

  // The title band: the top 15 % of the outer rectangle.
  int titleHeight = std::abs(plot.height) * 10 / 100;
  if (titleHeight > 2) {
    canvas.SetFontName("Arial");
    canvas.SetFontHeight(titleHeight);
    canvas.SetFontBold(true);
    int w = canvas.TextWidth(view.chartTitle.Text());
    canvas.TextOut(plot.left + (plot.width - w) / 2, plot.top, view.chartTitle.Text());
    plot.top = bottom + dy * 80 / 100;
    plot.height = plot.top - plot.bottom;
  }

  if (view.kinshipPoints != nullptr) {
    SetKinshipRanges(*view.kinshipPoints, &plot);
  } else {
    SetAxisRanges(store, &plot);
  }
  if (view.zoom.on) ApplyZoom(view.zoom, &plot);

  // Room for the tick labels left of and below the frame.
  int labelWidth = 0, labelHeight = 0;
  int tickFontHeight = std::abs(plot.height) * 4 / 100;
  if (tickFontHeight > 2) {
    canvas.SetFontName("Courier New");
    canvas.SetFontHeight(tickFontHeight);
    canvas.SetFontBold(false);
    const std::string widest =
        plot.decimals == 1 ? "0.0" : "-0." + std::string(std::max(plot.decimals, 2), '0');
    labelHeight = canvas.TextHeight(widest.c_str());
    labelWidth = canvas.TextWidth(widest.c_str());
    plot.left = plot.left + labelWidth * 4 / 3;
    plot.width = plot.right - plot.left;
    plot.bottom = plot.bottom - labelHeight * 4 / 3;
    plot.height = plot.top - plot.bottom;
  }

  PaperRoom paper;
  if (view.forPaper && tickFontHeight > 2) paper = MakePaperRoom(canvas, view, tickFontHeight, &plot);
  const RgbColor background = onScreen ? ButtonFaceColor : WhiteColor;

  canvas.Rectangle(plot.left, plot.bottom + 1, plot.right, plot.top);
  if (paper.fontHeight > 0) {
    DrawAxisTitles(canvas, view, plot, paper, labelWidth, labelHeight);
    canvas.SetFontName("Courier New");  // the tick labels' font again
    canvas.SetFontHeight(tickFontHeight);
  }

  if (plot.meanSpan * plot.sdSpan == 0) {
    if (onScreen && mapping != nullptr) RecordMapping(plot, false, 0, mapping);
    return;
  }

  if (labelWidth * labelHeight != 0) DrawTicks(canvas, plot, labelWidth, labelHeight);
  if (view.kinshipPoints != nullptr) DrawBoundLines(canvas, plot);

  int halfSize = labelHeight / 4 > 2 ? labelHeight / 4 : 2;
  const unsigned drawnClasses = DrawSquares(canvas, store, view, plot, halfSize);
  if (paper.fontHeight > 0) DrawLegend(canvas, view, plot, paper, drawnClasses, background);

  if (onScreen && mapping != nullptr) RecordMapping(plot, true, halfSize, mapping);
}

// The value is first written with 15 significant digits, the precision a
// double holds reliably, and that decimal text is then rounded, a tie away
// from zero. So values whose binary form lies a hair below a written tie
// round as written: 0.15 gives "0.2", 2.675 gives "2.68", and a mean such
// as 29/200 that arithmetic leaves a few units in the last bit off 0.145
// gives "0.15". A result that rounds to zero carries no minus sign.
TirveshString FormatFixed(double value, int decimals) {
  if (decimals < 0) decimals = 0;
  char common[CommonFixedLength + 1];
  if (char* end = WriteCommonFixed(value, decimals, common)) {
    *end = '\0';
    return TirveshString(common);
  }
  return FormatFixedPlain(value, decimals);
}

TirveshString FormatFixedPlain(double value, int decimals) {
  if (decimals < 0) decimals = 0;
  if (!std::isfinite(value)) {
    char text[16];
    std::snprintf(text, sizeof text, "%f", value);
    return TirveshString(text);
  }
  // "d.dddddddddddddde+XX", as printf's "%.14e" writes it but without its
  // cost (lists format millions of numbers); only the digits and the
  // exponent are read.
  char scientific[40];
  std::to_chars_result written = std::to_chars(scientific, scientific + sizeof scientific - 1,
                                               std::fabs(value), std::chars_format::scientific, 14);
  *written.ptr = '\0';
  std::string digits;
  const char* p = scientific;
  for (; *p != '\0' && *p != 'e'; p++) {
    if (*p >= '0' && *p <= '9') digits.push_back(*p);
  }
  int exponent = *p == 'e' ? std::atoi(p + 1) : 0;

  int intDigits = exponent + 1;
  if (intDigits < 1) {
    digits.insert(0, 1 - intDigits, '0');
    intDigits = 1;
  }
  digits = RoundDigits(digits, &intDigits, decimals);

  std::string text;
  if (value < 0 && digits.find_first_not_of('0') != std::string::npos) text = "-";
  int skip = 0;
  while (skip < intDigits - 1 && digits[skip] == '0') skip++;
  text.append(digits, skip, intDigits - skip);
  if (decimals > 0) {
    text.push_back('.');
    text.append(digits, intDigits, decimals);
  }
  return TirveshString(text.c_str());
}

namespace {

// 10^0 to 10^21.
struct PowersOfTen {
  WideUnsigned power[22] = {};

  constexpr PowersOfTen() {
    power[0] = 1;
    for (int i = 1; i < 22; i++) power[i] = power[i - 1] * 10;
  }
};

constexpr PowersOfTen powersOfTen;

// The value significand / 2^shift times 10^scale, rounded to the nearest
// integer, ties to even, as the library rounds the digits it writes.
// REQUIRES: significand < 2^53, 0 <= scale <= 21, 0 < shift < 128.
uint64_t ScaledByPowerOfTen(uint64_t significand, int shift, int scale) {
  return static_cast<uint64_t>(ScaledAndRounded(significand, shift, powersOfTen.power[scale]));
}

// Writes value (below 10^19) in decimal without leading zeros, at least
// `digits` digits (zeros in front).
char* WriteDigits(uint64_t value, int digits, char* out) {
  char reversed[20];
  int count = 0;
  do {
    reversed[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0 || count < digits);
  while (count > 0) *out++ = reversed[--count];
  return out;
}

}  // namespace

// FormatFixed's rule in integers: the 15 significant digits the library
// writes are the value times 10^(14 - e), rounded (e the decimal exponent
// of the written value), worked out exactly from the binary form; rounding
// that text to `decimals` places, a tie away from zero, is adding half of
// the last place dropped and dropping the places.
char* WriteCommonFixed(double value, int decimals, char* out) {
  if (decimals < 0 || decimals > 8) return nullptr;
  if (value == 0) {  // either zero, with no sign
    *out++ = '0';
    if (decimals == 0) return out;
    *out++ = '.';
    for (int i = 0; i < decimals; i++) *out++ = '0';
    return out;
  }
  if (!(value >= 1e-6 && value < 1e8)) return nullptr;
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  const int biased = static_cast<int>(bits >> 52);  // positive: no sign bit
  const int shift = 1075 - biased;                  // 26 to 72 in this range
  const uint64_t significand = (bits & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52);
  // The decimal exponent (-6 to 7): floor(b log10 2) for the binary
  // exponent b, which is never too high and at most one too low, then set
  // right by the digits, which must be fewer than 10^15 (a value that rounds
  // up to the next power of ten gives 10^15 and moves up too).
  const uint64_t limit = uint64_t{1000000000000000};
  int exponent = static_cast<int>(std::floor((biased - 1023) * 0.30102999566398120));
  uint64_t written = ScaledByPowerOfTen(significand, shift, 14 - exponent);
  if (written >= limit) {
    exponent++;
    written = ScaledByPowerOfTen(significand, shift, 14 - exponent);
  }
  // value * 10^decimals, rounded on the written digits.
  const int dropped = 14 - exponent - decimals;
  uint64_t kept;
  if (dropped <= 0) {
    kept = written * static_cast<uint64_t>(powersOfTen.power[-dropped]);
  } else if (dropped <= 16) {
    const uint64_t place = static_cast<uint64_t>(powersOfTen.power[dropped]);
    kept = (written + place / 2) / place;
  } else {
    kept = 0;
  }
  const uint64_t unit = static_cast<uint64_t>(powersOfTen.power[decimals]);
  out = WriteDigits(kept / unit, 1, out);
  if (decimals == 0) return out;
  *out++ = '.';
  return WriteDigits(kept % unit, decimals, out);
}

}  // namespace pelmark
