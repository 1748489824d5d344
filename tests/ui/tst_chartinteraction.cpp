// The chart's mouse handling in the main window: the rubber band, the
// selection that opens a details window, the title dialog and the legend's
// colour change.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRubberBand>
#include <QTreeWidget>
#include <QtTest>

#include "PelmarkForms.h"
#include "ScriptedDialogs.h"
#include "analysis/PairList.h"
#include "ui/ColorShape.h"
#include "ui/Detailunit.h"

namespace {

// Sends a mouse event to widget as the window system would.
void SendMouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButton button,
               Qt::MouseButtons held) {
  QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)), button, held,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &event);
}

QList<QStringList> ListedRows(const TDetailForm* form) {
  const auto* list = form->findChild<QTreeWidget*>(QStringLiteral("ListView"));
  QList<QStringList> rows;
  for (int i = 0; i < list->topLevelItemCount(); i++) {
    QStringList row;
    for (int c = 1; c <= 6; c++) row << list->topLevelItem(i)->text(c);
    rows << row;
  }
  return rows;
}

QList<QStringList> RowsOf(const std::vector<PairSummary>& pairs) {
  QList<QStringList> rows;
  for (const PairSummary& pair : pairs) {
    PairRow texts = MakePairRow(pair);
    QStringList row;
    for (const std::string& text : texts.text) row << QString::fromStdString(text);
    rows << row;
  }
  return rows;
}

QColor PictureColor(const TDetailForm* form, int classCode) {
  return form->ClassPicture(classCode).pixmap(9, 9).toImage().pixelColor(4, 4);
}

int PixelsOfColor(const QImage& image, QColor color) {
  int count = 0;
  for (int y = 0; y < image.height(); y++) {
    for (int x = 0; x < image.width(); x++) count += image.pixelColor(x, y) == color;
  }
  return count;
}

}  // namespace

class TestChartInteraction : public QObject {
  Q_OBJECT

 private:
  PelmarkForms* forms = nullptr;
  ScriptedDialogs* dialogs = nullptr;
  QWidget* paintBox = nullptr;

  TMainScreen& Main() { return forms->mainScreen; }

  // Loads the three-family fixture with every pair counted and paints.
  void LoadAndPaint() {
    Main().findChild<QComboBox*>(QStringLiteral("GenotypesBox"))->setEditText(QStringLiteral("0"));
    dialogs->openAnswers << UiTestFile("three_families.ped");
    dialogs->formScripts << ClickOk;
    Main().LoadButtonClick();
    Paint();
    dialogs->calls.clear();
  }

  void Paint() { paintBox->grab(); }

  QList<TDetailForm*> DetailForms() { return Main().findChildren<TDetailForm*>(); }

  // Corners of the plot frame as last drawn.
  QPoint FrameBottomLeft() {
    const ChartMapping& m = Main().Mapping();
    return QPoint(int(m.plotOriginX), int(m.plotOriginY));
  }
  QPoint FrameTopRight() {
    const ChartMapping& m = Main().Mapping();
    return QPoint(int(m.plotOriginX + m.plotSpanX), int(m.plotOriginY + m.plotSpanY));
  }

  void Drag(QPoint from, QPoint to) {
    Main().PaintBoxMouseDown(Qt::LeftButton, from.x(), from.y());
    Main().PaintBoxMouseMove(Qt::LeftButton, (from.x() + to.x()) / 2, (from.y() + to.y()) / 2);
    Main().PaintBoxMouseMove(Qt::LeftButton, to.x(), to.y());
    Main().PaintBoxMouseUp(Qt::LeftButton, to.x(), to.y());
  }

 private slots:
  void init() {
    forms = new PelmarkForms;
    dialogs = new ScriptedDialogs;
    Main().resize(700, 500);
    Main().show();
    QVERIFY(QTest::qWaitForWindowExposed(&Main()));
    paintBox = Main().findChild<QWidget*>(QStringLiteral("PaintBox"));
  }

  void cleanup() {
    delete dialogs;
    delete forms;
  }

  void dragOverWholeFrameListsShownPairs_data() {
    QTest::addColumn<bool>("reversed");
    QTest::addColumn<bool>("hideSibs");
    QTest::addColumn<QString>("family");
    QTest::newRow("lower left to upper right") << false << false << QString();
    QTest::newRow("upper right to lower left") << true << false << QString();
    QTest::newRow("sib pairs hidden") << false << true << QString();
    QTest::newRow("family 2 only") << true << false << QStringLiteral("2");
  }

  void dragOverWholeFrameListsShownPairs() {
    QFETCH(bool, reversed);
    QFETCH(bool, hideSibs);
    QFETCH(QString, family);
    LoadAndPaint();
    if (hideSibs) Main().findChild<QCheckBox*>(QStringLiteral("CheckBox1"))->click();
    if (!family.isEmpty()) {
      dialogs->formScripts << [family](QDialog* dialog) {
        dialog->findChild<QCheckBox*>(QStringLiteral("CheckBox"))->click();
        auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("ComboBox"));
        combo->setCurrentIndex(combo->findText(family));
        ClickOk(dialog);
      };
      Main().OptionsButtonClick();
    }
    Paint();

    QPoint from = FrameBottomLeft(), to = FrameTopRight();
    if (reversed) std::swap(from, to);
    Drag(from, to);

    QCOMPARE(DetailForms().size(), 1);
    TDetailForm* details = DetailForms().first();
    QVERIFY(details->isVisible());
    QCOMPARE(details->windowTitle(), QStringLiteral("IBS Details"));
    QList<QStringList> expected =
        RowsOf(ShownPairs(Main().Store(), Main().View(), MaxSelectedPairs));
    QVERIFY(!expected.isEmpty());
    QCOMPARE(ListedRows(details), expected);
    QList<QStringList> listed = ListedRows(details);
    for (const QStringList& row : listed) {
      if (hideSibs) QVERIFY(row[5] != QStringLiteral("SIB-SIB"));
      if (!family.isEmpty()) {
        QVERIFY(row[0].startsWith(family + "->") || row[1].startsWith(family + "->"));
      }
    }
    QCOMPARE(dialogs->calls, QStringList(family.isEmpty() ? QStringList() : QStringList({"form:OptionsDialog"})));
  }

  void mouseEventsMoveTheBand() {
    LoadAndPaint();
    auto* band = paintBox->findChild<QRubberBand*>();
    QVERIFY(band != nullptr);
    QPoint start = FrameBottomLeft() + QPoint(10, -10);

    SendMouse(paintBox, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    QCOMPARE(Main().DragStart(), start);
    QVERIFY(!band->isVisible());
    const QImage chartBefore = paintBox->grab().toImage();

    QPoint corner = start + QPoint(40, -30);
    SendMouse(paintBox, QEvent::MouseMove, corner, Qt::NoButton, Qt::LeftButton);
    QVERIFY(band->isVisible());
    QCOMPARE(band->geometry(), QRect(start.x(), corner.y(), 40, 30));
    QCOMPARE(Main().DragLast(), corner);

    // Along the last corner's row: the band and the drag state stay.
    SendMouse(paintBox, QEvent::MouseMove, corner + QPoint(15, 0), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(band->geometry(), QRect(start.x(), corner.y(), 40, 30));
    QCOMPARE(Main().DragLast(), corner);

    // Back to the press point's column: no band with a zero side.
    QPoint flat(start.x(), corner.y() - 5);
    SendMouse(paintBox, QEvent::MouseMove, flat, Qt::NoButton, Qt::LeftButton);
    QVERIFY(!band->isVisible());
    QCOMPARE(Main().DragLast(), flat);

    SendMouse(paintBox, QEvent::MouseMove, corner, Qt::NoButton, Qt::LeftButton);
    QVERIFY(band->isVisible());
    QVERIFY(paintBox->grab().toImage() != chartBefore);
    SendMouse(paintBox, QEvent::MouseButtonRelease, corner, Qt::LeftButton, Qt::NoButton);
    QVERIFY(!band->isVisible());
    QCOMPARE(DetailForms().size(), 1);
    // The band left the chart as it was.
    QCOMPARE(paintBox->grab().toImage(), chartBefore);
  }

  void otherButtonsDoNothing() {
    LoadAndPaint();
    auto* band = paintBox->findChild<QRubberBand*>();
    QPoint inside = FrameBottomLeft() + QPoint(20, -20);
    Main().PaintBoxMouseDown(Qt::LeftButton, inside.x(), inside.y());
    Main().PaintBoxMouseUp(Qt::LeftButton, inside.x(), inside.y());
    QCOMPARE(DetailForms().size(), 1);

    QPoint other = inside + QPoint(30, -30);
    SendMouse(paintBox, QEvent::MouseButtonPress, other, Qt::RightButton, Qt::RightButton);
    SendMouse(paintBox, QEvent::MouseMove, other + QPoint(25, -25), Qt::NoButton, Qt::RightButton);
    QVERIFY(!band->isVisible());
    SendMouse(paintBox, QEvent::MouseButtonRelease, other + QPoint(25, -25), Qt::RightButton,
              Qt::NoButton);
    QCOMPARE(Main().DragStart(), inside);
    QCOMPARE(DetailForms().size(), 1);
    // A right-button release above the frame opens no title dialog.
    Main().PaintBoxMouseUp(Qt::RightButton, inside.x(), 1);
    QVERIFY(dialogs->calls.isEmpty());
  }

  void beforeLoadOnlyTheTitleResponds() {
    Paint();
    QPoint inside = FrameBottomLeft() + QPoint(20, -20);
    Drag(inside, inside + QPoint(30, -30));
    QVERIFY(DetailForms().isEmpty());
    QVERIFY(dialogs->calls.isEmpty());
    Main().PaintBoxMouseDown(Qt::LeftButton, inside.x(), inside.y());
    Main().PaintBoxMouseUp(Qt::LeftButton, inside.x(), 2);
    QCOMPARE(dialogs->calls, QStringList({"form:ChangeTitleForm"}));
  }

  void titleDialog_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("title");
    QTest::newRow("OK") << QStringLiteral("Family study 2") << true << QStringLiteral("Family study 2");
    QTest::newRow("Cancel") << QStringLiteral("zzz") << false << QStringLiteral("Click to change title");
    QTest::newRow("empty with OK") << QString() << true << QString();
  }

  void titleDialog() {
    QFETCH(QString, typed);
    QFETCH(bool, ok);
    QFETCH(QString, title);
    LoadAndPaint();
    QString shown;
    bool editFocused = false;
    dialogs->formScripts << [&](QDialog* dialog) {
      auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("Edit1"));
      shown = edit->text();
      editFocused = dialog->focusWidget() == edit;
      edit->setText(typed);
      dialog->findChild<QPushButton*>(ok ? QStringLiteral("Button1") : QStringLiteral("Button2"))->click();
    };
    // A drag that starts in the plot and ends above the frame.
    QPoint inside = FrameBottomLeft() + QPoint(20, -20);
    Drag(inside, QPoint(inside.x() + 30, FrameTopRight().y() - 1));

    QCOMPARE(dialogs->calls, QStringList({"form:ChangeTitleForm"}));
    QCOMPARE(shown, QStringLiteral("Click to change title"));
    QVERIFY(editFocused);
    QCOMPARE(QString::fromUtf8(Main().View().chartTitle.Text()), title);
    QVERIFY(DetailForms().isEmpty());
    // The title band stays, also for an empty title.
    Paint();
    QCOMPARE(FrameTopRight().y(), paintBox->height() - paintBox->height() * 80 / 100);
  }

  void colourChangeReachesChartAndLaterWindowsOnly() {
    LoadAndPaint();
    Drag(FrameBottomLeft(), FrameTopRight());
    TDetailForm* earlier = DetailForms().last();
    QCOMPARE(PictureColor(earlier, SibPair), QColor(255, 0, 0));
    QCOMPARE(PictureColor(earlier, OtherRelative), QColor(0, 128, 128));
    const QColor blue(0, 0, 255);
    QCOMPARE(PixelsOfColor(paintBox->grab().toImage(), blue), 0);

    auto* shape = Main().findChild<ColorShape*>(QStringLiteral("Shape1"));
    dialogs->colorAnswers << blue;
    QTest::mouseClick(shape, Qt::RightButton);
    QCOMPARE(dialogs->calls, QStringList({"color"}));
    QCOMPARE(Main().View().classColors[SibPair], RgbColor{0x0000FF});
    QCOMPARE(Main().View().classOutlineColors[SibPair], RgbColor{0x000070});
    QCOMPARE(shape->Color(), blue);
    QVERIFY(PixelsOfColor(paintBox->grab().toImage(), blue) > 0);

    Drag(FrameBottomLeft(), FrameTopRight());
    QCOMPARE(PictureColor(DetailForms().last(), SibPair), blue);
    QCOMPARE(PictureColor(earlier, SibPair), QColor(255, 0, 0));

    // A cancelled colour dialog changes nothing.
    dialogs->colorAnswers << std::nullopt;
    QTest::mouseClick(shape, Qt::LeftButton);
    QCOMPARE(Main().View().classColors[SibPair], RgbColor{0x0000FF});
    QCOMPARE(shape->Color(), blue);
  }
};

QTEST_MAIN(TestChartInteraction)
#include "tst_chartinteraction.moc"
