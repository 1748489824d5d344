// The chart on a screen of two device pixels per pixel (QT_SCALE_FACTOR=2):
// it is drawn at the screen's resolution, not drawn at one pixel and
// enlarged, so text and square edges have detail finer than a pixel.
#include <QComboBox>
#include <QtTest>

#include "PelmarkForms.h"
#include "ScriptedDialogs.h"

using namespace pelmark;

class TestHiDpiChart : public QObject {
  Q_OBJECT

 private slots:
  void chartHasDetailFinerThanAPixel() {
    ScriptedDialogs dialogs;
    PelmarkForms forms;
    forms.mainScreen.resize(700, 500);
    forms.mainScreen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&forms.mainScreen));
    dialogs.openAnswers << UiTestFile("three_families.ped");
    dialogs.formScripts << ClickOk;
    forms.mainScreen.LoadButtonClick();
    auto* paintBox = forms.mainScreen.findChild<QWidget*>(QStringLiteral("PaintBox"));
    QCOMPARE(paintBox->devicePixelRatioF(), 2.0);
    const QImage image = paintBox->grab().toImage();
    QCOMPARE(image.size(), paintBox->size() * 2);
    // A picture drawn at one pixel and enlarged is made of uniform 2 x 2
    // blocks; the title's and labels' glyph edges break many of them.
    int broken = 0;
    for (int y = 0; y + 1 < image.height(); y += 2) {
      for (int x = 0; x + 1 < image.width(); x += 2) {
        const QRgb corner = image.pixel(x, y);
        broken += image.pixel(x + 1, y) != corner || image.pixel(x, y + 1) != corner ||
                  image.pixel(x + 1, y + 1) != corner;
      }
    }
    QVERIFY2(broken > 500, qPrintable(QString::number(broken)));
  }
};

int main(int argc, char* argv[]) {
  qputenv("QT_SCALE_FACTOR", "2");
  QApplication application(argc, argv);
  TestHiDpiChart test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_hidpichart.moc"
