// ChartImage: the chart of the pair store drawn into an image file's bytes
// (PNG, SVG or PDF), in memory, as the desktop program prints it: DrawChart
// on a white background, not on screen.
//
// REQUIRES: a QGuiApplication exists (fonts need one).
#ifndef PELMARK_UI_CHARTIMAGE_H_
#define PELMARK_UI_CHARTIMAGE_H_

#include <string>

#include "analysis/ChartDrawing.h"

namespace pelmark {

enum class ChartFormat { Png, Svg, Pdf };

// Default sizes: an image of DefaultChartWidth x DefaultChartHeight pixels;
// a PDF page of A4 landscape.
const int DefaultChartWidth = 1600;
const int DefaultChartHeight = 1200;

// The format named by the file name's extension (.png, .svg, .pdf, any
// case). Returns false for any other name.
bool ChartFormatOf(const std::string& fileName, ChartFormat* format);

// Draws the chart of store with view into *bytes. width and height are
// pixels for PNG and SVG and points (1/72 inch) of the page for PDF; 0 and 0
// give the defaults. Images use the whole picture as DrawChart's outer
// rectangle; a PDF page keeps the printout's 10 % margins. Returns false
// (bytes unspecified) when the picture cannot be made.
bool RenderChart(const PairStore& store, const ChartView& view, ChartFormat format, int width,
                 int height, std::string* bytes);

}  // namespace pelmark

#endif  // PELMARK_UI_CHARTIMAGE_H_
