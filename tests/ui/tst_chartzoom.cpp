// Zooming the chart in the main window: the wheel zooms about the pointer,
// the middle button pans, "Reset zoom" shows the whole chart; a left drag
// at any zoom lists exactly the pairs whose squares lie under the
// rectangle, the tooltip names the pair under the pointer, and printing and
// "Save chart..." keep the whole chart.
#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QMenu>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QWheelEvent>
#include <QtTest>
#include <algorithm>
#include <cmath>

#include "PelmarkForms.h"
#include "ScriptedDialogs.h"
#include "analysis/PairList.h"
#include "ui/Detailunit.h"

using namespace pelmark;

namespace {

QString ExampleFile(const char* name) {
  return QDir(QStringLiteral(PELMARK_TEST_DATA "/../../examples")).filePath(QLatin1String(name));
}

void SendMouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButton button,
               Qt::MouseButtons held) {
  QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)), button, held,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &event);
}

// notches wheel steps away from the user at pixel at, as the window system
// sends them.
void SendWheel(QWidget* widget, QPoint at, int notches) {
  QWheelEvent event(QPointF(at), widget->mapToGlobal(QPointF(at)), QPoint(),
                    QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                    false);
  QCoreApplication::sendEvent(widget, &event);
}

// Persons of the rows a details window lists, "1->2 1->3".
QStringList ListedPairs(const TDetailForm* form) {
  const auto* list = form->findChild<QTreeWidget*>(QStringLiteral("ListView"));
  QStringList pairs;
  for (int i = 0; i < list->topLevelItemCount(); i++) {
    pairs << list->topLevelItem(i)->text(1) + " " + list->topLevelItem(i)->text(2);
  }
  return pairs;
}

}  // namespace

class TestChartZoom : public QObject {
  Q_OBJECT

 private:
  PelmarkForms* forms = nullptr;
  ScriptedDialogs* dialogs = nullptr;
  QWidget* paintBox = nullptr;

  TMainScreen& Main() { return forms->mainScreen; }
  const ChartMapping& Mapping() { return Main().Mapping(); }
  void Paint() { paintBox->grab(); }

  QPointF PixelOf(double across, double up) {
    const ChartMapping& m = Mapping();
    return QPointF(m.plotOriginX + (across - m.meanAxisMin) * m.plotSpanX / m.meanAxisSpan,
                   m.plotOriginY + (up - m.sdAxisMin) * m.plotSpanY / m.sdAxisSpan);
  }
  QPointF DataAt(QPoint pixel) {
    const ChartMapping& m = Mapping();
    return QPointF((pixel.x() - m.plotOriginX) * m.meanAxisSpan / m.plotSpanX + m.meanAxisMin,
                   (pixel.y() - m.plotOriginY) * m.sdAxisSpan / m.plotSpanY + m.sdAxisMin);
  }
  QRect Frame() {
    const ChartMapping& m = Mapping();
    return QRect(QPoint(int(m.plotOriginX), int(m.plotOriginY + m.plotSpanY)),
                 QPoint(int(m.plotOriginX + m.plotSpanX), int(m.plotOriginY)));
  }

  // The pairs a drag from `from` to `to` must list, worked out from the
  // data: the shown pairs inside the zoomed part whose squares, placed by
  // their IBS mean and SD, lie under the rectangle (centres within twice
  // the half size of its edges), most outlying first. False when a square
  // lies so near the edge of that reach that rounding could decide.
  bool ExpectedPairs(QPoint from, QPoint to, QStringList* expected) {
    const PairStore& store = Main().Store();
    const ChartView& view = Main().View();
    const ChartMapping& m = Mapping();
    const QPointF centre = QPointF(from + to) / 2;
    const double reachX = std::abs(to.x() - from.x()) / 2.0 + 2 * m.pointHalfSize;
    const double reachY = std::abs(to.y() - from.y()) / 2.0 + 2 * m.pointHalfSize;
    const ShownPairFilter shown(store, view);
    expected->clear();
    for (auto record = store.records.rbegin(); record != store.records.rend(); ++record) {
      if (!shown.Shows(*record)) continue;
      const double mean = IbsMean(*record), sd = IbsStdDev(*record);
      if (view.zoom.on && (mean < view.zoom.xLow || mean > view.zoom.xHigh ||
                           sd < view.zoom.yLow || sd > view.zoom.yHigh)) {
        continue;
      }
      const QPointF at = PixelOf(mean, sd);
      const double dx = std::abs(at.x() - centre.x()), dy = std::abs(at.y() - centre.y());
      if (std::abs(dx - reachX) < 1.5 && dy < reachY + 1.5) return false;
      if (std::abs(dy - reachY) < 1.5 && dx < reachX + 1.5) return false;
      if (dx < reachX && dy < reachY && expected->size() < MaxSelectedPairs) {
        const PairRow row = MakePairRow(store.Summary(*record));
        *expected << QString::fromStdString(row.text[0]) + " " +
                         QString::fromStdString(row.text[1]);
      }
    }
    return true;
  }

  // Drags from `from` to `to` and returns the pairs the new details window
  // lists.
  QStringList DragList(QPoint from, QPoint to) {
    SendMouse(paintBox, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    SendMouse(paintBox, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    SendMouse(paintBox, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    QList<TDetailForm*> forms = Main().findChildren<TDetailForm*>();
    if (forms.isEmpty()) return {QStringLiteral("no details window")};
    QStringList listed = ListedPairs(forms.last());
    qDeleteAll(forms);
    return listed;
  }

  // A drag over rectangle `box` (moved a pixel at a time until no square
  // lies on the edge of its reach) lists exactly the expected pairs, and
  // at least `atLeast` of them.
  void CheckDragListsThePairsInside(QRect box, int atLeast) {
    QStringList expected;
    int shift = 0;
    while (!ExpectedPairs(box.bottomLeft() + QPoint(shift, 0), box.topRight() + QPoint(shift, 0),
                          &expected)) {
      QVERIFY2(++shift < 20, "no rectangle clear of the squares' edges");
    }
    QVERIFY2(expected.size() >= atLeast, qPrintable(QString::number(expected.size())));
    QCOMPARE(DragList(box.bottomLeft() + QPoint(shift, 0), box.topRight() + QPoint(shift, 0)),
             expected);
  }

 private slots:
  void init() {
    forms = new PelmarkForms;
    dialogs = new ScriptedDialogs;
    Main().resize(800, 600);
    Main().show();
    QVERIFY(QTest::qWaitForWindowExposed(&Main()));
    paintBox = Main().findChild<QWidget*>(QStringLiteral("PaintBox"));
    dialogs->openAnswers << ExampleFile("example.ped");
    dialogs->formScripts << ClickOk;
    Main().LoadButtonClick();
    Paint();
    dialogs->calls.clear();
  }

  void cleanup() {
    delete dialogs;
    delete forms;
  }

  // The wheel zooms about the pointer: the data point under it stays
  // there, within a pixel; turning it back shows the whole chart again.
  void wheelZoomsAboutThePointer() {
    const QRect frame = Frame();
    const QPoint pointer = frame.center() + QPoint(frame.width() / 5, frame.height() / 7);
    const QPointF before = DataAt(pointer);
    SendWheel(paintBox, pointer, 3);
    Paint();
    QVERIFY(Main().View().zoom.on);
    QVERIFY(Main().findChild<QAction*>(QStringLiteral("ResetZoomAction"))->isEnabled());
    const QPointF after = PixelOf(before.x(), before.y());
    QVERIFY2(std::abs(after.x() - pointer.x()) <= 1 && std::abs(after.y() - pointer.y()) <= 1,
             qPrintable(QStringLiteral("%1,%2").arg(after.x()).arg(after.y())));
    QCOMPARE(Mapping().meanAxisSpan, (Main().View().zoom.xHigh - Main().View().zoom.xLow));
    SendWheel(paintBox, pointer, -3);
    Paint();
    QVERIFY(!Main().View().zoom.on);
  }

  // At the whole chart, zoomed in, panned and reset, a drag lists exactly
  // the pairs under its rectangle.
  void dragListsThePairsInsideAtAnyZoom_data() {
    QTest::addColumn<int>("notches");
    QTest::addColumn<QPoint>("pan");
    QTest::addColumn<bool>("reset");
    QTest::newRow("whole chart") << 0 << QPoint() << false;
    QTest::newRow("zoomed in") << 4 << QPoint() << false;
    QTest::newRow("zoomed in deep") << 12 << QPoint() << false;
    QTest::newRow("zoomed and panned") << 4 << QPoint(-60, 40) << false;
    QTest::newRow("zoomed and reset") << 4 << QPoint() << true;
  }

  void dragListsThePairsInsideAtAnyZoom() {
    QFETCH(int, notches);
    QFETCH(QPoint, pan);
    QFETCH(bool, reset);
    // Zoom about the densest part of the cloud: the most common pair.
    const PairStore& store = Main().Store();
    const PairRecord& typical = store.records.front();
    const QPoint cloud = PixelOf(IbsMean(typical), IbsStdDev(typical)).toPoint();
    if (notches != 0) SendWheel(paintBox, cloud, notches);
    Paint();
    if (!pan.isNull()) {
      const ChartZoom before = Main().View().zoom;
      const QPoint start = Frame().center();
      SendMouse(paintBox, QEvent::MouseButtonPress, start, Qt::MiddleButton, Qt::MiddleButton);
      SendMouse(paintBox, QEvent::MouseMove, start + pan, Qt::NoButton, Qt::MiddleButton);
      SendMouse(paintBox, QEvent::MouseButtonRelease, start + pan, Qt::MiddleButton,
                Qt::NoButton);
      Paint();
      const ChartZoom& after = Main().View().zoom;
      QVERIFY(after.on);
      QCOMPARE(after.xHigh - after.xLow, before.xHigh - before.xLow);
      // Dragged left and down: the part moves right and up in the data.
      QVERIFY(after.xLow > before.xLow);
      QVERIFY(after.yLow > before.yLow);
      QVERIFY(Main().findChildren<TDetailForm*>().isEmpty());
    }
    if (reset) {
      Main().findChild<QAction*>(QStringLiteral("ResetZoomAction"))->trigger();
      Paint();
      QVERIFY(!Main().View().zoom.on);
    }
    QCOMPARE(Main().View().zoom.on, notches != 0 && !reset);

    const QRect frame = Frame();
    // A quarter of the frame round its centre, and the whole frame and
    // beyond left, right and below (which at a zoom must leave out the
    // pairs the zoom hides; a drag ending above the frame is for the
    // title).
    QRect quarter(0, 0, frame.width() / 4, frame.height() / 4);
    quarter.moveCenter(Frame().center());
    CheckDragListsThePairsInside(quarter, 1);
    CheckDragListsThePairsInside(frame.adjusted(-8, 1, 8, 8), 1);
  }

  // The tooltip names the topmost pair at its square's place in a zoomed
  // chart.
  void tooltipNamesThePairWhenZoomed() {
    const PairStore& store = Main().Store();
    const PairRecord& top = store.records.back();  // the most outlying
    const QPoint at = PixelOf(IbsMean(top), IbsStdDev(top)).toPoint();
    SendWheel(paintBox, at, 5);
    Paint();
    QVERIFY(Main().View().zoom.on);
    const QPoint zoomedAt = PixelOf(IbsMean(top), IbsStdDev(top)).toPoint();
    QVERIFY(std::abs(zoomedAt.x() - at.x()) <= 1);
    const PairRow row = MakePairRow(store.Summary(top));
    const QString names = QString::fromStdString(row.text[0]) + " and " +
                          QString::fromStdString(row.text[1]) + "\n";
    QVERIFY(Main().PairTipAt(zoomedAt.x(), zoomedAt.y()).startsWith(names));
    // Panned off the screen, it is named no more where it was.
    SendMouse(paintBox, QEvent::MouseButtonPress, zoomedAt, Qt::MiddleButton, Qt::MiddleButton);
    SendMouse(paintBox, QEvent::MouseMove, zoomedAt + QPoint(0, Frame().height()), Qt::NoButton,
              Qt::MiddleButton);
    Paint();
    QVERIFY(!Main().PairTipAt(zoomedAt.x(), zoomedAt.y()).startsWith(names));
  }

  // "Reset zoom" is in the View menu; "Save chart..." writes the whole
  // chart whatever the zoom.
  void resetFromTheMenuAndSavedChartIsWhole() {
    QTemporaryDir folder;
    const QString whole = folder.filePath(QStringLiteral("whole.svg"));
    const QString zoomed = folder.filePath(QStringLiteral("zoomed.svg"));
    dialogs->saveAnswers << whole << zoomed;
    auto* save = Main().findChild<QAction*>(QStringLiteral("SaveChartAction"));
    save->trigger();
    SendWheel(paintBox, Frame().center(), 6);
    Paint();
    QVERIFY(Main().View().zoom.on);
    save->trigger();
    QFile wholeFile(whole), zoomedFile(zoomed);
    QVERIFY(wholeFile.open(QIODevice::ReadOnly) && zoomedFile.open(QIODevice::ReadOnly));
    const QByteArray wholeBytes = wholeFile.readAll();
    QVERIFY(wholeBytes.contains("<svg"));
    QCOMPARE(zoomedFile.readAll(), wholeBytes);

    auto* viewMenu = Main().findChild<QMenu*>(QStringLiteral("ViewMenu"));
    QVERIFY(viewMenu != nullptr);
    auto* reset = Main().findChild<QAction*>(QStringLiteral("ResetZoomAction"));
    QVERIFY(viewMenu->actions().contains(reset));
    QCOMPARE(reset->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_0));
    reset->trigger();
    Paint();
    QVERIFY(!Main().View().zoom.on);
    QVERIFY(!reset->isEnabled());
  }
};

QTEST_MAIN(TestChartZoom)
#include "tst_chartzoom.moc"
