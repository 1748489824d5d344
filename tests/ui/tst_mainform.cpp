// The main window's commands driven through the dialog seam: start state,
// the Load road for every input form, the minimum genotype box, class
// visibility, the Options dialog's family and method, painting, printing,
// the fatal error box, and the end of the program on broken input.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

#include "PelmarkForms.h"
#include "ScriptedDialogs.h"
#include "analysis/PairList.h"
#include "analysis/PairOrder.h"
#include "ui/FatalErrorBox.h"

using namespace pelmark;
using enum pelmark::RelationshipClass;

namespace {

// The scored order of the window's pairs as (score, record index), to tell
// whether the pairs were scored again and with which method.
using ScoredOrder = std::vector<std::pair<double, uint32_t>>;

// Returns a copy, so a snapshot taken before a command still holds the old scores after the store
// has been sorted or scored anew. Tests compare snapshots with ==, which demands identical scores
// and the same order.
ScoredOrder OrderOf(const TMainScreen& main) {
  ScoredOrder order;
  for (const PairRecord& record : main.Store().records) {
    order.emplace_back(record.score, record.analysisIndex);
  }
  return order;
}

// The comparison is strict and an empty store gives false. With value 0 it tells whether at least
// one pair was scored, since pairs below the minimum genotype count are expected to stay at 0 or
// less.
bool AnyScoreAbove(const TMainScreen& main, double value) {
  const std::vector<PairRecord>& records = main.Store().records;
  return std::any_of(records.begin(), records.end(),
                     [value](const PairRecord& record) { return record.score > value; });
}

// The pairs of the window's store in stored order, each as its persons'
// labels, class, marker and IBS counts (withCounts) and score.
QStringList PairsOf(const TMainScreen& main, bool withCounts) {
  QStringList pairs;
  const PairStore& store = main.Store();
  for (const PairRecord& record : store.records) {
    // The record holds the counts and the score; the persons and their relationship come from the
    // store's summary of it.
    const PairSummary pair = store.Summary(record);
    QString text = QStringLiteral("%1 %2 %3")
                       .arg(QString::fromUtf8(PersonLabel(*pair.person1).Text()),
                            QString::fromUtf8(PersonLabel(*pair.person2).Text()))
                       .arg(ClassIndex(pair.relationship));
    if (withCounts) {
      // Seventeen significant digits tell any two different doubles apart, so equal texts mean
      // equal scores and not merely close ones.
      text += QStringLiteral(" %1 %2 %3 %4")
                  .arg(record.markers)
                  .arg(record.ibs1)
                  .arg(record.ibs2)
                  .arg(record.score, 0, 'g', 17);
    }
    pairs << text;
  }
  return pairs;
}

// The bundled examples.
QString ExampleFile(const char* name) {
  return QDir(QStringLiteral(PELMARK_TEST_DATA "/../../examples")).filePath(QLatin1String(name));
}

// The load run in a child process (see main): the answers the Load dialog
// gets, and the messages of its error boxes on standard output.
const char* const ChildLoadVariable = "PELMARK_TEST_CHILD_LOAD";

// Writes text to path; false when it cannot.
bool WriteText(const QString& path, const QByteArray& text) {
  QFile file(path);
  // write returns the number of bytes taken, or -1 on failure, so comparing it with the size also
  // catches a partial write.
  return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

}  // namespace

// The tests call the main window's commands while a ScriptedDialogs object answers the dialogs
// from queues and logs each one in calls. Answers must therefore be queued before the command that
// uses them, since the command runs to its end before it returns. The results are then read from
// the window's store, view and mapping. Each test has a fresh set of forms from init; broken
// input, which ends the process, is run in a child instead.
class TestMainForm : public QObject {
  Q_OBJECT

 private:
  QComboBox* GenotypesBox(PelmarkForms& forms) {
    return forms.mainScreen.findChild<QComboBox*>(QStringLiteral("GenotypesBox"));
  }

  // Loads path through the Load button with the Load dialog's defaults
  // (or "All Pairs"), pressing OK.
  void Load(ScriptedDialogs& dialogs, const QString& path, bool allPairs = false) {
    // The file name answers the open dialog and the script below plays the Load dialog. Both have
    // to be in place before the button's handler runs.
    dialogs.openAnswers << path;
    // allPairs is captured by value, so the script does not depend on this function's frame if a
    // load ends before the dialog and leaves the script queued.
    dialogs.formScripts << [allPairs](QDialog* dialog) {
      if (allPairs) dialog->findChild<QRadioButton*>(QStringLiteral("AllPairs"))->click();
      ClickOk(dialog);
    };
    forms->mainScreen.LoadButtonClick();
  }

  // Loads path through the Load button; answer plays the Load dialog.
  void LoadWith(ScriptedDialogs& dialogs, const QString& path,
                const std::function<void(QDialog*)>& answer) {
    dialogs.openAnswers << path;
    dialogs.formScripts << answer;
    forms->mainScreen.LoadButtonClick();
  }

  // Owned by the fixture: created in init and deleted in cleanup. It is a pointer so that every
  // test, and every row of a data table, starts from newly built forms.
  PelmarkForms* forms = nullptr;

 private slots:
  // Qt Test calls init before and cleanup after each test function, once per data row, so no
  // loaded pedigree or chosen family carries over.
  void init() { forms = new PelmarkForms; }
  void cleanup() {
    delete forms;
    forms = nullptr;
  }

  void startState() {
    const TMainScreen& main = forms->mainScreen;
    QCOMPARE(main.windowTitle(), QStringLiteral("Allele Sharing Quality Control"));
    QCOMPARE(main.View().minGenotypes, 50);
    QCOMPARE(QString::fromUtf8(main.View().chartTitle.Text()), QStringLiteral("Click to change title"));
    QCOMPARE(main.View().selectedFamily.Length(), 0);
    QVERIFY(main.Method() == ScoreMethod::Classic);
    // The five arrays entries follow the class index; the fifth class is the one hidden at the
    // start.
    const bool visible[] = {true, true, true, true, false};
    const RgbColor fills[] = {0xFF0000, 0x00FF00, 0xFFFF00, 0x00FFFF, 0x008080};
    const RgbColor outlines[] = {0x700000, 0x007000, 0x707000, 0x007070, 0x000000};
    for (int i = 0; i < RelationshipClassCount; i++) {
      QCOMPARE(main.View().classVisible[i], visible[i]);
      QCOMPARE(main.View().classColors[i], fills[i]);
      QCOMPARE(main.View().classOutlineColors[i], outlines[i]);
      // The check boxes' names count from 1 and their tags from 0: CheckBox1 has tag 0. The tag
      // ties a box to its class, so the two must move together.
      auto* checkBox = main.findChild<QCheckBox*>(QStringLiteral("CheckBox%1").arg(i + 1));
      QCOMPARE(checkBox->property("tag").toInt(), i);
      QCOMPARE(checkBox->isChecked(), visible[i]);
    }
    // Nothing has been painted yet, and the mapping is filled by painting, so its spans are still
    // zero.
    QCOMPARE(main.Mapping().meanAxisSpan, 0.0);
    QCOMPARE(main.Mapping().pointHalfSize, 0.0);
    // The Quit button shows below the other buttons.
    auto* quit = main.findChild<QPushButton*>(QStringLiteral("QuitButton"));
    // The button's lower edge is mapped into window coordinates because the button may sit inside
    // a nested parent. The window has to be at least that tall.
    QVERIFY(main.height() >= quit->mapTo(&main, QPoint(0, quit->height())).y());
  }

  void loadAnalysesScoresAndRefreshesFamilies() {
    ScriptedDialogs dialogs;
    // The file has 10 markers and the box starts at 50, which would leave every pair unscored.
    // With 0 the scores can be checked.
    GenotypesBox(*forms)->setEditText(QStringLiteral("0"));
    Load(dialogs, UiTestFile("three_families.ped"));
    QCOMPARE(dialogs.calls, QStringList({"open", "form:LoadOptionsForm"}));
    QCOMPARE(dialogs.lastOpenFilters,
             QStringList({"Genotype files (*.ped *.dat *.bed *.vcf *.vcf.gz *.bcf)",
                          "Linkage Format Pedigree (*.ped *.dat)", "All Files (*)"}));
    // Twenty allele columns, two for each of the 10 markers.
    QCOMPARE(forms->loadOptionsForm.DataColumnCount(), 20);

    // Three families of four: six pairs within each.
    const PairStore& store = forms->mainScreen.Store();
    QVERIFY(store.pedigree != nullptr);
    // Four persons make 4 * 3 / 2 = 6 pairs, and three families make 18.
    QCOMPARE(store.Count(), 18);
    QVERIFY(AnyScoreAbove(forms->mainScreen, 0));
    for (int i = 1; i < store.Count(); i++) {
      // Each record must rank strictly before the next one, which proves the whole list is in
      // order. The loop starts at 1 because it looks back by one.
      QVERIFY(RanksBefore(store.records[i - 1], store.records[i]));
    }
    // A mean number of shared alleles lies from 0 to 2, so starting at the opposite ends lets the
    // first pair replace both values.
    double meanMin = 2, meanMax = 0;
    for (int i = 0; i < store.Count(); i++) {
      meanMin = std::min(meanMin, store.MeanOf(i));
      meanMax = std::max(meanMax, store.MeanOf(i));
    }
    QCOMPARE(store.meanMin, meanMin);
    QCOMPARE(store.meanMax, meanMax);
    // The load must leave neither a wait cursor nor the wait window behind.
    QVERIFY(QApplication::overrideCursor() == nullptr);
    QVERIFY(!forms->waitForm.isVisible());

    // The family list holds the families in the pedigree's order.
    auto* combo = forms->optionsDialog.findChild<QComboBox*>(QStringLiteral("ComboBox"));
    QStringList families;
    for (int i = 0; i < combo->count(); i++) families << combo->itemText(i);
    // Sorted as text, "10" would come before "2"; this order shows the list was not sorted that
    // way.
    QCOMPARE(families, QStringList({"1", "2", "10"}));
    QCOMPARE(combo->currentIndex(), 0);
  }

  void loadResetsFamilyAndOpensWithinPairs() {
    ScriptedDialogs dialogs;
    Load(dialogs, UiTestFile("three_families.ped"), true);
    // 12 * 11 / 2 = 66, against 18 within the families, so the count alone tells which choice was
    // used.
    QCOMPARE(forms->mainScreen.Store().Count(), 66);  // all pairs of twelve persons

    // Choose family 2 in the Options dialog.
    dialogs.formScripts << [](QDialog* dialog) {
      dialog->findChild<QCheckBox*>(QStringLiteral("CheckBox"))->click();
      // Index 1 is the second family in the list, "2".
      dialog->findChild<QComboBox*>(QStringLiteral("ComboBox"))->setCurrentIndex(1);
      ClickOk(dialog);
    };
    forms->mainScreen.OptionsButtonClick();
    QCOMPARE(QString::fromUtf8(forms->mainScreen.View().selectedFamily.Text()), QStringLiteral("2"));

    // The next load opens with "Within Family Pairs Only" and resets the family.
    bool withinChosen = false;
    // The answers are queued by hand rather than through Load, because the script has to read the
    // radio button before pressing OK.
    dialogs.openAnswers << UiTestFile("three_families.ped");
    dialogs.formScripts << [&withinChosen](QDialog* dialog) {
      withinChosen = dialog->findChild<QRadioButton*>(QStringLiteral("WithinPairs"))->isChecked();
      ClickOk(dialog);
    };
    forms->mainScreen.LoadButtonClick();
    QVERIFY(withinChosen);
    // 18 and not 66: the choice shown in the dialog was also the one the load used.
    QCOMPARE(forms->mainScreen.Store().Count(), 18);
    QCOMPARE(forms->mainScreen.View().selectedFamily.Length(), 0);
    QVERIFY(!forms->optionsDialog.FamilyChosen());
    QVERIFY(!forms->optionsDialog.findChild<QComboBox*>(QStringLiteral("ComboBox"))->isEnabled());
  }

  void abandonedLoadsChangeNothing_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("pressOk");
    QTest::addColumn<QStringList>("calls");
    // An empty name stands for a cancelled open dialog. The load ends there, so pressOk makes no
    // difference in this row or in the two after it.
    QTest::newRow("open cancelled") << QString() << true << QStringList({"open"});
    QTest::newRow("probe fails") << UiTestFile("too_few_columns.ped") << true
                                 << QStringList({"open", "error:There is a problem with the pedigree file:Cancel"});
    QTest::newRow("missing file") << UiTestFile("no_such_file.ped") << true
                                  << QStringList({"open", "error:There is a problem with the pedigree file:Cancel"});
    QTest::newRow("load dialog cancelled") << UiTestFile("three_families.ped") << false
                                           << QStringList({"open", "form:LoadOptionsForm"});
  }

  void abandonedLoadsChangeNothing() {
    QFETCH(QString, file);
    QFETCH(bool, pressOk);
    QFETCH(QStringList, calls);
    ScriptedDialogs dialogs;
    // Sets up a state that differs from the defaults in both respects, all pairs and a chosen
    // family, so that an unwanted reset would show.
    Load(dialogs, UiTestFile("three_families.ped"), true);
    dialogs.formScripts << [](QDialog* dialog) {
      dialog->findChild<QCheckBox*>(QStringLiteral("CheckBox"))->click();
      ClickOk(dialog);
    };
    forms->mainScreen.OptionsButtonClick();
    // A reference, so the checks after the second load see the window's current store and not a
    // copy.
    const PairStore& store = forms->mainScreen.Store();
    const Pedigree* pedigree = store.pedigree.get();
    // Comparing the address of the records as well as their contents shows that the list was not
    // rebuilt with equal values.
    const PairRecord* records = store.records.data();
    const ScoredOrder order = OrderOf(forms->mainScreen);
    // The log still holds the first load and the Options dialog; clearing it leaves the abandoned
    // load alone to be compared.
    dialogs.calls.clear();

    dialogs.openAnswers << file;
    // In the rows that stop before the Load dialog this script stays unused, and the expected
    // calls show that it was not reached.
    dialogs.formScripts << [pressOk](QDialog* dialog) { pressOk ? ClickOk(dialog) : ClickCancel(dialog); };
    forms->mainScreen.LoadButtonClick();

    QCOMPARE(dialogs.calls, calls);
    QCOMPARE(store.pedigree.get(), pedigree);
    QCOMPARE(store.Count(), 66);
    QCOMPARE(store.records.data(), records);
    QVERIFY(OrderOf(forms->mainScreen) == order);
    // The script ticked the box without touching the list, so the first family, "1", was chosen.
    QCOMPARE(QString::fromUtf8(forms->mainScreen.View().selectedFamily.Text()), QStringLiteral("1"));
    QVERIFY(forms->optionsDialog.FamilyChosen());
  }

  void everyFormOfTheExampleGivesItsPairs() {
    ScriptedDialogs dialogs;
    Load(dialogs, ExampleFile("example.ped"));
    const QStringList linkage = PairsOf(forms->mainScreen, true);
    QStringList linkagePairs = PairsOf(forms->mainScreen, false);
    // Guards the comparisons below, which would also pass if every load gave an empty list.
    QVERIFY(linkage.size() > 100);

    // The VCF holds every marker: the same pairs, counts, scores and order.
    // Its pedigree file is proposed from beside it.
    QString proposed;
    bool chromosomesAsked = false;
    // Capturing by reference works here because the script runs inside LoadWith, while proposed
    // and chromosomesAsked are still alive.
    LoadWith(dialogs, ExampleFile("example.vcf.gz"), [&](QDialog* dialog) {
      proposed = dialog->findChild<QLineEdit*>(QStringLiteral("PedigreeEdit"))->text();
      chromosomesAsked = dialog->findChild<QWidget*>(QStringLiteral("ChromosomeBox"))->isVisible();
      ClickOk(dialog);
    });
    QCOMPARE(proposed, ExampleFile("example.fam"));
    QVERIFY(chromosomesAsked);
    QCOMPARE(PairsOf(forms->mainScreen, true), linkage);

    // The fileset holds the markers with two alleles: the same pairs.
    Load(dialogs, ExampleFile("example.bed"));
    QStringList bedPairs = PairsOf(forms->mainScreen, false);
    // With fewer markers the scores may differ, and with them the order. So both lists are sorted,
    // and they were built without counts and scores.
    bedPairs.sort();
    linkagePairs.sort();
    QCOMPARE(bedPairs, linkagePairs);
    // Each error box is logged as "error:...", so one search through the joined log covers all
    // three loads.
    QVERIFY(!dialogs.calls.join(QLatin1Char(' ')).contains(QStringLiteral("error")));
  }

  void chromosomeChoiceKeepsTheChosenMarkers() {
    ScriptedDialogs dialogs;
    // Builds a Load dialog script for a given chromosome list. It keeps the pointer and not the
    // text, which works because the callers pass string literals.
    auto choose = [](const char* list) {
      return [list](QDialog* dialog) {
        dialog->findChild<QLineEdit*>(QStringLiteral("ChromosomeEdit"))->setText(QLatin1String(list));
        ClickOk(dialog);
      };
    };
    // Chromosome 2 of the fileset holds 10 of its markers.
    LoadWith(dialogs, ExampleFile("example.bed"), choose("2"));
    // A pair counts the markers it could use, so the largest count shows how many markers were
    // loaded, provided at least one pair has them all.
    uint32_t most = 0;
    for (const PairRecord& record : forms->mainScreen.Store().records) {
      most = std::max<uint32_t>(most, record.markers);
    }
    QCOMPARE(most, 10u);

    // A .map beside Linkage text: markers 1-4 on chromosome 1, 5-7 on X,
    // 8-10 on 2. The autosomes, or X, give the pairs of the text cut down
    // to those markers.
    QTemporaryDir dir;
    QFile source(UiTestFile("three_families.ped"));
    QVERIFY(source.open(QIODevice::ReadOnly));
    QByteArray all, autosomes, x;
    for (const QByteArray& line : source.readAll().split('\n')) {
      // simplified turns each run of white space into one blank, so the split yields no empty
      // fields and the positions below can be relied on.
      const QList<QByteArray> fields = line.simplified().split(' ');
      // A full line has 5 leading fields and 10 * 2 alleles, 25 in all. This drops the empty piece
      // after the last line break.
      if (fields.size() < 25) continue;
      // Both cut-down lines begin with the same five fields, so the persons and their families are
      // the same in every file and just the markers differ.
      QByteArray front = fields.mid(0, 5).join(' '), a = front, b = front;
      for (int m = 0; m < 10; m++) {
        // Marker m has its alleles in fields 5 + 2m and 6 + 2m: m = 4 takes fields 13 and 14.
        // Markers 4 to 6 go to the X text, the other seven to the autosomes.
        const QByteArray genotype = " " + fields[5 + 2 * m] + " " + fields[6 + 2 * m];
        (m >= 4 && m < 7 ? b : a) += genotype;
      }
      all += line + "\n";
      autosomes += a + "\n";
      x += b + "\n";
    }
    QByteArray map;
    // One map line per marker in the same order as the columns: four on "1", three on "X", three
    // on "chr2". Using both "1" and "chr2" also tries both ways of writing a chromosome.
    for (int m = 0; m < 10; m++) map += (m < 4 ? "1" : m < 7 ? "X" : "chr2") + QByteArray(" m 0 1\n");
    QVERIFY(WriteText(dir.filePath("study.ped"), all));
    QVERIFY(WriteText(dir.filePath("study.map"), map));
    QVERIFY(WriteText(dir.filePath("autosomes.ped"), autosomes));
    QVERIFY(WriteText(dir.filePath("x.ped"), x));
    // The X text has just 3 markers, far below the default minimum of 50. With 0 the scores take
    // part in the comparison too.
    GenotypesBox(*forms)->setEditText(QStringLiteral("0"));
    Load(dialogs, dir.filePath("autosomes.ped"));
    const QStringList autosomePairs = PairsOf(forms->mainScreen, true);
    Load(dialogs, dir.filePath("x.ped"));
    const QStringList xPairs = PairsOf(forms->mainScreen, true);
    // If the two references were equal, matching them below would not show which markers were
    // kept.
    QVERIFY(autosomePairs != xPairs);
    // An empty list means the default choice, which here has to leave out the X markers.
    LoadWith(dialogs, dir.filePath("study.ped"), choose(""));
    QCOMPARE(PairsOf(forms->mainScreen, true), autosomePairs);
    // A small "x" selects the chromosome that the map writes as "X".
    LoadWith(dialogs, dir.filePath("study.ped"), choose("x"));
    QCOMPARE(PairsOf(forms->mainScreen, true), xPairs);
  }

  // Broken input of every form ends the program: the error box with the
  // reader's message, then exit status 1 before anything is shown. Each
  // load runs in a child process of this test program.
  void brokenInputShowsTheErrorThenEnds_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("pedigree");
    QTest::addColumn<QString>("message");
    // The message column holds a fragment of the reader's text, which the child's output has to
    // contain.
    QTest::newRow("Linkage text") << "bad.ped" << "" << "too few data items";
    QTest::newRow("map of the wrong length") << "mapped.ped" << "" << "Marker map";
    QTest::newRow("truncated bed") << "short.bed" << "" << "is truncated";
    QTest::newRow("pedigree naming no sample") << "example.vcf.gz" << "strangers.fam"
                                               << "names none of the";
    // missing.fam is not created in the test below, and its name is expected in the message.
    QTest::newRow("missing pedigree file") << "example.vcf.gz" << "missing.fam" << "missing.fam";
  }

  void brokenInputShowsTheErrorThenEnds() {
    QFETCH(QString, input);
    QFETCH(QString, pedigree);
    QFETCH(QString, message);
    QTemporaryDir dir;
    QFile ped(UiTestFile("three_families.ped"));
    QVERIFY(ped.open(QIODevice::ReadOnly));
    const QByteArray pedText = ped.readAll();
    // The added person has 7 fields where the others have 25, so the lines before it read normally
    // and the last one stops the reader.
    QVERIFY(WriteText(dir.filePath("bad.ped"), pedText + "1 99 0 0 1 1 2\n"));
    QVERIFY(WriteText(dir.filePath("mapped.ped"), pedText));
    // Two map lines stand against the 10 markers of the text.
    QVERIFY(WriteText(dir.filePath("mapped.map"), "1 a 0 1\n1 b 0 2\n"));
    // The .bim and .fam are copied whole, so the shortened .bed is the one damaged part of the
    // fileset.
    for (const char* suffix : {".bim", ".fam"}) {
      QVERIFY(QFile::copy(ExampleFile("example") + QLatin1String(suffix),
                          dir.filePath(QStringLiteral("short") + QLatin1String(suffix))));
    }
    QFile bed(ExampleFile("example.bed"));
    QVERIFY(bed.open(QIODevice::ReadOnly));
    // One byte less is enough to make the file shorter than its markers and persons require.
    QVERIFY(WriteText(dir.filePath("short.bed"), bed.readAll().chopped(1)));
    QVERIFY(QFile::copy(ExampleFile("example.vcf.gz"), dir.filePath("example.vcf.gz")));
    // Well-formed lines, but neither person is expected among the VCF's samples.
    QVERIFY(WriteText(dir.filePath("strangers.fam"), "f stranger 0 0 1\nf other 0 0 2\n"));

    QProcess child;
    // Starting from the current environment keeps settings the child needs, such as the Qt
    // platform in use; one variable is added to it.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Two lines: the input, then the pedigree file. The second is left empty when the row names
    // none, and the child then keeps what the dialog proposes.
    environment.insert(QLatin1String(ChildLoadVariable),
                       dir.filePath(input) + QLatin1Char('\n') +
                           (pedigree.isEmpty() ? QString() : dir.filePath(pedigree)));
    child.setProcessEnvironment(environment);
    // Starts this same program again. The variable set above makes its main take the child's road
    // instead of running the tests.
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForFinished(60000));
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    // Checked before the exit code, which has meaning only after a normal exit and not after a
    // crash.
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 1);
    // The Load dialog must come first and the error directly after it, so the failure arises in
    // reading the file and not in the probe before the dialog.
    QVERIFY2(out.startsWith(QStringLiteral("form:LoadOptionsForm\nerror:")), qPrintable(out));
    QVERIFY2(out.contains(message), qPrintable(out));
    QVERIFY2(out.endsWith(QStringLiteral(":Ok\n")), qPrintable(out));
    // The child prints this line once the load returns, so its absence shows that the program
    // ended inside the load.
    QVERIFY2(!out.contains(QStringLiteral("load finished")), qPrintable(out));
  }

  void shortcutsRunTheCommands() {
    ScriptedDialogs dialogs;
    TMainScreen& main = forms->mainScreen;
    main.show();
    main.activateWindow();
    // Shortcuts reach the active window, so the keys have to wait until the window system has made
    // it so.
    QVERIFY(QTest::qWaitForWindowActive(&main));
    QTest::keyClick(&main, Qt::Key_O, Qt::ControlModifier);
    QTest::keyClick(&main, Qt::Key_P, Qt::ControlModifier);
    QTest::keyClick(&main, Qt::Key_Comma, Qt::ControlModifier);
    // No answers are queued. The open dialog then counts as cancelled, which is why no Load dialog
    // follows it in the log.
    QCOMPARE(dialogs.calls, QStringList({"open", "print", "form:OptionsDialog"}));
    auto* load = main.findChild<QPushButton*>(QStringLiteral("LoadButton"));
    QCOMPARE(load->toolTip(), QStringLiteral("Load (Ctrl+O)"));
    // Comes last because it closes the window the other shortcuts need.
    QTest::keyClick(&main, Qt::Key_Q, Qt::ControlModifier);
    QVERIFY(!main.isVisible());
  }

  void droppingOneFileLoadsIt() {
    ScriptedDialogs dialogs;
    TMainScreen& main = forms->mainScreen;
    GenotypesBox(*forms)->setEditText(QStringLiteral("0"));
    // Plays a drag by hand and tells whether the window took it. sendEvent returns after the event
    // is handled, so the data on the stack outlives both events.
    auto drop = [&main](const QList<QUrl>& urls) {
      QMimeData data;
      data.setUrls(urls);
      QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
      QCoreApplication::sendEvent(&main, &enter);
      QDropEvent dropped(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
      // As in a real drag, the drop is delivered only if the window accepted the drag when it
      // entered.
      if (enter.isAccepted()) QCoreApplication::sendEvent(&main, &dropped);
      return enter.isAccepted();
    };
    const QUrl file = QUrl::fromLocalFile(UiTestFile("three_families.ped"));
    // Two files, or a web address, are not taken.
    QVERIFY(!drop({file, file}));
    QVERIFY(!drop({QUrl(QStringLiteral("https://example.org/study.ped"))}));
    QVERIFY(dialogs.calls.isEmpty());

    dialogs.formScripts << ClickOk;
    QVERIFY(drop({file}));
    // No "open" in the log: the path comes from the drop, and the load goes straight on to its own
    // dialog.
    QCOMPARE(dialogs.calls, QStringList({"form:LoadOptionsForm"}));
    QCOMPARE(forms->mainScreen.Store().Count(), 18);
  }

  void typingInGenotypesBoxRescoresOnEveryKey() {
    ScriptedDialogs dialogs;
    Load(dialogs, UiTestFile("three_families.ped"));
    QVERIFY(!AnyScoreAbove(forms->mainScreen, 0));  // 10 markers at most: none above 50

    QLineEdit* edit = GenotypesBox(*forms)->lineEdit();
    // Selecting the text makes the first key replace the "50"; without it the digit would be added
    // to it.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_1);
    QCOMPARE(forms->mainScreen.View().minGenotypes, 1);
    QVERIFY(AnyScoreAbove(forms->mainScreen, 0));
    QTest::keyClick(edit, Qt::Key_5);
    // The second key makes "15", more than the file's 10 markers, so the scores disappear again.
    // This shows a new scoring after each key without Enter.
    QCOMPARE(forms->mainScreen.View().minGenotypes, 15);
    QVERIFY(!AnyScoreAbove(forms->mainScreen, 0));

    GenotypesBox(*forms)->setEditText(QStringLiteral("2abc"));
    // Leading digits count here: "2abc" is read as 2. The skip edits of the Load dialog differ,
    // where such a text counts as 0.
    QCOMPARE(forms->mainScreen.View().minGenotypes, 2);
    QVERIFY(AnyScoreAbove(forms->mainScreen, 0));
    GenotypesBox(*forms)->setCurrentIndex(GenotypesBox(*forms)->findText(QStringLiteral("100")));
    QCOMPARE(forms->mainScreen.View().minGenotypes, 100);
    QVERIFY(!AnyScoreAbove(forms->mainScreen, 0));
    GenotypesBox(*forms)->setEditText(QStringLiteral("abc"));
    // Text without leading digits gives 0, not the previous 100.
    QCOMPARE(forms->mainScreen.View().minGenotypes, 0);
  }

  void checkBoxesChangeVisibilityOnly() {
    ScriptedDialogs dialogs;
    GenotypesBox(*forms)->setEditText(QStringLiteral("0"));
    Load(dialogs, UiTestFile("three_families.ped"));
    const ScoredOrder order = OrderOf(forms->mainScreen);
    auto* sibs = forms->mainScreen.findChild<QCheckBox*>(QStringLiteral("CheckBox1"));
    auto* others = forms->mainScreen.findChild<QCheckBox*>(QStringLiteral("CheckBox5"));
    // A click flips the box, so the first class goes from shown to hidden and the fifth from
    // hidden to shown.
    sibs->click();
    others->click();
    QVERIFY(!forms->mainScreen.View().classVisible[ClassIndex(SibPair)]);
    QVERIFY(forms->mainScreen.View().classVisible[ClassIndex(OtherRelative)]);
    // Hiding a class affects the drawing alone; an identical snapshot shows that the pairs were
    // neither scored nor sorted again.
    QVERIFY(OrderOf(forms->mainScreen) == order);
  }

  void optionsMethodAndFamily() {
    ScriptedDialogs dialogs;
    GenotypesBox(*forms)->setEditText(QStringLiteral("0"));
    Load(dialogs, UiTestFile("three_families.ped"));

    // Mahalanobis and OK: scored again.
    const ScoredOrder classic = OrderOf(forms->mainScreen);
    dialogs.formScripts << [](QDialog* dialog) {
      dialog->findChild<QRadioButton*>(QStringLiteral("MahalanobisButton"))->click();
      ClickOk(dialog);
    };
    forms->mainScreen.OptionsButtonClick();
    QVERIFY(forms->mainScreen.Method() == ScoreMethod::Mahalanobis);
    const ScoredOrder mahalanobis = OrderOf(forms->mainScreen);
    // The two methods must give different results here, or the later comparisons could not tell
    // which one was in use.
    QVERIFY(mahalanobis != classic);

    // OK with nothing changed: the scores stay, family unchanged.
    dialogs.formScripts << [](QDialog* dialog) { ClickOk(dialog); };
    forms->mainScreen.OptionsButtonClick();
    QVERIFY(OrderOf(forms->mainScreen) == mahalanobis);
    QCOMPARE(forms->mainScreen.View().selectedFamily.Length(), 0);

    // Classic and Cancel: the method stays, the dialog keeps showing Classic.
    dialogs.formScripts << [](QDialog* dialog) {
      dialog->findChild<QRadioButton*>(QStringLiteral("ClassicButton"))->click();
      dialog->findChild<QCheckBox*>(QStringLiteral("CheckBox"))->click();
      // Index 2 is family "10". Cancel must keep this from the window, while the dialog itself
      // holds on to it for the next opening.
      dialog->findChild<QComboBox*>(QStringLiteral("ComboBox"))->setCurrentIndex(2);
      ClickCancel(dialog);
    };
    forms->mainScreen.OptionsButtonClick();
    QVERIFY(forms->mainScreen.Method() == ScoreMethod::Mahalanobis);
    QCOMPARE(forms->mainScreen.View().selectedFamily.Length(), 0);
    QVERIFY(OrderOf(forms->mainScreen) == mahalanobis);

    // OK next time applies what the dialog kept: family 10 and Classic.
    bool classicShown = false;
    dialogs.formScripts << [&classicShown](QDialog* dialog) {
      // Read before OK is pressed, because it shows what the cancelled dialog had kept.
      classicShown = dialog->findChild<QRadioButton*>(QStringLiteral("ClassicButton"))->isChecked();
      ClickOk(dialog);
    };
    forms->mainScreen.OptionsButtonClick();
    QVERIFY(classicShown);
    QVERIFY(forms->mainScreen.Method() == ScoreMethod::Classic);
    QCOMPARE(QString::fromUtf8(forms->mainScreen.View().selectedFamily.Text()), QStringLiteral("10"));
    // Going back to the first method must reproduce the first scores exactly, with nothing left
    // over from the other one.
    QVERIFY(OrderOf(forms->mainScreen) == classic);

    // Unchecking "Select Family" returns to all families, the scores unchanged.
    dialogs.formScripts << [](QDialog* dialog) {
      // The box was left ticked by the earlier steps, so one click clears it.
      dialog->findChild<QCheckBox*>(QStringLiteral("CheckBox"))->click();
      ClickOk(dialog);
    };
    forms->mainScreen.OptionsButtonClick();
    QCOMPARE(forms->mainScreen.View().selectedFamily.Length(), 0);
    QVERIFY(OrderOf(forms->mainScreen) == classic);
  }

  void aboutBoxIsShownModally() {
    ScriptedDialogs dialogs;
    forms->mainScreen.AboutButtonClick();
    QCOMPARE(dialogs.calls, QStringList({"form:AboutBox"}));
  }

  void paintRecordsMappingOfPaintBox_data() {
    QTest::addColumn<bool>("loaded");
    QTest::newRow("before a load") << false;
    QTest::newRow("after a load") << true;
  }

  void paintRecordsMappingOfPaintBox() {
    QFETCH(bool, loaded);
    ScriptedDialogs dialogs;
    GenotypesBox(*forms)->setEditText(QStringLiteral("0"));
    if (loaded) Load(dialogs, UiTestFile("three_families.ped"));
    forms->mainScreen.resize(700, 500);
    forms->mainScreen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&forms->mainScreen));
    auto* paintBox = forms->mainScreen.findChild<QWidget*>(QStringLiteral("PaintBox"));
    // grab paints the widget at once into a pixmap, so the mapping is up to date without waiting
    // for a paint event.
    paintBox->grab();

    // Drawn into (0, height) - (width, 0): the frame's right edge lies on the
    // 95 % margin and its top below the title band.
    const ChartMapping& mapping = forms->mainScreen.Mapping();
    int w = paintBox->width(), h = paintBox->height();
    // The margin is computed in whole pixels: a width of 650 gives 650 * 95 / 100 = 617, not
    // 617.5. The expected value has to be cut the same way.
    QCOMPARE(mapping.plotOriginX + mapping.plotSpanX, double(w * 95 / 100));
    // The plot runs upward from its origin while pixel rows count downward, so the vertical span
    // is negative. For a height of 400 the top lies at 400 - 320 = 80.
    QCOMPARE(mapping.plotOriginY + mapping.plotSpanY, double(h - h * 80 / 100));
    // The origin lies inside the 5 % margin on both axes, with a strict comparison, so some room
    // is left between margin and frame.
    QVERIFY(mapping.plotOriginX > w * 5 / 100);
    QVERIFY(mapping.plotOriginY < h - h * 5 / 100);
    if (loaded) {
      // The axis starts at the lowest mean rounded down to a half: 1.3 gives floor(2.6) / 2 = 1.0.
      QCOMPARE(mapping.meanAxisMin, std::floor(2 * forms->mainScreen.Store().meanMin) / 2);
      QVERIFY(mapping.meanAxisSpan > 0);
      QVERIFY(mapping.sdAxisSpan > 0);
      QVERIFY(mapping.pointHalfSize >= 2);
    } else {
      // Without pairs the frame is still laid out, but there are no axis values and no points to
      // size.
      QCOMPARE(mapping.meanAxisSpan, 0.0);
      QCOMPARE(mapping.pointHalfSize, 0.0);
    }
  }

  void printingWritesOnePageAndKeepsScreenMapping() {
    ScriptedDialogs dialogs;
    GenotypesBox(*forms)->setEditText(QStringLiteral("0"));
    Load(dialogs, UiTestFile("three_families.ped"));
    forms->mainScreen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&forms->mainScreen));
    forms->mainScreen.findChild<QWidget*>(QStringLiteral("PaintBox"))->grab();
    // A copy, since the window's own mapping is what printing might overwrite.
    const ChartMapping before = forms->mainScreen.Mapping();

    QTemporaryDir dir;
    QString pdf = dir.filePath(QStringLiteral("chart.pdf"));
    dialogs.calls.clear();
    // This stands in for the user's choices in the print dialog: it turns the printer to a PDF
    // file and returns true for OK.
    dialogs.printAnswers << [pdf](QPrinter* printer) {
      printer->setOutputFormat(QPrinter::PdfFormat);
      printer->setOutputFileName(pdf);
      return true;
    };
    forms->mainScreen.PrintButtonClick();
    QCOMPARE(dialogs.calls, QStringList({"print"}));
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    QVERIFY(bytes.startsWith("%PDF"));
    // Counts page objects. The lookahead leaves out "/Type /Pages", the node that lists the pages,
    // which would otherwise add one.
    QRegularExpression page(QStringLiteral("/Type\\s*/Page(?!s)"));
    QCOMPARE(QString::fromLatin1(bytes).count(page), 1);

    const ChartMapping& after = forms->mainScreen.Mapping();
    // A printer page has other dimensions than the paint box. Had the printed layout been stored,
    // these values would have changed.
    QCOMPARE(after.plotOriginX, before.plotOriginX);
    QCOMPARE(after.plotOriginY, before.plotOriginY);
    QCOMPARE(after.plotSpanX, before.plotSpanX);
    QCOMPARE(after.plotSpanY, before.plotSpanY);
    QCOMPARE(after.meanAxisSpan, before.meanAxisSpan);
    QCOMPARE(after.pointHalfSize, before.pointHalfSize);

    // A cancelled print dialog prints nothing.
    QVERIFY(QFile::remove(pdf));
    dialogs.calls.clear();
    // No print answer is queued this time, which counts as cancelling the dialog.
    forms->mainScreen.PrintButtonClick();
    QCOMPARE(dialogs.calls, QStringList({"print"}));
    QVERIFY(!QFile::exists(pdf));
  }

  void quitAfterALoadClosesEveryWindow() {
    ScriptedDialogs dialogs;
    forms->mainScreen.show();
    Load(dialogs, UiTestFile("three_families.ped"));
    forms->mainScreen.findChild<QPushButton*>(QStringLiteral("QuitButton"))->click();
    QVERIFY(!forms->mainScreen.isVisible());
    // The application closes every window when it quits; none may refuse.
    for (QWidget* window : QApplication::topLevelWidgets()) QVERIFY(window->close());
  }

  void fatalErrorBoxShowsMessageWithOk() {
    ScriptedDialogs dialogs;
    // Puts up the cursor of a load in progress, so the check at the end proves that the error box
    // removed it.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ShowFatalErrorBox("Pedigree file line 3 is broken");
    QCOMPARE(dialogs.calls, QStringList({"error:Pedigree file line 3 is broken:Ok"}));
    QVERIFY(QApplication::overrideCursor() == nullptr);
  }
};

namespace {

// Dialogs of the child process: each call is written to standard output
// as it happens.
class EchoingDialogs : public ScriptedDialogs {
 public:
  // The base class adds the call to the log first; the echo then repeats that last entry, so both
  // have the same wording.
  void ErrorBox(QWidget* parent, const QString& text, QMessageBox::StandardButton button) override {
    ScriptedDialogs::ErrorBox(parent, text, button);
    Echo(calls.last());
  }
  int ExecForm(QDialog* form) override {
    // Echoed before the form is played, so its line is out ahead of anything that happens while
    // the form runs.
    Echo(QStringLiteral("form:%1").arg(form->objectName()));
    return ScriptedDialogs::ExecForm(form);
  }

 private:
  static void Echo(const QString& call) {
    std::fprintf(stdout, "%s\n", call.toUtf8().constData());
    // Flushed line by line, so the output does not depend on how the process ends.
    std::fflush(stdout);
  }
};

// The child process: loads the file named in the environment variable (a
// line with the input, a line with the pedigree file), pressing OK, with
// the program's fatal error box installed.
int LoadInChild(int argc, char** argv) {
  QApplication application(argc, argv);
  const QStringList lines = qEnvironmentVariable(ChildLoadVariable).split(QLatin1Char('\n'));
  PelmarkForms forms;
  EchoingDialogs dialogs;
  dialogs.openAnswers << lines.value(0);
  // value gives an empty string when the line is absent, so the variable may hold the input alone.
  const QString pedigree = lines.value(1);
  dialogs.formScripts << [pedigree](QDialog* dialog) {
    if (!pedigree.isEmpty()) {
      dialog->findChild<QLineEdit*>(QStringLiteral("PedigreeEdit"))->setText(pedigree);
    }
    ClickOk(dialog);
  };
  // With broken input the process ends in here with status 1, and the two lines below are not
  // reached.
  forms.mainScreen.LoadButtonClick();
  std::fprintf(stdout, "load finished\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Checked before anything else, so a child neither runs the tests nor starts another child. This
  // choice is also why main is written out here instead of using QTEST_MAIN.
  if (qEnvironmentVariableIsSet(ChildLoadVariable)) return LoadInChild(argc, argv);
  QApplication application(argc, argv);
  TestMainForm test;
  return QTest::qExec(&test, argc, argv);
}
#include "tst_mainform.moc"
