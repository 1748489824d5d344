// ChartFormat: the image files a chart is written as (PNG, SVG, PDF), their
// default sizes and the format a file name asks for. Plain C++, no Qt: the
// batch tool reads its options with it before (or without) loading Qt.
#ifndef PELMARK_DRAWING_CHARTFORMAT_H_
#define PELMARK_DRAWING_CHARTFORMAT_H_

#include <cctype>
#include <string>

namespace pelmark {

enum class ChartFormat { Png, Svg, Pdf };

// Default sizes: an image of DefaultChartWidth x DefaultChartHeight pixels;
// a PDF page of A4 landscape.
const int DefaultChartWidth = 1600;
const int DefaultChartHeight = 1200;

// The format named by the file name's extension (.png, .svg, .pdf, any
// case). Returns false for any other name.
inline bool ChartFormatOf(const std::string& fileName, ChartFormat* format) {
  if (fileName.size() < 5) return false;
  std::string extension = fileName.substr(fileName.size() - 4);
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (extension == ".png") {
    *format = ChartFormat::Png;
  } else if (extension == ".svg") {
    *format = ChartFormat::Svg;
  } else if (extension == ".pdf") {
    *format = ChartFormat::Pdf;
  } else {
    return false;
  }
  return true;
}

}  // namespace pelmark

#endif  // PELMARK_DRAWING_CHARTFORMAT_H_
