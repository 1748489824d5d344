// ChartImage: the chart of the pair store drawn into an image file's bytes
// (PNG, SVG or PDF), in memory, as the desktop program prints it: DrawChart
// on a white background, not on screen.
//
// REQUIRES: a QGuiApplication exists (fonts need one).
#ifndef PELMARK_UI_CHARTIMAGE_H_
#define PELMARK_UI_CHARTIMAGE_H_

#include <string>

#include "analysis/ChartDrawing.h"
#include "drawing/ChartFormat.h"

namespace pelmark {

// Draws the chart of store with view into *bytes. width and height are
// pixels for PNG and SVG and points (1/72 inch) of the page for PDF; 0 and 0
// give the defaults. Images use the whole picture as DrawChart's outer
// rectangle; a PDF page keeps the printout's 10 % margins. Returns false
// (bytes unspecified) when the picture cannot be made.
bool RenderChart(const PairStore& store, const ChartView& view, ChartFormat format, int width,
                 int height, std::string* bytes);

// The mapping DrawChart makes for store when RenderChart draws it in format
// and size, found without making the file. Returns false when the picture
// cannot be made.
bool MapChart(const PairStore& store, const ChartView& view, ChartFormat format, int width,
              int height, ChartMapping* mapping);

}  // namespace pelmark

#endif  // PELMARK_UI_CHARTIMAGE_H_
