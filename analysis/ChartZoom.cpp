#include "analysis/ChartZoom.h"

#include <algorithm>

namespace pelmark {

namespace {

// One axis of the part shown: [low, high] inside [wholeLow, wholeHigh].
struct Range {
  double low, high;
};

// Moves range (no wider than the whole) to lie inside [wholeLow, wholeHigh].
Range KeepInside(Range range, double wholeLow, double wholeHigh) {
  if (range.low < wholeLow) {
    range.high += wholeLow - range.low;
    range.low = wholeLow;
  }
  if (range.high > wholeHigh) {
    range.low -= range.high - wholeHigh;
    range.high = wholeHigh;
  }
  range.low = std::max(range.low, wholeLow);
  return range;
}

// The range zoomed by factor about at: at keeps its share of the range.
Range ZoomRange(Range range, double wholeLow, double wholeHigh, double at, double factor) {
  const double wholeSpan = wholeHigh - wholeLow;
  const double span = range.high - range.low;
  const double newSpan = std::clamp(span / factor, wholeSpan / MaxZoomFactor, wholeSpan);
  // A point outside the range zooms about the range's nearest edge.
  at = std::clamp(at, range.low, range.high);
  const double share = span > 0 ? (at - range.low) / span : 0.5;
  const double low = at - share * newSpan;
  return KeepInside(Range{low, low + newSpan}, wholeLow, wholeHigh);
}

ChartZoom WholeAsZoom(const ChartAxes& whole) {
  return ChartZoom{true, whole.xLow, whole.xHigh, whole.yLow, whole.yHigh};
}

}  // namespace

ChartZoom ZoomAbout(const ChartZoom& zoom, const ChartAxes& whole, double x, double y,
                    double factor) {
  if (!(factor > 0) || whole.xHigh <= whole.xLow || whole.yHigh <= whole.yLow) return zoom;
  const ChartZoom from = zoom.on ? zoom : WholeAsZoom(whole);
  const Range across =
      ZoomRange(Range{from.xLow, from.xHigh}, whole.xLow, whole.xHigh, x, factor);
  const Range up = ZoomRange(Range{from.yLow, from.yHigh}, whole.yLow, whole.yHigh, y, factor);
  // Both spans are capped at the whole chart's, so either both reach it or
  // neither does.
  if (across.high - across.low >= whole.xHigh - whole.xLow) return ChartZoom{};
  return ChartZoom{true, across.low, across.high, up.low, up.high};
}

ChartZoom PanBy(const ChartZoom& zoom, const ChartAxes& whole, double dx, double dy) {
  if (!zoom.on) return zoom;
  const Range across =
      KeepInside(Range{zoom.xLow + dx, zoom.xHigh + dx}, whole.xLow, whole.xHigh);
  const Range up = KeepInside(Range{zoom.yLow + dy, zoom.yHigh + dy}, whole.yLow, whole.yHigh);
  return ChartZoom{true, across.low, across.high, up.low, up.high};
}

}  // namespace pelmark
