// The Persons window of the main window: the persons of the bundled
// example most suspect first, and choosing one highlights its pairs on the
// chart, fades the others and lists its pairs in a details window.
#include <QComboBox>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

#include "PelmarkForms.h"
#include "ScriptedDialogs.h"
#include "analysis/ChartDrawing.h"
#include "analysis/PersonSuspects.h"
#include "ui/Detailunit.h"
#include "ui/Personsunit.h"

using namespace pelmark;
using enum pelmark::RelationshipClass;

namespace {

QString ExampleFile() {
  return QDir(QStringLiteral(PELMARK_TEST_DATA "/../../examples"))
      .filePath(QStringLiteral("example.ped"));
}

int PixelsOfColor(const QImage& image, RgbColor color) {
  const QColor wanted((color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF);
  int count = 0;
  for (int y = 0; y < image.height(); y++) {
    for (int x = 0; x < image.width(); x++) count += image.pixelColor(x, y) == wanted;
  }
  return count;
}

}  // namespace

class TestPersonsUnit : public QObject {
  Q_OBJECT

 private:
  PelmarkForms* forms = nullptr;
  ScriptedDialogs* dialogs = nullptr;

  TMainScreen& Main() { return forms->mainScreen; }
  TPersonsForm* Persons() { return Main().findChild<TPersonsForm*>(); }
  QImage Chart() { return Main().findChild<QWidget*>(QStringLiteral("PaintBox"))->grab().toImage(); }

  void Load() {
    dialogs->openAnswers << ExampleFile();
    dialogs->formScripts << ClickOk;
    Main().LoadButtonClick();
  }

 private slots:
  void init() {
    forms = new PelmarkForms;
    dialogs = new ScriptedDialogs;
    Main().resize(800, 600);
    Main().show();
    QVERIFY(QTest::qWaitForWindowExposed(&Main()));
  }

  void cleanup() {
    delete dialogs;
    delete forms;
  }

  void listsThePersonsMostSuspectFirst() {
    Load();
    Main().findChild<QPushButton*>(QStringLiteral("PersonsButton"))->click();
    TPersonsForm* persons = Persons();
    QVERIFY(persons != nullptr);
    QVERIFY(persons->isVisible());
    const PairStore& store = Main().Store();
    QCOMPARE(persons->RowCount(), store.pedigree->personCount);
    const std::vector<PersonSuspect> ranked = RankPersons(store, SuspectOptions());
    for (int row = 0; row < persons->RowCount(); row++) {
      QCOMPARE(persons->RowText(row, 2), QString::fromStdString(ranked[row].reason));
    }
    QCOMPARE(persons->RowText(0, 0), QStringLiteral("6->3"));
    QCOMPARE(persons->RowText(0, 2),
             QStringLiteral("all 6 family pairs outlying: likely sample swap"));

    // A new minimum of markers typed in both ranks anew.
    Main().findChild<QComboBox*>(QStringLiteral("GenotypesBox"))->setEditText(QStringLiteral("300"));
    QCOMPARE(persons->RowText(0, 3), QStringLiteral("0"));  // no pair has more than 300 markers
  }

  void choosingAPersonHighlightsAndListsItsPairs() {
    Load();
    const ChartView& view = Main().View();
    const RgbColor sib = view.classColors[ClassIndex(SibPair)];
    const int plainSib = PixelsOfColor(Chart(), sib);
    QVERIFY(plainSib > 0);
    QCOMPARE(PixelsOfColor(Chart(), FadedColor(sib)), 0);

    Main().PersonsButtonClick();
    TPersonsForm* persons = Persons();
    persons->ChooseRow(0);  // 6->3: six pairs, four of them with its sibs
    const PairStore& store = Main().Store();
    const int chosen = view.highlightedPerson;
    QVERIFY(chosen >= 0);
    QCOMPARE(QString::fromUtf8(PersonLabel(*store.pedigree->persons[chosen]).Text()),
             QStringLiteral("6->3"));

    const QList<TDetailForm*> details = Main().findChildren<TDetailForm*>();
    QCOMPARE(details.size(), 1);
    QCOMPARE(details[0]->RowCount(), 6);
    const auto* list = details[0]->findChild<QTreeWidget*>(QStringLiteral("ListView"));
    for (int i = 0; i < list->topLevelItemCount(); i++) {
      QVERIFY(list->topLevelItem(i)->text(1) == QStringLiteral("6->3") ||
              list->topLevelItem(i)->text(2) == QStringLiteral("6->3"));
    }

    // The other sib pairs fade; the chosen person's sib pairs keep their
    // colour.
    const QImage highlighted = Chart();
    QVERIFY(PixelsOfColor(highlighted, FadedColor(sib)) > 0);
    const int keptSib = PixelsOfColor(highlighted, sib);
    QVERIFY(keptSib > 0);
    QVERIFY(keptSib < plainSib);

    // Closing the window ends the highlight.
    persons->findChild<QPushButton*>(QStringLiteral("CloseButton"))->click();
    QCOMPARE(view.highlightedPerson, -1);
    QCOMPARE(PixelsOfColor(Chart(), FadedColor(sib)), 0);

    // A new load ends it too, and the window lists the new load's persons.
    Main().PersonsButtonClick();
    persons->ChooseRow(1);
    QVERIFY(view.highlightedPerson >= 0);
    Load();
    QCOMPARE(view.highlightedPerson, -1);
    QCOMPARE(persons->RowCount(), Main().Store().pedigree->personCount);
  }
};

QTEST_MAIN(TestPersonsUnit)
#include "tst_personsunit.moc"
