// The chart of a streamed run.
#include "batch/StreamChart.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>
#include <cmath>

#include "analysis/PairScoring.h"
#include "drawing/PainterCanvas.h"

namespace pelmark::batch {

namespace {

// DrawChart's pixel truncation (values far off any canvas clamped first).
int TruncatePixel(double value) {
  const double limit = 1e9;
  if (std::isnan(value)) return 0;
  if (value > limit) value = limit;
  if (value < -limit) value = -limit;
  return static_cast<int>(value);
}

// Lays the chart out on painter's device within the outer rectangle, as
// ChartImage draws it; the screen flag only records the mapping.
ChartMapping LayOutOn(QPainter* painter, const PairStore& store, const ChartView& view, int left,
                      int bottom, int right, int top) {
  PainterCanvas canvas(painter);
  ChartMapping mapping;
  DrawChart(canvas, store, view, left, bottom, right, top, true, &mapping);
  return mapping;
}

}  // namespace

PairStore RangesStore(const PairSums& ranges) {
  PairStore store;
  SetAxisRanges(store, ranges);
  return store;
}

ChartGeometry LayOutChart(const PairSums& ranges, const ChartView& view, ChartFormat format,
                          int width, int height) {
  ChartGeometry geometry;
  geometry.format = format;
  geometry.width = width;
  geometry.height = height;
  const PairStore store = RangesStore(ranges);
  if (format != ChartFormat::Pdf && (width <= 0 || height <= 0)) {
    width = DefaultChartWidth, height = DefaultChartHeight;
  }
  QPainter painter;
  ChartMapping mapping;
  if (format == ChartFormat::Png) {
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull() || !painter.begin(&image)) return geometry;
    mapping = LayOutOn(&painter, store, view, 0, height, width, 0);
    painter.end();
  } else if (format == ChartFormat::Svg) {
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setResolution(96);
    generator.setSize(QSize(width, height));
    generator.setViewBox(QRect(0, 0, width, height));
    if (!painter.begin(&generator)) return geometry;
    mapping = LayOutOn(&painter, store, view, 0, height, width, 0);
    painter.end();
  } else {
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(300);
    QPageLayout layout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF());
    if (width > 0 && height > 0) {
      QPageSize pageSize(QSizeF(width, height), QPageSize::Point, QString(),
                         QPageSize::ExactMatch);
      layout = QPageLayout(pageSize, QPageLayout::Portrait, QMarginsF());
    }
    if (!writer.setPageLayout(layout) || !painter.begin(&writer)) return geometry;
    const int w = writer.width(), h = writer.height();
    mapping = LayOutOn(&painter, store, view, static_cast<int>(0.1 * w), static_cast<int>(0.9 * h),
                       static_cast<int>(0.9 * w), static_cast<int>(0.1 * h));
    painter.end();
  }
  geometry.mapping = mapping;
  geometry.known = mapping.meanAxisSpan * mapping.sdAxisSpan != 0;
  return geometry;
}

void SquareCentre(const ChartGeometry& geometry, double mean, double sd, int* x, int* y) {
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
    record.analysisIndex = static_cast<uint32_t>(i);
    store.records.push_back(record);
  }
  return store;
}

}  // namespace pelmark::batch
