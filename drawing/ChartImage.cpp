// The chart drawn into PNG, SVG or PDF bytes.
#include "drawing/ChartImage.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QString>
#include <QSvgGenerator>
#include <functional>

#include "drawing/PainterCanvas.h"

namespace pelmark {

namespace {

// Resolution of a PDF page's device pixels: the chart's fonts and squares
// are sized from the plot's height in pixels, as on a printer.
const int PdfResolution = 300;
// An SVG pixel is a CSS pixel, 1/96 inch.
const int SvgResolution = 96;

std::string ToStdString(const QByteArray& data) {
  return std::string(data.constData(), static_cast<size_t>(data.size()));
}

// Paints on an active painter within the outer rectangle (left, bottom,
// right, top) of the device.
using Paint = std::function<void(QPainter* painter, int left, int bottom, int right, int top)>;

// Each format's device, white, with paint run on it; its file's bytes go
// to *bytes unless bytes is null (only the painting wanted).
bool PaintPng(int width, int height, const Paint& paint, std::string* bytes) {
  QImage image(width, height, QImage::Format_RGB32);
  if (image.isNull()) return false;
  image.fill(Qt::white);
  QPainter painter;
  if (!painter.begin(&image)) return false;
  paint(&painter, 0, height, width, 0);
  painter.end();
  if (bytes == nullptr) return true;
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "PNG")) return false;
  *bytes = ToStdString(data);
  return true;
}

bool PaintSvg(const ChartView& view, int width, int height, const Paint& paint,
              std::string* bytes) {
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  QSvgGenerator generator;
  generator.setOutputDevice(&buffer);
  generator.setResolution(SvgResolution);
  generator.setSize(QSize(width, height));
  generator.setViewBox(QRect(0, 0, width, height));
  // The generator writes the title element as it is given, so markup
  // characters (a "&" in the title) must be escaped here.
  generator.setTitle(QString::fromUtf8(view.chartTitle.Text()).toHtmlEscaped());
  generator.setDescription(QStringLiteral("IBS chart made by Pelmark"));
  QPainter painter;
  if (!painter.begin(&generator)) return false;
  painter.fillRect(QRect(0, 0, width, height), Qt::white);
  paint(&painter, 0, height, width, 0);
  if (!painter.end()) return false;
  if (bytes != nullptr) *bytes = ToStdString(data);
  return true;
}

bool PaintPdf(const ChartView& view, int width, int height, const Paint& paint,
              std::string* bytes) {
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  QPdfWriter writer(&buffer);
  writer.setResolution(PdfResolution);
  writer.setCreator(QStringLiteral("Pelmark"));
  writer.setTitle(QString::fromUtf8(view.chartTitle.Text()));
  QPageLayout layout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF());
  if (width > 0 && height > 0) {
    QPageSize pageSize(QSizeF(width, height), QPageSize::Point, QString(), QPageSize::ExactMatch);
    layout = QPageLayout(pageSize, QPageLayout::Portrait, QMarginsF());
  }
  if (!writer.setPageLayout(layout)) return false;
  QPainter painter;
  if (!painter.begin(&writer)) return false;
  // The printout's outer rectangle: the page less 10 % on every side.
  int w = writer.width();
  int h = writer.height();
  paint(&painter, static_cast<int>(0.1 * w), static_cast<int>(0.9 * h), static_cast<int>(0.9 * w),
        static_cast<int>(0.1 * h));
  if (!painter.end()) return false;
  if (bytes != nullptr) *bytes = ToStdString(data);
  return true;
}

// The device of format in the size asked (0 and 0: the default) with paint
// run on it.
bool PaintChart(const ChartView& view, ChartFormat format, int width, int height,
                const Paint& paint, std::string* bytes) {
  switch (format) {
    case ChartFormat::Png:
      if (width <= 0 || height <= 0) width = DefaultChartWidth, height = DefaultChartHeight;
      return PaintPng(width, height, paint, bytes);
    case ChartFormat::Svg:
      if (width <= 0 || height <= 0) width = DefaultChartWidth, height = DefaultChartHeight;
      return PaintSvg(view, width, height, paint, bytes);
    case ChartFormat::Pdf:
      return PaintPdf(view, width, height, paint, bytes);
  }
  return false;
}

}  // namespace

bool RenderChart(const PairStore& store, const ChartView& view, ChartFormat format, int width,
                 int height, std::string* bytes) {
  // DrawChart as the printout calls it.
  const Paint draw = [&](QPainter* painter, int left, int bottom, int right, int top) {
    PainterCanvas canvas(painter);
    DrawChart(canvas, store, view, left, bottom, right, top, false, nullptr);
  };
  return PaintChart(view, format, width, height, draw, bytes);
}

bool MapChart(const PairStore& store, const ChartView& view, ChartFormat format, int width,
              int height, ChartMapping* mapping) {
  // The screen flag only asks DrawChart to record the mapping.
  const Paint lay = [&](QPainter* painter, int left, int bottom, int right, int top) {
    PainterCanvas canvas(painter);
    DrawChart(canvas, store, view, left, bottom, right, top, true, mapping);
  };
  return PaintChart(view, format, width, height, lay, nullptr);
}

}  // namespace pelmark
