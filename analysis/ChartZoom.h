// Zooming and panning the chart: the part of the data a zoomed chart shows
// (a ChartZoom), worked out from the whole chart's axes. Pure arithmetic on
// data values; the caller turns pointer pixels into data values through
// the drawing's ChartMapping.
#ifndef PELMARK_ANALYSIS_CHARTZOOM_H_
#define PELMARK_ANALYSIS_CHARTZOOM_H_

#include "analysis/ChartDrawing.h"

namespace pelmark {

// Deepest zoom: the part shown is at least the whole axis span divided by
// this.
const double MaxZoomFactor = 1000;

// The part shown after zooming by factor (above 1 in, below 1 out) about the
// data point (x, y), which stays at the same place of the frame. The part
// stays inside the whole chart's axes and no deeper than MaxZoomFactor;
// zooming out to the whole chart or beyond ends the zoom (off).
ChartZoom ZoomAbout(const ChartZoom& zoom, const ChartAxes& whole, double x, double y,
                    double factor);

// The part shown moved by (dx, dy) data units, kept inside the whole
// chart's axes. Off stays off: the whole chart cannot move.
ChartZoom PanBy(const ChartZoom& zoom, const ChartAxes& whole, double dx, double dy);

}  // namespace pelmark

#endif  // PELMARK_ANALYSIS_CHARTZOOM_H_
