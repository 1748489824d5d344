// The chart of a streamed run.
#include "batch/StreamChart.h"

#include <cmath>

#include "analysis/PairScoring.h"

namespace pelmark::batch {

namespace {

// DrawChart's pixel truncation (values far off any canvas clamped first).
int TruncatePixel(double value) {
  const double limit = 1e9;
  // Converting NaN or a value outside int's range is undefined in C++, so both are settled before
  // the cast; 1e9 fits an int.
  if (std::isnan(value)) return 0;
  if (value > limit) value = limit;
  if (value < -limit) value = -limit;
  return static_cast<int>(value);
}

}  // namespace

PairStore RangesStore(const PairSums& ranges) {
  PairStore store;
  SetAxisRanges(store, ranges);
  return store;
}

ChartGeometry LayOutChart(DrawingModule& drawing, const PairSums& ranges, const ChartView& view,
                          ChartFormat format, int width, int height) {
  ChartGeometry geometry;
  geometry.format = format;
  geometry.width = width;
  geometry.height = height;
  ChartMapping mapping;
  if (!drawing.MapChart(RangesStore(ranges), view, format, width, height, &mapping)) {
    return geometry;
  }
  geometry.mapping = mapping;
  // A zero span on either axis would make SquareCentre divide by zero, so such a chart counts as
  // having no known layout.
  geometry.known = mapping.meanAxisSpan * mapping.sdAxisSpan != 0;
  return geometry;
}

void SquareCentre(const ChartGeometry& geometry, double mean, double sd, int* x, int* y) {
  // Origin and spans are cut to whole pixels before the arithmetic; cutting them later could move
  // a square by a pixel. With meanAxisMin 1, span 1, width 500 and left 100, a mean of 1.5 lands
  // on x = 0.5 * 500 + 100 = 350.
  const ChartMapping& m = geometry.mapping;
  // DrawChart's PixelX and PixelY: the same operations in the same order.
  const int width = static_cast<int>(m.plotSpanX), height = static_cast<int>(m.plotSpanY);
  const int left = static_cast<int>(m.plotOriginX), bottom = static_cast<int>(m.plotOriginY);
  *x = TruncatePixel((mean - m.meanAxisMin) * width / m.meanAxisSpan + left);
  *y = TruncatePixel((sd - m.sdAxisMin) * height / m.sdAxisSpan + bottom);
}

PairStore ChartStoreOf(const PairPart& part) {
  PairStore store = RangesStore(part.ranges);
  store.records.reserve(part.squares.size());
  for (size_t i = 0; i < part.squares.size(); i++) {
    PairRecord record = part.squares[i].record;
    // The index is the record's place in part.squares, so it follows the order the squares were
    // sorted in.
    record.analysisIndex = static_cast<uint32_t>(i);
    store.records.push_back(record);
  }
  return store;
}

}  // namespace pelmark::batch
