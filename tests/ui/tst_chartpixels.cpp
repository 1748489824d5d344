// The chart skips the squares that others hide; its picture must still be
// the one of drawing every shown square in order. Both are painted on
// images here and compared pixel for pixel, on stores dense enough that
// most squares are hidden.
#include <QImage>
#include <QPainter>
#include <QtTest>
#include <random>

#include "analysis/ChartDrawing.h"
#include "analysis/PairOrder.h"
#include "analysis/PairScoring.h"
#include "analysis/PairStore.h"
#include "drawing/PainterCanvas.h"

using namespace pelmark;
using enum pelmark::RelationshipClass;

namespace {

// count pairs with random counts around a few cloud centres, random
// classes and scores, scored in order.
PairStore DenseStore(int count, unsigned seed) {
  std::mt19937 random(seed);
  PairStore store;
  for (int i = 0; i < count; i++) {
    PairRecord record;
    record.markers = 40 + random() % 80;
    const uint32_t centre = random() % 3;  // IBS 2 share about 20, 50 or 80 %
    record.ibs2 = std::min<uint32_t>(record.markers, record.markers * (2 + 3 * centre) / 10 +
                                                         random() % 7);
    record.ibs1 = (record.markers - record.ibs2) * (random() % 90) / 100;
    record.relationship = ClassAt(static_cast<int>(random() % RelationshipClassCount));
    store.AddPair(record);
  }
  for (PairRecord& record : store.records) record.score = (random() % 1000) / 100.0;
  OrderPairsByScore(store, 1);
  ComputeAxisRanges(store);
  return store;
}

QImage Blank(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::white);
  return image;
}

// Every shown square of the store in order, as the chart placed them: the
// frame and ticks come from a drawing with every class hidden (the axes do
// not depend on what is shown), the squares from the mapping it recorded.
QImage DrawEverySquare(const PairStore& store, const ChartView& view, int width, int height) {
  QImage image = Blank(width, height);
  QPainter painter(&image);
  PainterCanvas canvas(&painter);
  ChartView frameOnly = view;
  for (bool& visible : frameOnly.classVisible) visible = false;
  ChartMapping mapping;
  DrawChart(canvas, store, frameOnly, 0, height, width, 0, true, &mapping);
  const ShownPairFilter shown(store, view);
  const int half = static_cast<int>(mapping.pointHalfSize);
  for (const PairRecord& record : store.records) {
    if (!shown.Shows(record)) continue;
    int x = static_cast<int>((IbsMean(record) - mapping.meanAxisMin) * mapping.plotSpanX /
                                 mapping.meanAxisSpan +
                             mapping.plotOriginX);
    int y = static_cast<int>((IbsStdDev(record) - mapping.sdAxisMin) * mapping.plotSpanY /
                                 mapping.sdAxisSpan +
                             mapping.plotOriginY);
    canvas.SetBrushColor(view.classColors[ClassIndex(record.relationship)]);
    canvas.SetPenColor(view.classOutlineColors[ClassIndex(record.relationship)]);
    canvas.Rectangle(x - half, y - half, x + half, y + half);
  }
  return image;
}

QImage DrawChartImage(const PairStore& store, const ChartView& view, int width, int height) {
  QImage image = Blank(width, height);
  QPainter painter(&image);
  PainterCanvas canvas(&painter);
  ChartMapping mapping;
  DrawChart(canvas, store, view, 0, height, width, 0, true, &mapping);
  return image;
}

}  // namespace

class TestChartPixels : public QObject {
  Q_OBJECT

 private slots:
  void sameAsDrawingEverySquare_data() {
    QTest::addColumn<int>("pairs");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("minGenotypes");
    QTest::addColumn<bool>("showOther");
    QTest::addColumn<int>("threads");
    QTest::newRow("tiny chart, smallest squares") << 3000 << 160 << 120 << 0 << true << 1;
    QTest::newRow("window size") << 20000 << 481 << 388 << 50 << false << 1;
    QTest::newRow("large squares") << 20000 << 1400 << 1100 << 60 << true << 1;
    // Large enough for the squares to be worked out on several threads.
    QTest::newRow("three threads") << 150000 << 481 << 388 << 50 << false << 3;
    QTest::newRow("two threads, large squares") << 150000 << 1400 << 1100 << 0 << true << 2;
  }

  void sameAsDrawingEverySquare() {
    QFETCH(int, pairs);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, minGenotypes);
    QFETCH(bool, showOther);
    QFETCH(int, threads);
    const PairStore store = DenseStore(pairs, static_cast<unsigned>(pairs + width));
    ChartView view;
    view.minGenotypes = minGenotypes;
    view.classVisible[ClassIndex(OtherRelative)] = showOther;
    view.drawingThreads = threads;
    const QImage expected = DrawEverySquare(store, view, width, height);
    const QImage drawn = DrawChartImage(store, view, width, height);
    QCOMPARE(drawn.size(), expected.size());
    int differing = 0;
    for (int y = 0; y < height; y++) {
      for (int x = 0; x < width; x++) differing += drawn.pixel(x, y) != expected.pixel(x, y);
    }
    QCOMPARE(differing, 0);
    QVERIFY(drawn != Blank(width, height));
  }
};

QTEST_MAIN(TestChartPixels)
#include "tst_chartpixels.moc"
