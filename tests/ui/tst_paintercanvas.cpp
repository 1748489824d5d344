// PainterCanvas on a QImage: rectangle pixels, opaque text cells, colours,
// fonts and metrics, and the chart drawn through it on an image and SVG.
#include <QBuffer>
#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>
#include <QtTest>

#include "analysis/ChartDrawing.h"
#include "analysis/PairStore.h"
#include "drawing/PainterCanvas.h"

using namespace pelmark;

namespace {

// Differs from the colours the tests draw with, so a pixel still holding it was not painted.
const QColor background(200, 200, 200);
// An unusual colour, so a match shows that the button face came from the palette passed in and not
// from a platform default.
const QColor windowColor(10, 20, 30);

QPalette TestPalette() {
  QPalette palette;
  palette.setColor(QPalette::Window, windowColor);
  return palette;
}

// A new QImage has undefined contents, so it is filled before anything is drawn or compared.
QImage BlankImage(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(background);
  return image;
}

// An empty pair store whose axes run to 1, so the chart has a frame and
// ticks to draw.
PairStore StoreWithUnitAxes() {
  PairStore store;
  store.meanMax = 1;
  store.sdMax = 1;
  return store;
}

// All three channels must be low, so the pure blue cell fill, with blue at 255, does not count as
// dark.
bool IsDark(QRgb pixel) { return qRed(pixel) < 80 && qGreen(pixel) < 80 && qBlue(pixel) < 80; }

}  // namespace

// Most tests paint on a small image through a PainterCanvas, end the painter and then compare
// single pixels. The font test instead reads the font back from the painter while it is still
// active.
class TestPainterCanvas : public QObject {
  Q_OBJECT

 private slots:
  void rectangleExcludesRightAndBottomEdge_data();
  void rectangleExcludesRightAndBottomEdge();
  void emptyRectangleDrawsNothing();
  void colours();
  void textCellIsFilledWithBrushAndTextIsBlack();
  void lineUsesPenColour();
  void fontsAreMappedWithPixelHeights();
  void chartOnImageHasFrameWhereMappingSaysAndButtonFaceAround();
  void chartOnSvgGenerator();
};

void TestPainterCanvas::rectangleExcludesRightAndBottomEdge_data() {
  QTest::addColumn<int>("x");
  QTest::addColumn<int>("y");
  QTest::addColumn<QColor>("expected");
  // Rectangle (10, 10)-(20, 15): outline red, inside green.
  QTest::newRow("top-left corner") << 10 << 10 << QColor(Qt::red);
  // Columns run from 10 to 19 and rows from 10 to 14, so 19 is the last column painted and 20 is
  // already outside.
  QTest::newRow("last column") << 19 << 12 << QColor(Qt::red);
  QTest::newRow("last row") << 15 << 14 << QColor(Qt::red);
  QTest::newRow("inside") << 11 << 11 << QColor(Qt::green);
  QTest::newRow("right edge excluded") << 20 << 12 << background;
  QTest::newRow("bottom edge excluded") << 15 << 15 << background;
  QTest::newRow("left of it") << 9 << 12 << background;
}

void TestPainterCanvas::rectangleExcludesRightAndBottomEdge() {
  QFETCH(int, x);
  QFETCH(int, y);
  QFETCH(QColor, expected);
  // Drawn twice, the second time with the corners given bottom-up as the
  // chart gives its frame; both cover the same pixels.
  for (bool swapped : {false, true}) {
    QImage image = BlankImage(40, 30);
    QPainter painter(&image);
    PainterCanvas canvas(&painter, TestPalette());
    canvas.SetPenColor(0xFF0000);
    canvas.SetBrushColor(0x00FF00);
    if (swapped) {
      // Here y goes from 15 up to 10. The canvas has to sort the corners, or the excluded row
      // would move from 15 to 10.
      canvas.Rectangle(10, 15, 20, 10);
    } else {
      canvas.Rectangle(10, 10, 20, 15);
    }
    // The painter is ended before the image is read, so that all drawing has reached the pixels.
    painter.end();
    QCOMPARE(image.pixelColor(x, y), expected);
  }
}

void TestPainterCanvas::emptyRectangleDrawsNothing() {
  QImage image = BlankImage(20, 20);
  QPainter painter(&image);
  PainterCanvas canvas(&painter, TestPalette());
  canvas.SetPenColor(0xFF0000);
  // Ten rows high but zero columns wide, so not even the outline may appear.
  canvas.Rectangle(5, 5, 5, 15);
  painter.end();
  QCOMPARE(image.pixelColor(5, 5), background);
}

void TestPainterCanvas::colours() {
  // Three different bytes reveal a swap of red and blue: 0x12 has to arrive as red and 0x56 as
  // blue.
  QCOMPARE(PainterCanvas::ToQColor(0x123456, TestPalette()), QColor(0x12, 0x34, 0x56));
  QCOMPARE(PainterCanvas::ToQColor(0x008080, TestPalette()), QColor(0, 128, 128));
  // ButtonFaceColor is not split into channels but looked up as the palette's Window colour.
  QCOMPARE(PainterCanvas::ToQColor(ButtonFaceColor, TestPalette()), windowColor);
}

void TestPainterCanvas::textCellIsFilledWithBrushAndTextIsBlack() {
  QImage image = BlankImage(200, 60);
  QPainter painter(&image);
  PainterCanvas canvas(&painter, TestPalette());
  canvas.SetFontName("Courier New");
  canvas.SetFontHeight(20);
  canvas.SetBrushColor(0x0000FF);
  canvas.SetPenColor(0xFF0000);
  // Measured after the font is set, because the cell checked below takes its size from these two
  // values.
  int width = canvas.TextWidth(" 88");
  int height = canvas.TextHeight(" 88");
  canvas.TextOut(10, 10, " 88");
  painter.end();

  // The text starts with a blank, so no glyph covers this corner and the plain brush colour shows.
  QCOMPARE(image.pixelColor(10, 10), QColor(Qt::blue));
  QCOMPARE(image.pixelColor(10 + width - 1, 10 + height - 1), QColor(Qt::blue));
  // The cell excludes its right and bottom edges as rectangles do: its last column is 10 + width -
  // 1.
  QCOMPARE(image.pixelColor(10 + width, 10), background);
  QCOMPARE(image.pixelColor(10, 10 + height), background);
  int dark = 0, reddish = 0;
  for (int y = 10; y < 10 + height; y++) {
    for (int x = 10; x < 10 + width; x++) {
      QRgb pixel = image.pixel(x, y);
      if (IsDark(pixel)) dark++;
      // An unpainted background pixel has red 200 and would count here too, so a total of zero
      // also shows that the fill left no gap in the cell.
      if (qRed(pixel) > 128) reddish++;
    }
  }
  // Only a lower bound, since the exact number of dark pixels depends on the installed font and
  // its smoothing.
  QVERIFY(dark > 20);
  QCOMPARE(reddish, 0);  // the pen colour does not colour text
}

void TestPainterCanvas::lineUsesPenColour() {
  QImage image = BlankImage(60, 20);
  QPainter painter(&image);
  PainterCanvas canvas(&painter, TestPalette());
  canvas.SetPenColor(0x0000FF);
  canvas.MoveTo(5, 10);
  canvas.LineTo(50, 10);
  painter.end();
  QCOMPARE(image.pixelColor(5, 10), QColor(Qt::blue));
  QCOMPARE(image.pixelColor(30, 10), QColor(Qt::blue));
  // The row below stays untouched, so the line is one pixel thick there.
  QCOMPARE(image.pixelColor(30, 11), background);
}

// Liberation Mono advances 0.6 em per character and is about 1.13 em
// high; Liberation Sans digits advance 0.556 em.
void TestPainterCanvas::fontsAreMappedWithPixelHeights() {
  QImage image = BlankImage(10, 10);
  QPainter painter(&image);
  PainterCanvas canvas(&painter, TestPalette());

  canvas.SetFontName("Arial");
  canvas.SetFontHeight(34);
  canvas.SetFontBold(true);
  // QFontInfo describes the font actually matched, not just the one requested.
  QFontInfo title(painter.font());
  QCOMPARE(title.pixelSize(), 34);
  QVERIFY(title.bold());

  canvas.SetFontName("Courier New");
  canvas.SetFontHeight(100);
  canvas.SetFontBold(false);
  QFontInfo ticks(painter.font());
  QVERIFY(ticks.fixedPitch());
  QVERIFY(!ticks.bold());
  // The checks above hold for substitute fonts too. Those below need exact names and widths, and
  // QSKIP leaves the function before them.
  if (!QFontDatabase::families().contains(QStringLiteral("Liberation Mono"))) {
    QSKIP("Liberation fonts are not installed");
  }
  QCOMPARE(ticks.family(), QStringLiteral("Liberation Mono"));
  // Three characters at 0.6 em and 100 pixels make 180; two pixels either way allow for rounding.
  QVERIFY(qAbs(canvas.TextWidth("0.0") - 180) <= 2);
  int height = canvas.TextHeight("0.0");
  // 1.13 em at 100 pixels is about 113, with five pixels allowed on each side.
  QVERIFY2(height >= 108 && height <= 118, qPrintable(QString::number(height)));

  canvas.SetFontName("MS Sans Serif");
  canvas.SetFontHeight(100);
  QCOMPARE(QFontInfo(painter.font()).family(), QStringLiteral("Liberation Sans"));
  // Two digits at 0.556 em and 100 pixels make 111.2.
  QVERIFY(qAbs(canvas.TextWidth("00") - 111) <= 2);
}

void TestPainterCanvas::chartOnImageHasFrameWhereMappingSaysAndButtonFaceAround() {
  PairStore store = StoreWithUnitAxes();
  ChartView view;
  ChartMapping mapping;
  QImage image = BlankImage(481, 388);
  QPainter painter(&image);
  PainterCanvas canvas(&painter, TestPalette());
  // DrawChart fills in the mapping, and the pixel positions below are taken from it rather than
  // fixed in the test.
  DrawChart(canvas, store, view, 0, 388, 481, 0, true, &mapping);
  painter.end();

  int left = static_cast<int>(mapping.plotOriginX);
  int bottom = static_cast<int>(mapping.plotOriginY);
  int right = left + static_cast<int>(mapping.plotSpanX);
  // Image rows count downwards, so the vertical span is negative when leading from the bottom of
  // the frame to its top.
  int top = bottom + static_cast<int>(mapping.plotSpanY);
  QCOMPARE(top, 78);
  QVERIFY(left > 24 && bottom < 369);
  QCOMPARE(image.pixelColor(left, bottom), QColor(Qt::black));
  // One column in from the right, because the frame excludes its right edge.
  QCOMPARE(image.pixelColor(right - 1, top), QColor(Qt::black));
  QCOMPARE(image.pixelColor(left + 10, bottom - 10), windowColor);
  // Outside the frame the outer rectangle is not cleared.
  QCOMPARE(image.pixelColor(right + 1, top + 10), background);
}

void TestPainterCanvas::chartOnSvgGenerator() {
  PairStore store = StoreWithUnitAxes();
  ChartView view;
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  QSvgGenerator svg;
  svg.setOutputDevice(&buffer);
  svg.setSize(QSize(481, 388));
  QPainter painter(&svg);
  PainterCanvas canvas(&painter, TestPalette());
  DrawChart(canvas, store, view, 0, 388, 481, 0, false, nullptr);
  // QSvgGenerator writes its document when painting ends, so the buffer is read only after this.
  painter.end();

  QByteArray text = buffer.data();
  QVERIFY(text.contains("<svg"));
  // The title can be searched for because the SVG keeps text as characters, not outlines.
  QVERIFY(text.contains("Click to change title"));
  QVERIFY(text.contains("0.5"));
}

QTEST_MAIN(TestPainterCanvas)
#include "tst_paintercanvas.moc"
