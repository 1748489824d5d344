// The chart's mouse handling in the main window: the rubber band, the
// selection that opens a details window (in both views), the title dialog
// and the legend's colour change.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRubberBand>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include "PelmarkForms.h"
#include "ScriptedDialogs.h"
#include "analysis/PairList.h"
#include "ui/ColorShape.h"
#include "ui/Detailunit.h"

using namespace pelmark;
using enum pelmark::RelationshipClass;

namespace {

// Sends a mouse event to widget as the window system would.
void SendMouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButton button,
               Qt::MouseButtons held) {
  // button is the button that changed and held the buttons down after the change, so a press
  // passes its button in both, a move passes NoButton with the held one, and a release the
  // reverse.
  QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)), button, held,
                    Qt::NoModifier);
  // Delivered before the call returns, so a test can check the result on its next line; the event
  // stays on the stack, as sendEvent takes no ownership.
  QCoreApplication::sendEvent(widget, &event);
}

// The texts of tree columns 1 to 6, shifted down by one: row[0] and row[1] are the two persons,
// written "family->person", and row[5] the relationship. Column 0 is left out.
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

// Builds rows in the shape ListedRows returns, through MakePairRow, so that the two lists can be
// compared directly, order included.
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

// Pixel (4, 4) is the middle of a 9 by 9 picture, so the fill is read and not an edge.
QColor PictureColor(const TDetailForm* form, RelationshipClass relationship) {
  return form->ClassPicture(relationship).pixmap(9, 9).toImage().pixelColor(4, 4);
}

// Counts exact matches only: a pixel blended with its neighbours does not count. The comparison
// adds 0 or 1.
int PixelsOfColor(const QImage& image, QColor color) {
  int count = 0;
  for (int y = 0; y < image.height(); y++) {
    for (int x = 0; x < image.width(); x++) count += image.pixelColor(x, y) == color;
  }
  return count;
}

// The bundled examples.
QString ExampleFile(const char* name) {
  return QDir(QStringLiteral(PELMARK_TEST_DATA "/../../examples")).filePath(QLatin1String(name));
}

// The lines of the batch tool's pair table of path (header first), or
// none when the tool fails.
QStringList BatchTable(const QString& path) {
  // Removed with the table in it on return, so the table has to be read completely before then.
  QTemporaryDir dir;
  const QString table = dir.filePath(QStringLiteral("pairs.tsv"));
  QProcess batch;
  batch.start(QStringLiteral(PELMARK_BATCH_PATH), {QStringLiteral("-q"), QStringLiteral("--table"), table, path});
  // waitForFinished also returns false when the tool cannot be started or runs longer than 60
  // seconds. The empty list then fails the caller's check on the table's size.
  if (!batch.waitForFinished(60000) || batch.exitCode() != 0) return {};
  QFile file(table);
  if (!file.open(QIODevice::ReadOnly)) return {};
  // SkipEmptyParts drops the empty piece behind the final newline, so the entries are just the
  // header and the pair lines.
  return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

}  // namespace

// Qt Test runs init and cleanup around each data row as well as each plain test, so no window,
// chosen option or queued dialog answer carries over from one row to the next.
class TestChartInteraction : public QObject {
  Q_OBJECT

 private:
  // forms and dialogs are created in init and deleted in cleanup. paintBox belongs to the main
  // window and is only borrowed.
  PelmarkForms* forms = nullptr;
  ScriptedDialogs* dialogs = nullptr;
  QWidget* paintBox = nullptr;

  TMainScreen& Main() { return forms->mainScreen; }

  // Loads the three-family fixture with every pair counted and paints.
  void LoadAndPaint() {
    // The answers must be queued before LoadButtonClick, because the dialogs open and are answered
    // inside that call. The calls are cleared at the end, so tests see only the dialogs they cause
    // themselves.
    Main().findChild<QComboBox*>(QStringLiteral("GenotypesBox"))->setEditText(QStringLiteral("0"));
    dialogs->openAnswers << UiTestFile("three_families.ped");
    dialogs->formScripts << ClickOk;
    Main().LoadButtonClick();
    Paint();
    dialogs->calls.clear();
  }

  // grab draws the widget at once instead of waiting for the event loop. Used where the picture or
  // the mapping must be up to date before coordinates are taken from it.
  void Paint() { paintBox->grab(); }

  QList<TDetailForm*> DetailForms() { return Main().findChildren<TDetailForm*>(); }

  // Corners of the plot frame as last drawn.
  QPoint FrameBottomLeft() {
    const ChartMapping& m = Main().Mapping();
    return QPoint(int(m.plotOriginX), int(m.plotOriginY));
  }
  // plotOriginY is the bottom edge and plotSpanY is negative, since widget coordinates grow
  // downwards: adding the span gives the top. Hence offsets such as (20, -20) from the bottom left
  // corner lead into the plot.
  QPoint FrameTopRight() {
    const ChartMapping& m = Main().Mapping();
    return QPoint(int(m.plotOriginX + m.plotSpanX), int(m.plotOriginY + m.plotSpanY));
  }

  // Calls the main window's handlers directly, without Qt events: a press, a move to the midpoint,
  // a move to the end and the release there. Tests of event delivery itself use SendMouse instead.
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

  // An empty family means that the Options dialog is not opened and no family filter is set.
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
      // Runs while OptionsButtonClick has the dialog open, so it must be queued first. family is
      // captured by value.
      dialogs->formScripts << [family](QDialog* dialog) {
        dialog->findChild<QCheckBox*>(QStringLiteral("CheckBox"))->click();
        auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("ComboBox"));
        combo->setCurrentIndex(combo->findText(family));
        ClickOk(dialog);
      };
      Main().OptionsButtonClick();
    }
    // Redraws with the new choice before the frame corners are read below.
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
    // Two empty lists would compare equal, so the test insists on at least one pair.
    QVERIFY(!expected.isEmpty());
    QCOMPARE(ListedRows(details), expected);
    QList<QStringList> listed = ListedRows(details);
    for (const QStringList& row : listed) {
      if (hideSibs) QVERIFY(row[5] != QStringLiteral("SIB-SIB"));
      if (!family.isEmpty()) {
        // One person of the family is enough, as a pair may join two families. The arrow belongs
        // to the prefix: "2->" does not match a person of family 20, whose text starts with
        // "20->".
        QVERIFY(row[0].startsWith(family + "->") || row[1].startsWith(family + "->"));
      }
    }
    // LoadAndPaint cleared the calls, so only the Options dialog may appear here, and only in the
    // family row.
    QCOMPARE(dialogs->calls, QStringList(family.isEmpty() ? QStringList() : QStringList({"form:OptionsDialog"})));
  }

  // The kinship view maps the rectangle through kinship and IBS0 share: the
  // listed pairs are those whose squares, placed by the batch table's
  // KINSHIP and IBS0_SHARE, lie under the rectangle (their centres within
  // twice the half size of its edges), most outlying first; saved as a
  // table they are the batch table's lines.
  void dragInTheKinshipViewListsThePairsInside_data() {
    QTest::addColumn<QPointF>("lowCorner");   // kinship, IBS0 share
    QTest::addColumn<QPointF>("highCorner");
    // The least number of pairs the rectangle must hold, so that a row cannot pass by comparing
    // two empty lists.
    QTest::addColumn<int>("atLeast");
    QTest::newRow("the duplicate") << QPointF(0.4, -0.02) << QPointF(0.56, 0.02) << 1;
    QTest::newRow("the most IBS0") << QPointF(-0.35, 0.1405) << QPointF(0.02, 0.199) << 3;
    QTest::newRow("parents") << QPointF(0.162, -0.01) << QPointF(0.4, 0.0) << 20;
  }

  void dragInTheKinshipViewListsThePairsInside() {
    QFETCH(QPointF, lowCorner);
    QFETCH(QPointF, highCorner);
    QFETCH(int, atLeast);
    const QStringList table = BatchTable(ExampleFile("example.ped"));
    QVERIFY(table.size() > 100);
    dialogs->openAnswers << ExampleFile("example.ped");
    dialogs->formScripts << ClickOk;
    Main().LoadButtonClick();
    dialogs->formScripts << [](QDialog* dialog) {
      dialog->findChild<QRadioButton*>(QStringLiteral("KinshipAxesButton"))->click();
      ClickOk(dialog);
    };
    Main().OptionsButtonClick();
    QVERIFY(Main().View().kinshipPoints != nullptr);
    Paint();

    const ChartMapping& m = Main().Mapping();
    // Maps data to widget pixels with the mapping last drawn: a value at the axis minimum falls on
    // the origin, one a full axis span higher on the opposite edge. In this view the mean axis
    // carries kinship and the sd axis the IBS0 share.
    auto pixel = [&m](QPointF data) {
      return QPointF(m.plotOriginX + (data.x() - m.meanAxisMin) * m.plotSpanX / m.meanAxisSpan,
                     m.plotOriginY + (data.y() - m.sdAxisMin) * m.plotSpanY / m.sdAxisSpan);
    };
    // Rounded to whole pixels first, and the centre and reach are derived from the rounded points,
    // so the expected rectangle is exactly the one dragged.
    const QPoint from = pixel(lowCorner).toPoint(), to = pixel(highCorner).toPoint();
    const QPointF centre = QPointF(from + to) / 2;
    // Half the rectangle's width plus twice the half size of a square. From x = 100 to 180 with a
    // half size of 3 this gives 40 + 6 = 46, so centres between 94 and 186 count.
    const double reachX = std::abs(to.x() - from.x()) / 2.0 + 2 * m.pointHalfSize;
    const double reachY = std::abs(to.y() - from.y()) / 2.0 + 2 * m.pointHalfSize;
    QStringList expectedRows, expectedLines;
    const QStringList header = table.first().split(QLatin1Char('\t'));
    const int kinship = header.indexOf(QStringLiteral("KINSHIP"));
    const int ibs0 = header.indexOf(QStringLiteral("IBS0_SHARE"));
    for (const QString& line : table.mid(1)) {
      const QStringList fields = line.split(QLatin1Char('\t'));
      // A pair without a kinship value has no place in this view and so cannot be expected in the
      // list.
      if (fields[kinship] == QStringLiteral("nan")) continue;
      const QPointF at = pixel(QPointF(fields[kinship].toDouble(), fields[ibs0].toDouble()));
      const double dx = std::abs(at.x() - centre.x()), dy = std::abs(at.y() - centre.y());
      // No square on the edge of the reach, where rounding could decide.
      QVERIFY2(std::abs(dx - reachX) > 1.5 || dy > reachY + 1.5, qPrintable(line));
      // A square within 1.5 pixels of one limit is accepted only if it lies clearly outside the
      // other. A change of window size, data or corners can trip this check, which then prints the
      // pair's line; choose other corners in that case.
      QVERIFY2(std::abs(dy - reachY) > 1.5 || dx > reachX + 1.5, qPrintable(line));
      if (dx < reachX && dy < reachY) {
        // Collected in the table's order, which the details window must match too. The four fields
        // are family and person of the first, then of the second.
        expectedRows << fields[0] + "->" + fields[1] + " " + fields[2] + "->" + fields[3];
        expectedLines << line;
      }
    }
    QVERIFY(expectedRows.size() >= atLeast);

    Drag(from, to);
    QCOMPARE(DetailForms().size(), 1);
    TDetailForm* details = DetailForms().first();
    QStringList listedRows;
    for (const QStringList& row : ListedRows(details)) listedRows << row[0] + " " + row[1];
    QCOMPARE(listedRows, expectedRows);

    QTemporaryDir dir;
    const QString saved = dir.filePath(QStringLiteral("pairs.tsv"));
    // Queued before the click, which asks for the file name.
    dialogs->saveAnswers << saved;
    details->SaveButtonClick();
    QFile file(saved);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The saved file must equal the header and the expected lines, joined by newlines and ended by
    // one.
    QCOMPARE(QString::fromUtf8(file.readAll()),
             (QStringList(table.first()) + expectedLines).join(QLatin1Char('\n')) + "\n");
  }

  void mouseEventsMoveTheBand() {
    LoadAndPaint();
    auto* band = paintBox->findChild<QRubberBand*>();
    QVERIFY(band != nullptr);
    QPoint start = FrameBottomLeft() + QPoint(10, -10);

    SendMouse(paintBox, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    QCOMPARE(Main().DragStart(), start);
    QVERIFY(!band->isVisible());
    // Taken after the press but before the first move, while no band is visible, to serve as the
    // reference for the pictures below.
    const QImage chartBefore = paintBox->grab().toImage();

    QPoint corner = start + QPoint(40, -30);
    SendMouse(paintBox, QEvent::MouseMove, corner, Qt::NoButton, Qt::LeftButton);
    QVERIFY(band->isVisible());
    // The drag runs upwards, so the band's top is the corner's y and its height the positive 30,
    // not -30.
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
    // grab includes child widgets, so a visible band makes the picture differ.
    QVERIFY(paintBox->grab().toImage() != chartBefore);
    SendMouse(paintBox, QEvent::MouseButtonRelease, corner, Qt::LeftButton, Qt::NoButton);
    QVERIFY(!band->isVisible());
    QCOMPARE(DetailForms().size(), 1);
    // The band left the chart as it was.
    QCOMPARE(paintBox->grab().toImage(), chartBefore);
  }

  void bandIsAnOutlineWithoutFill() {
    LoadAndPaint();
    const QImage before = paintBox->grab().toImage();
    const QPoint start = FrameBottomLeft() + QPoint(20, -20);
    const QPoint corner = start + QPoint(120, -80);
    SendMouse(paintBox, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    SendMouse(paintBox, QEvent::MouseMove, corner, Qt::NoButton, Qt::LeftButton);
    const QImage during = paintBox->grab().toImage();
    const QRect band(start.x(), corner.y(), 120, 80);
    const QColor outline = paintBox->palette().color(QPalette::WindowText);
    int inside = 0;
    // QRect's right and bottom are the last pixels inside, so both loops include them: 120 by 80
    // pixels in total. Without the one-pixel edge 118 by 78 remain, which the count below
    // confirms.
    for (int y = band.top(); y <= band.bottom(); y++) {
      for (int x = band.left(); x <= band.right(); x++) {
        const bool edge = x == band.left() || x == band.right() || y == band.top() ||
                          y == band.bottom();
        if (edge) {
          QCOMPARE(during.pixelColor(x, y), outline);
        } else {
          QCOMPARE(during.pixelColor(x, y), before.pixelColor(x, y));
          inside++;
        }
      }
    }
    QCOMPARE(inside, 118 * 78);
    SendMouse(paintBox, QEvent::MouseButtonRelease, corner, Qt::LeftButton, Qt::NoButton);
  }

  void tooltipNamesTheTopmostPairUnderThePointer() {
    LoadAndPaint();
    // Just inside the top right corner, where no pair is drawn, the tip is empty.
    QCOMPARE(Main().PairTipAt(FrameTopRight().x() - 2, FrameTopRight().y() + 2), QString());
    // The most outlying pair is drawn last, on top of all others.
    const PairStore& store = Main().Store();
    const PairRecord& top = store.records.back();
    const ChartMapping& m = Main().Mapping();
    const int x = int((IbsMean(top) - m.meanAxisMin) * m.plotSpanX / m.meanAxisSpan + m.plotOriginX);
    const int y = int((IbsStdDev(top) - m.sdAxisMin) * m.plotSpanY / m.sdAxisSpan + m.plotOriginY);
    const PairRow row = MakePairRow(store.Summary(top));
    // Stops after "score "; the number behind it is parsed and compared separately. The texts go
    // into one arg call, so a percent sign in a name is not taken for a placeholder.
    const QString expected =
        QStringLiteral("%1 and %2\n%3 markers, IBS mean %4, SD %5\n%6, score ")
            .arg(QString::fromStdString(row.text[0]), QString::fromStdString(row.text[1]),
                 QString::fromStdString(row.text[2]), QString::fromStdString(row.text[3]),
                 QString::fromStdString(row.text[4]), QString::fromStdString(row.text[5]));
    // The centre of the square and its upper right corner, since the whole square has to respond.
    for (QPoint at : {QPoint(x, y), QPoint(x + int(m.pointHalfSize), y - int(m.pointHalfSize))}) {
      const QString tip = Main().PairTipAt(at.x(), at.y());
      QVERIFY2(tip.startsWith(expected), qPrintable(tip));
      // The tip shows two decimals: a score of 3.14159 must read 3.14.
      QCOMPARE(tip.mid(expected.size()).toDouble(), std::round(top.score * 100) / 100);
    }
    // A hidden class names nothing.
    const int checkBox = ClassIndex(top.relationship) + 1;
    Main().findChild<QCheckBox*>(QStringLiteral("CheckBox%1").arg(checkBox))->click();
    const QString hidden = Main().PairTipAt(x, y);
    // Another pair may lie underneath and be named instead, so the tip need not be empty.
    QVERIFY(!hidden.startsWith(expected));
  }

  void otherButtonsDoNothing() {
    LoadAndPaint();
    auto* band = paintBox->findChild<QRubberBand*>();
    QPoint inside = FrameBottomLeft() + QPoint(20, -20);
    // A press and release on one spot already opens a details window. It also sets the drag start
    // and the window count that the right button must leave unchanged.
    Main().PaintBoxMouseDown(Qt::LeftButton, inside.x(), inside.y());
    Main().PaintBoxMouseUp(Qt::LeftButton, inside.x(), inside.y());
    QCOMPARE(DetailForms().size(), 1);

    // Away from the first press, so that a drag start moved by the right button would show.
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
    // Nothing is loaded, but the frame must have been drawn once for its corners to be known.
    Paint();
    QPoint inside = FrameBottomLeft() + QPoint(20, -20);
    Drag(inside, inside + QPoint(30, -30));
    QVERIFY(DetailForms().isEmpty());
    QVERIFY(dialogs->calls.isEmpty());
    Main().PaintBoxMouseDown(Qt::LeftButton, inside.x(), inside.y());
    // y = 2 lies above the frame: the place of the release, not of the press, opens the title
    // dialog.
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
    // Captures by reference, which holds because the script runs inside the Drag call below, while
    // these locals still exist.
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
    // The frame's top leaves a fifth of the height free, rounded up by the integer division: at a
    // height of 401, 401 * 80 / 100 is 320 and the top lies at 81.
    QCOMPARE(FrameTopRight().y(), paintBox->height() - paintBox->height() * 80 / 100);
  }

  void colourChangeReachesChartAndLaterWindowsOnly() {
    LoadAndPaint();
    Drag(FrameBottomLeft(), FrameTopRight());
    // Relies on findChildren returning the newest window last.
    TDetailForm* earlier = DetailForms().last();
    QCOMPARE(PictureColor(earlier, SibPair), QColor(255, 0, 0));
    QCOMPARE(PictureColor(earlier, OtherRelative), QColor(0, 128, 128));
    const QColor blue(0, 0, 255);
    // No blue before the change, so blue pixels found later can only come from the new class
    // colour.
    QCOMPARE(PixelsOfColor(paintBox->grab().toImage(), blue), 0);

    auto* shape = Main().findChild<ColorShape*>(QStringLiteral("Shape1"));
    dialogs->colorAnswers << blue;
    QTest::mouseClick(shape, Qt::RightButton);
    QCOMPARE(dialogs->calls, QStringList({"color"}));
    QCOMPARE(Main().View().classColors[ClassIndex(SibPair)], RgbColor{0x0000FF});
    // The outline is a darker shade derived from the chosen colour: 0xFF blue gives 0x70.
    QCOMPARE(Main().View().classOutlineColors[ClassIndex(SibPair)], RgbColor{0x000070});
    QCOMPARE(shape->Color(), blue);
    QVERIFY(PixelsOfColor(paintBox->grab().toImage(), blue) > 0);

    Drag(FrameBottomLeft(), FrameTopRight());
    QCOMPARE(PictureColor(DetailForms().last(), SibPair), blue);
    // A window that is already open keeps the colours it was opened with.
    QCOMPARE(PictureColor(earlier, SibPair), QColor(255, 0, 0));

    // A cancelled colour dialog changes nothing.
    dialogs->colorAnswers << std::nullopt;
    QTest::mouseClick(shape, Qt::LeftButton);
    QCOMPARE(Main().View().classColors[ClassIndex(SibPair)], RgbColor{0x0000FF});
    QCOMPARE(shape->Color(), blue);
  }
};

// Supplies main with a QApplication and runs the private slots as tests. The moc file is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestChartInteraction)
#include "tst_chartinteraction.moc"
