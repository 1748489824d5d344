// "Save chart..." of the main window, through the dialog seam: the chart
// goes to the named file with axis titles and a legend; a name of another
// kind or a folder that cannot be written gives an error box.
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

#include "PelmarkForms.h"
#include "ScriptedDialogs.h"

using namespace pelmark;

class TestSaveChart : public QObject {
  Q_OBJECT

 private:
  void Load(ScriptedDialogs& dialogs) {
    dialogs.openAnswers << UiTestFile("three_families.ped");
    dialogs.formScripts << [](QDialog* dialog) { ClickOk(dialog); };
    forms->mainScreen.LoadButtonClick();
    // The file's pairs have few markers: show them all.
    forms->mainScreen.findChild<QComboBox*>(QStringLiteral("GenotypesBox"))
        ->setCurrentText(QStringLiteral("0"));
  }
  void Save(ScriptedDialogs& dialogs, const QString& path) {
    dialogs.saveAnswers << path;
    forms->mainScreen.findChild<QAction*>(QStringLiteral("SaveChartAction"))->trigger();
  }
  static QByteArray Read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  PelmarkForms* forms = nullptr;

 private slots:
  void init() { forms = new PelmarkForms; }
  void cleanup() {
    delete forms;
    forms = nullptr;
  }

  void savesTheTitledChartWithALegend() {
    ScriptedDialogs dialogs;
    Load(dialogs);
    QTemporaryDir folder;
    const QString svg = folder.filePath(QStringLiteral("chart.svg"));
    Save(dialogs, svg);
    QCOMPARE(dialogs.lastSaveCaption, QStringLiteral("Save Chart"));
    QCOMPARE(dialogs.lastSaveSuffix, QStringLiteral("png"));
    const QByteArray text = Read(svg);
    QVERIFY(text.contains("<svg"));
    QVERIFY(text.contains(">IBS mean<"));
    QVERIFY(text.contains(">IBS standard deviation<"));
    QVERIFY(text.contains(">Sib-pairs<"));
    QVERIFY(!text.contains(">Other Relatives<"));  // hidden by default

    const QString png = folder.filePath(QStringLiteral("chart.png"));
    Save(dialogs, png);
    QVERIFY(Read(png).startsWith("\x89PNG"));
    QVERIFY(!dialogs.calls.join(QLatin1Char(' ')).contains(QStringLiteral("error")));
  }

  void refusesOtherNamesAndUnwritableFolders() {
    ScriptedDialogs dialogs;
    Load(dialogs);
    QTemporaryDir folder;
    const QString text = folder.filePath(QStringLiteral("chart.txt"));
    Save(dialogs, text);
    QCOMPARE(dialogs.calls.last(),
             QStringLiteral("error:A chart is saved as .png, .svg or .pdf:Cancel"));
    QVERIFY(!QFile::exists(text));
    Save(dialogs, folder.filePath(QStringLiteral("missing/chart.png")));
    QCOMPARE(dialogs.calls.last(), QStringLiteral("error:Error opening output file!:Cancel"));
    const int asked = dialogs.calls.size();
    Save(dialogs, QString());  // cancelled: nothing more
    QCOMPARE(dialogs.calls.size(), asked + 1);
  }
};

QTEST_MAIN(TestSaveChart)
#include "tst_savechart.moc"
