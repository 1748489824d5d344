// StreamChart: the chart of a streamed run. The chart of all pairs shows,
// at each pixel where squares are centred, the square of the topmost pair
// centred there (a square on the same centre covers the ones below it
// whole). So the squares of the topmost shown pair per centre pixel, drawn
// in the scored order, give the very picture of every pair drawn.
#ifndef PELMARK_BATCH_STREAMCHART_H_
#define PELMARK_BATCH_STREAMCHART_H_

#include <cstdint>

#include "analysis/ChartDrawing.h"
#include "analysis/PairSums.h"
#include "batch/DrawingModule.h"
#include "batch/PairParts.h"
#include "drawing/ChartFormat.h"

namespace pelmark::batch {

// The layout DrawChart gives a chart of these axis ranges (the sums'
// ranges; 0 to 1 without pairs) in format and size (0 and 0: the default),
// drawn as RenderChart draws it.
ChartGeometry LayOutChart(DrawingModule& drawing, const PairSums& ranges, const ChartView& view,
                          ChartFormat format, int width, int height);

// The centre pixel of the square of a pair with this IBS mean and SD, as
// DrawChart places it. REQUIRES: geometry.known.
void SquareCentre(const ChartGeometry& geometry, double mean, double sd, int* x, int* y);

// An empty store with the sums' axis ranges (0 to 1 without pairs), for
// the axes of a chart.
PairStore RangesStore(const PairSums& ranges);

// A store of the squares, least outlying first, with the axis ranges, for
// RenderChart; the pairs are shown whatever the view's family.
PairStore ChartStoreOf(const PairPart& part);

}  // namespace pelmark::batch

#endif  // PELMARK_BATCH_STREAMCHART_H_
