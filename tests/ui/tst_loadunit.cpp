// The Load dialog: the live marker count, the OK button, the arrows' range
// and untouched typing; the parts each input form asks for, the answers OK
// needs, and the pedigree file proposed for a VCF.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QGroupBox>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

#include "ScriptedDialogs.h"

#include "ui/Loadunit.h"
#include "ui/UpDownArrows.h"

using namespace pelmark;

// The tests set the form's input, show it without running it modally, change its controls and read
// back the label, the OK button and the accessors. Most of the visible state is checked after
// show, so the order of setting the input and showing matters.
class TestLoadUnit : public QObject {
  Q_OBJECT

 private:
  // Finds a control by type and object name. findChild gives null when either differs, and the
  // callers use the result at once, so the form's object names must stay in step with these tests.
  template <typename T>
  static T* Control(TLoadOptionsForm& form, const char* name) {
    return form.findChild<T*>(QLatin1String(name));
  }

 private slots:
  void markerLabelFollowsSkipCounts_data() {
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<int>("markers");
    QTest::newRow("nothing skipped") << "0" << "0" << 10;
    // Skips count columns, and a marker takes two of them. With 20 columns, (20 - 3) / 2 = 8.5,
    // cut to 8.
    QTest::newRow("three first") << "3" << "0" << 8;
    QTest::newRow("ten and ten") << "10" << "10" << 0;
    // The count may go below zero: (20 - 25) / 2 = -2.5, cut toward zero to -2.
    QTest::newRow("beyond the columns") << "0" << "25" << -2;
    QTest::newRow("not a number") << "x" << "0" << 10;
    // The whole text has to be a number, so "4abc" skips nothing and all 10 markers stay.
    QTest::newRow("digits then letters") << "4abc" << "0" << 10;
    QTest::newRow("blanks around") << " 4 " << "2" << 7;
    // A negative skip is taken as it stands: (20 + 4) / 2 = 12.
    QTest::newRow("negative raises the count") << "-4" << "0" << 12;
  }

  void markerLabelFollowsSkipCounts() {
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(int, markers);
    TLoadOptionsForm form;
    form.SetDataColumnCount(20);
    form.show();
    Control<QLineEdit>(form, "FirstEdit")->setText(first);
    Control<QLineEdit>(form, "LastEdit")->setText(last);
    QCOMPARE(Control<QLabel>(form, "Label1")->text(), QStringLiteral("%1 markers will be loaded").arg(markers));
    // Zero and negative counts both block OK; one marker is enough.
    QCOMPARE(Control<QPushButton>(form, "OkButton")->isEnabled(), markers > 0);
  }

  void showingRefreshesLabelAndArrowRange() {
    TLoadOptionsForm form;
    QCOMPARE(form.windowTitle(), QStringLiteral("Load Pedigree File"));
    QCOMPARE(form.DataColumnCount(), 0);
    form.SetDataColumnCount(7);
    form.show();
    // Seven columns hold three whole markers; the odd column is dropped from both the label and
    // the arrows' limit.
    QCOMPARE(Control<QLabel>(form, "Label1")->text(), QStringLiteral("3 markers will be loaded"));
    QCOMPARE(Control<UpDownArrows>(form, "UpDown1")->Maximum(), 3);
    // Hiding and showing again makes the form take up the new column count, as it must when one
    // form serves several loads.
    form.hide();
    form.SetDataColumnCount(20);
    form.show();
    QCOMPARE(Control<QLabel>(form, "Label1")->text(), QStringLiteral("10 markers will be loaded"));
    QCOMPARE(Control<UpDownArrows>(form, "UpDown1")->Maximum(), 10);
    QCOMPARE(Control<UpDownArrows>(form, "UpDown2")->Maximum(), 10);
  }

  void arrowsStopAtHalfTheColumnsButTypingIsFree() {
    TLoadOptionsForm form;
    form.SetDataColumnCount(20);
    form.show();
    auto* first = Control<QLineEdit>(form, "FirstEdit");
    auto* arrows = Control<UpDownArrows>(form, "UpDown1");
    // Twelve steps are more than the range of 10, so the last two must have no effect. The same
    // holds on the way down to 0.
    for (int i = 0; i < 12; i++) arrows->StepUp();
    QCOMPARE(first->text(), QStringLiteral("10"));
    for (int i = 0; i < 12; i++) arrows->StepDown();
    QCOMPARE(first->text(), QStringLiteral("0"));

    QTest::keyClicks(first, QStringLiteral("50"));
    // The keys land after the "0" already in the edit. The text stays "050", is read as 50 and is
    // not held to the arrows' limit of 10.
    QCOMPARE(first->text(), QStringLiteral("050"));
    QCOMPARE(form.SkipFirst(), 50);
    first->setText(QStringLiteral("-3"));
    QCOMPARE(form.SkipFirst(), -3);
    // An arrow brings a typed value into range before stepping.
    arrows->StepUp();
    // -3 is first raised to 0, then stepped to 1.
    QCOMPARE(first->text(), QStringLiteral("1"));
    first->setText(QStringLiteral("50"));
    arrows->StepDown();
    // 50 is first lowered to 10, then stepped to 9.
    QCOMPARE(first->text(), QStringLiteral("9"));
    // The second edit has its own arrows.
    Control<UpDownArrows>(form, "UpDown2")->StepUp();
    QCOMPARE(Control<QLineEdit>(form, "LastEdit")->text(), QStringLiteral("1"));
  }

  void withinPairsIsChosenAgainOnActivation() {
    TLoadOptionsForm form;
    form.SetDataColumnCount(20);
    Control<QRadioButton>(form, "AllPairs")->setChecked(true);
    QVERIFY(form.AllPairsChosen());
    form.ActivateWithinPairs();
    QVERIFY(!form.AllPairsChosen());
    QVERIFY(Control<QRadioButton>(form, "WithinPairs")->isChecked());
    // focusWidget also answers for a form that is not shown, so the focus can be checked without a
    // window.
    QCOMPARE(form.focusWidget(), Control<QRadioButton>(form, "WithinPairs"));
  }

  void partsFollowTheInput_data() {
    QTest::addColumn<int>("form");
    QTest::addColumn<bool>("chromosomes");
    QTest::addColumn<QStringList>("shown");
    const int linkage = static_cast<int>(InputForm::Linkage);
    QTest::newRow("Linkage text") << linkage << false << QStringList({"GroupBox2"});
    QTest::newRow("Linkage text with a map")
        << linkage << true << QStringList({"GroupBox2", "ChromosomeBox"});
    QTest::newRow("PLINK fileset")
        << static_cast<int>(InputForm::PlinkBinary) << true << QStringList({"ChromosomeBox"});
    QTest::newRow("VCF") << static_cast<int>(InputForm::Vcf) << true
                         << QStringList({"PedigreeBox", "ChromosomeBox"});
  }

  void partsFollowTheInput() {
    QFETCH(int, form);
    QFETCH(bool, chromosomes);
    QFETCH(QStringList, shown);
    TLoadOptionsForm form1;
    // The size is taken before any input is set, as the reference for the plain Linkage row at the
    // end.
    const QSize designed = form1.size();
    // A VCF first, so every part has been shown once before.
    form1.SetInput(InputForm::Vcf, true, QString());
    form1.SetInput(static_cast<InputForm>(form), chromosomes, QString());
    form1.show();
    QStringList visible;
    int lastBottom = 0;
    // The names stand in their order from top to bottom, so the position check below also proves
    // the order of the boxes.
    for (const char* name : {"GroupBox1", "GroupBox2", "PedigreeBox", "ChromosomeBox"}) {
      auto* box = Control<QGroupBox>(form1, name);
      if (!box->isVisible()) continue;
      // GroupBox1 is not listed in the table's rows, but its position is still checked and moves
      // lastBottom.
      if (QLatin1String(name) != QLatin1String("GroupBox1")) visible << QLatin1String(name);
      QVERIFY2(box->y() >= lastBottom, name);  // one below the other
      lastBottom = box->geometry().bottom();
    }
    QCOMPARE(visible, shown);
    auto* ok = Control<QPushButton>(form1, "OkButton");
    auto* cancel = Control<QPushButton>(form1, "CancelButton");
    // lastBottom is now the bottom of the lowest visible box, so the buttons must have moved below
    // whichever parts are shown.
    QVERIFY(ok->y() > lastBottom);
    QCOMPARE(cancel->y(), ok->y());
    QVERIFY(form1.height() > cancel->geometry().bottom());
    // Linkage text without a map keeps the dialog of its design.
    if (shown == QStringList({"GroupBox2"})) QCOMPARE(form1.size(), designed);
  }

  void okNeedsUsableAnswers() {
    TLoadOptionsForm form;
    auto* ok = Control<QPushButton>(form, "OkButton");
    auto* pedigree = Control<QLineEdit>(form, "PedigreeEdit");
    auto* chromosomes = Control<QLineEdit>(form, "ChromosomeEdit");
    auto* reason = Control<QLabel>(form, "ChromosomeLabel");

    // No data columns: Linkage text could load nothing, a fileset needs none.
    form.SetInput(InputForm::Linkage, false, QString());
    form.show();
    // No column count has been set, so it is 0 and no marker could be loaded.
    QVERIFY(!ok->isEnabled());
    form.hide();
    form.SetInput(InputForm::PlinkBinary, true, QString());
    form.show();
    QVERIFY(ok->isEnabled());
    form.hide();

    form.SetInput(InputForm::Vcf, true, QString());
    form.show();
    QVERIFY(!ok->isEnabled());
    // Blanks alone do not count as a file name.
    pedigree->setText(QStringLiteral("  "));
    QVERIFY(!ok->isEnabled());
    pedigree->setText(QStringLiteral("persons.fam"));
    QVERIFY(ok->isEnabled());
    QCOMPARE(form.PedigreeFileName(), QStringLiteral("persons.fam"));
    QVERIFY(form.Chromosomes().IsDefault());

    // A range that runs backwards blocks OK, and the label quotes it as the reason.
    chromosomes->setText(QStringLiteral("5-3"));
    QVERIFY(!ok->isEnabled());
    QVERIFY2(reason->text().startsWith(QStringLiteral("The range \"5-3\"")),
             qPrintable(reason->text()));
    // An empty item between two commas is an error too, not skipped.
    chromosomes->setText(QStringLiteral("1,,2"));
    QVERIFY(!ok->isEnabled());
    // Blanks around the list are accepted. The range includes its end, 29, which also matches the
    // name "chr29", while 30 stays out.
    chromosomes->setText(QStringLiteral(" 1-29,X "));
    QVERIFY(ok->isEnabled());
    const ChromosomeChoice chosen = form.Chromosomes();
    QVERIFY(!chosen.IsDefault());
    QVERIFY(chosen.Includes("chr29", false));
    QVERIFY(chosen.Includes("X", false));
    QVERIFY(!chosen.Includes("30", false));

    // Linkage text without a map has no chromosomes to choose: the list
    // kept from the VCF neither counts nor blocks OK.
    form.hide();
    // With 20 columns the marker count allows OK, so the chromosome list is the one thing that
    // could still block it.
    form.SetDataColumnCount(20);
    chromosomes->setText(QStringLiteral("5-3"));
    form.SetInput(InputForm::Linkage, false, QString());
    form.show();
    QVERIFY(ok->isEnabled());
    QVERIFY(form.Chromosomes().IsDefault());
  }

  void vcfProposesThePedigreeBesideIt() {
    QTemporaryDir dir;
    // The files are created empty, so the proposal has to rest on their names alone.
    auto touch = [&dir](const char* name) {
      QFile file(dir.filePath(QLatin1String(name)));
      QVERIFY(file.open(QIODevice::WriteOnly));
    };
    touch("study.vcf.gz");
    touch("study.ped");
    touch("study.fam");
    touch("other.bcf");
    touch("other.ped");
    touch("lonely.vcf");
    TLoadOptionsForm form;
    form.SetInput(InputForm::Vcf, true, dir.filePath(QStringLiteral("study.vcf.gz")));
    // The double ending .vcf.gz is removed as a whole, giving "study". Both study.fam and
    // study.ped exist, and .fam goes first.
    QCOMPARE(form.PedigreeFileName(), dir.filePath(QStringLiteral("study.fam")));
    // The ending is matched whatever its case: "other.BCF" still leads to "other.ped".
    form.SetInput(InputForm::Vcf, true, dir.filePath(QStringLiteral("other.BCF")));
    QCOMPARE(form.PedigreeFileName(), dir.filePath(QStringLiteral("other.ped")));
    form.SetInput(InputForm::Vcf, true, dir.filePath(QStringLiteral("lonely.vcf")));
    // Nothing lies beside lonely.vcf, so the earlier proposal stays in the edit.
    QCOMPARE(form.PedigreeFileName(), dir.filePath(QStringLiteral("other.ped")));

    // Browse asks through the dialog seam; a cancelled dialog keeps the text.
    ScriptedDialogs dialogs;
    // The answers are used in order, one for each click; the empty name stands for a cancelled
    // dialog.
    dialogs.openAnswers << QStringLiteral("/data/persons.fam") << QString();
    Control<QPushButton>(form, "BrowseButton")->click();
    QCOMPARE(form.PedigreeFileName(), QStringLiteral("/data/persons.fam"));
    Control<QPushButton>(form, "BrowseButton")->click();
    QCOMPARE(form.PedigreeFileName(), QStringLiteral("/data/persons.fam"));
    QCOMPARE(dialogs.calls, QStringList({"open", "open"}));
  }
};

QTEST_MAIN(TestLoadUnit)
#include "tst_loadunit.moc"
