// Loading on a worker thread: the progress window follows the load and the
// windows repaint meanwhile; Cancel in the progress window leaves the
// previous load (pairs, chart, details window, recent files) exactly as it
// was, and the next load works as before. The pairs are those the analysis
// gives on the calling thread; a FIFO is read once while the window keeps
// handling events; closing the main window during a load ends it cleanly.
// Rescoring and the kinship points run the same way: the chart keeps its
// last picture meanwhile, and Cancel keeps the scores and puts the choice
// back.
#include <QCheckBox>
#include <QComboBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QtTest>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "PelmarkForms.h"
#include "ScriptedDialogs.h"
#include "analysis/PairAnalysis.h"
#include "analysis/PairEvidence.h"
#include "analysis/PairScoring.h"
#include "analysis/PedigreeProbe.h"
#include "ui/Detailunit.h"

using namespace pelmark;

namespace {

QString ExampleFile(const char* name) {
  return QDir(QStringLiteral(PELMARK_TEST_DATA "/../../examples")).filePath(QLatin1String(name));
}

// Runs act whenever watched is shown or painted.
class Watch : public QObject {
 public:
  Watch(QObject* watched, QEvent::Type type, std::function<void()> act)
      : type(type), act(std::move(act)) {
    watched->installEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == type) act();
    return false;
  }

 private:
  QEvent::Type type;
  std::function<void()> act;
};

QStringList Rows(const TDetailForm* form) {
  const auto* list = form->findChild<QTreeWidget*>(QStringLiteral("ListView"));
  QStringList rows;
  for (int i = 0; i < list->topLevelItemCount(); i++) {
    QStringList row;
    for (int c = 1; c <= 6; c++) row << list->topLevelItem(i)->text(c);
    rows << row.join(QLatin1Char(' '));
  }
  return rows;
}

// All pairs of the Linkage file at path, analysed directly (not scored).
void AnalyseAllPairs(const QString& path, PairStore& into) {
  int dataColumns = 0;
  QVERIFY(ProbePedigreeFile(QFile::encodeName(path).constData(), &dataColumns));
  AnalysisOptions options;
  options.markers = LoadedMarkerCount(dataColumns, 0, 0);
  options.allPairs = true;
  QVERIFY(!AnalysePedigreeFile(QFile::encodeName(path).constData(), options, into));
}

bool SameRecords(const std::vector<PairRecord>& a, const std::vector<PairRecord>& b) {
  return a.size() == b.size() &&
         std::memcmp(a.data(), b.data(), a.size() * sizeof(PairRecord)) == 0;
}

// Writes text into the FIFO at path on its own thread once Start is
// called. Should the load wait for a writer that never comes (it opens
// the FIFO a second time, or before Start), a watchdog opens the FIFO
// after a few seconds and again until the test is done, so that the load
// sees an empty input and the test fails instead of hanging.
class FifoWriter {
 public:
  FifoWriter(QString path, QByteArray text) : path(std::move(path)), text(std::move(text)) {
    const std::string name = QFile::encodeName(this->path).toStdString();
    watchdog = std::thread([this, name] {
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (!done && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      while (!done) {
        const int fd = ::open(name.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    });
  }
  ~FifoWriter() {
    done = true;
    if (writer.joinable()) writer.join();
    if (watchdog.joinable()) watchdog.join();
  }

  void Start() {
    if (writer.joinable()) return;
    const std::string name = QFile::encodeName(path).toStdString();
    writer = std::thread([this, name] {
      // Waits for a reader without blocking, so that the test never hangs.
      int fd = -1;
      while (!done && (fd = ::open(name.c_str(), O_WRONLY | O_NONBLOCK)) < 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      if (fd < 0) return;
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
      for (qsizetype at = 0; at < text.size();) {
        const ssize_t wrote = ::write(fd, text.constData() + at, size_t(text.size() - at));
        if (wrote <= 0) break;
        at += wrote;
      }
      ::close(fd);
    });
  }

  std::atomic<bool> done{false};

 private:
  QString path;
  QByteArray text;
  std::thread writer;
  std::thread watchdog;
};

}  // namespace

class TestBackgroundLoad : public QObject {
  Q_OBJECT

 private:
  PelmarkForms* forms = nullptr;
  ScriptedDialogs* dialogs = nullptr;
  QWidget* paintBox = nullptr;

  TMainScreen& Main() { return forms->mainScreen; }

  // Loads path through the open and load dialogs, all pairs or those
  // within families.
  void Load(const QString& path, bool allPairs = false) {
    dialogs->openAnswers << path;
    dialogs->formScripts << [allPairs](QDialog* form) {
      if (allPairs) form->findChild<QRadioButton*>(QStringLiteral("AllPairs"))->setChecked(true);
      ClickOk(form);
    };
    Main().LoadButtonClick();
  }

  // The chart as the window draws it anew: a class hidden and shown again.
  QImage RedrawnChart() {
    auto* box = Main().findChild<QCheckBox*>(QStringLiteral("CheckBox1"));
    box->click();
    box->click();
    return paintBox->grab().toImage();
  }

 private slots:
  void init() {
    forms = new PelmarkForms;
    dialogs = new ScriptedDialogs;
    Main().resize(700, 500);
    Main().show();
    QVERIFY(QTest::qWaitForWindowExposed(&Main()));
    paintBox = Main().findChild<QWidget*>(QStringLiteral("PaintBox"));
    Main().findChild<QComboBox*>(QStringLiteral("GenotypesBox"))->setEditText(QStringLiteral("0"));
  }

  void cleanup() {
    delete dialogs;
    delete forms;
  }

  void progressShowsAndTheWindowRepaintsDuringTheLoad() {
    int paintsDuringLoad = 0;
    bool modal = false;
    Watch shown(&forms->waitForm, QEvent::Show, [&] {
      modal = forms->waitForm.isModal() || forms->waitForm.windowModality() != Qt::NonModal;
      paintBox->update();
    });
    Watch painted(paintBox, QEvent::Paint, [&] { paintsDuringLoad += forms->waitForm.isVisible(); });
    Load(ExampleFile("example.ped"), true);
    QVERIFY(Main().Store().Count() > 1000);
    QVERIFY(modal);
    QVERIFY(paintsDuringLoad > 0);
    const QImage loaded = paintBox->grab().toImage();
    QCOMPARE(RedrawnChart(), loaded);
    QVERIFY(!forms->waitForm.isVisible());
    QVERIFY(forms->waitForm.BarMaximum() > 0);
    QCOMPARE(forms->waitForm.BarPosition(), forms->waitForm.BarMaximum());
  }

  void cancelLeavesThePreviousLoadAsItWas() {
    Load(UiTestFile("three_families.ped"));
    const PairStore& store = Main().Store();
    QCOMPARE(store.Count(), 18);
    const Pedigree* pedigree = store.pedigree.get();
    const std::vector<PairRecord> records = store.records;
    const QImage chart = paintBox->grab().toImage();
    const ChartMapping& m = Main().Mapping();
    Main().PaintBoxMouseDown(Qt::LeftButton, int(m.plotOriginX), int(m.plotOriginY));
    Main().PaintBoxMouseUp(Qt::LeftButton, int(m.plotOriginX + m.plotSpanX),
                           int(m.plotOriginY + m.plotSpanY) + 1);
    QCOMPARE(Main().findChildren<TDetailForm*>().size(), 1);
    TDetailForm* details = Main().findChildren<TDetailForm*>().first();
    const QStringList rows = Rows(details);
    QVERIFY(!rows.isEmpty());
    const QStringList recent = Main().RecentFiles();

    // Cancel as soon as the progress window shows.
    auto* cancel = forms->waitForm.findChild<QPushButton*>(QStringLiteral("CancelButton"));
    QVERIFY(cancel != nullptr);
    Watch shown(&forms->waitForm, QEvent::Show, [cancel] { cancel->click(); });
    dialogs->calls.clear();
    Load(ExampleFile("example.ped"));
    QCOMPARE(dialogs->calls, QStringList({"open", "form:LoadOptionsForm"}));
    QVERIFY(forms->waitForm.CancelClicked());
    QVERIFY(!forms->waitForm.isVisible());
    QCOMPARE(store.pedigree.get(), pedigree);
    QCOMPARE(store.records.size(), records.size());
    QVERIFY(std::memcmp(store.records.data(), records.data(),
                        records.size() * sizeof(PairRecord)) == 0);
    QCOMPARE(paintBox->grab().toImage(), chart);
    QCOMPARE(Main().findChildren<TDetailForm*>().size(), 1);
    QVERIFY(details->isVisible());
    QCOMPARE(Rows(details), rows);
    QCOMPARE(Main().RecentFiles(), recent);
    QVERIFY(QApplication::overrideCursor() == nullptr);
  }

  // The chart's pairs are the pairs the analysis and scoring give when run
  // directly, record for record, with the same axis ranges.
  void theLoadGivesThePairsOfTheAnalysis() {
    const QString path = ExampleFile("example.ped");
    Load(path, true);
    PairStore expected;
    AnalyseAllPairs(path, expected);
    ScorePairs(expected, ScoreMethod::Classic, 0);
    ComputeAxisRanges(expected);
    const PairStore& store = Main().Store();
    QVERIFY(store.Count() > 1000);
    QVERIFY(SameRecords(store.records, expected.records));
    QCOMPARE(store.pedigree->personCount, expected.pedigree->personCount);
    QCOMPARE(store.meanMin, expected.meanMin);
    QCOMPARE(store.meanMax, expected.meanMax);
    QCOMPARE(store.sdMin, expected.sdMin);
    QCOMPARE(store.sdMax, expected.sdMax);
  }

  // A FIFO is opened once: its text is read on the worker thread while the
  // user-interface thread goes on handling events (here the timer that
  // starts the writer, without which the read never ends), then probed and
  // analysed from memory.
  void aFifoIsReadOnceWhileEventsGoOn() {
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("pairs.ped"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QFile source(UiTestFile("three_families.ped"));
    QVERIFY(source.open(QIODevice::ReadOnly));
    FifoWriter writer(fifo, source.readAll());
    bool firedDuringLoad = false;
    bool timerSet = false;
    Watch shown(&forms->waitForm, QEvent::Show, [&] {
      if (timerSet) return;
      timerSet = true;
      QTimer::singleShot(0, [&] {
        firedDuringLoad = forms->waitForm.isVisible();
        writer.Start();
      });
    });
    dialogs->calls.clear();
    Load(fifo);
    writer.done = true;
    QVERIFY(firedDuringLoad);
    QCOMPARE(dialogs->calls, QStringList({"open", "form:LoadOptionsForm"}));
    QCOMPARE(Main().Store().Count(), 18);
    QCOMPARE(Main().RecentFiles().value(0), fifo);
  }

  // Closing the main window while a load runs stops the load: it ends as
  // cancelled, nothing is loaded, and the windows go away.
  void closingTheMainWindowStopsTheLoad() {
    Load(UiTestFile("three_families.ped"));
    const Pedigree* pedigree = Main().Store().pedigree.get();
    Watch shown(&forms->waitForm, QEvent::Show, [this] { Main().close(); });
    Load(ExampleFile("example.ped"));
    QVERIFY(!Main().isVisible());
    QVERIFY(!forms->waitForm.isVisible());
    QCOMPARE(Main().Store().pedigree.get(), pedigree);
    QCOMPARE(Main().Store().Count(), 18);
  }

  // A change of "Min. Genotypes" or of the method rescores on the worker
  // thread; the chart shows its last picture until the new one is drawn,
  // and the scores are those of scoring directly.
  void rescoringRunsBehindTheProgressWindow() {
    const QString path = ExampleFile("example.ped");
    Load(path, true);
    Main().SetProgressWindowDelay(std::chrono::milliseconds(0));
    const QImage before = paintBox->grab().toImage();
    int shows = 0;
    bool modal = false;
    QImage during;
    Watch shown(&forms->waitForm, QEvent::Show, [&] {
      shows++;
      modal = forms->waitForm.windowModality() == Qt::ApplicationModal;
      during = paintBox->grab().toImage();
    });
    Main().findChild<QComboBox*>(QStringLiteral("GenotypesBox"))->setEditText(QStringLiteral("250"));
    QCOMPARE(shows, 1);
    QVERIFY(modal);
    QCOMPARE(during, before);
    QVERIFY(!forms->waitForm.isVisible());
    // The chart drawn on the worker is the one the window draws.
    const QImage after = paintBox->grab().toImage();
    QVERIFY(after != before);
    QCOMPARE(RedrawnChart(), after);

    forms->optionsDialog.ChooseMethod(ScoreMethod::Mahalanobis);
    dialogs->formScripts << [](QDialog* form) { ClickOk(form); };
    Main().OptionsButtonClick();
    QCOMPARE(shows, 2);

    PairStore expected;
    AnalyseAllPairs(path, expected);
    ScorePairs(expected, ScoreMethod::Mahalanobis, 250);
    QVERIFY(SameRecords(Main().Store().records, expected.records));
  }

  // Cancel during a rescoring keeps the scores, the order, the chart and
  // the choice in effect: the box shows the minimum again, the Options
  // dialog the method.
  void aCancelledRescoringKeepsEverything() {
    Load(ExampleFile("example.ped"), true);
    Main().SetProgressWindowDelay(std::chrono::milliseconds(0));
    const std::vector<PairRecord> records = Main().Store().records;
    const QImage chart = paintBox->grab().toImage();
    auto* cancel = forms->waitForm.findChild<QPushButton*>(QStringLiteral("CancelButton"));
    Watch shown(&forms->waitForm, QEvent::Show, [cancel] { cancel->click(); });
    auto* box = Main().findChild<QComboBox*>(QStringLiteral("GenotypesBox"));
    box->setEditText(QStringLiteral("250"));
    QVERIFY(forms->waitForm.CancelClicked());
    QCOMPARE(box->currentText(), QStringLiteral("0"));
    QCOMPARE(Main().View().minGenotypes, 0);
    QVERIFY(SameRecords(Main().Store().records, records));
    QCOMPARE(paintBox->grab().toImage(), chart);

    forms->optionsDialog.ChooseMethod(ScoreMethod::Mahalanobis);
    dialogs->formScripts << [](QDialog* form) { ClickOk(form); };
    Main().OptionsButtonClick();
    QVERIFY(forms->optionsDialog.ChosenMethod() == ScoreMethod::Classic);
    QVERIFY(SameRecords(Main().Store().records, records));
    QCOMPARE(paintBox->grab().toImage(), chart);

    forms->optionsDialog.ChooseKinshipAxes(true);
    dialogs->formScripts << [](QDialog* form) { ClickOk(form); };
    Main().OptionsButtonClick();
    QVERIFY(!forms->optionsDialog.KinshipAxesChosen());
    QVERIFY(Main().View().kinshipPoints == nullptr);
    QCOMPARE(paintBox->grab().toImage(), chart);
  }

  // The kinship points are worked out behind the progress window too, and
  // are those of the store.
  void kinshipPointsAreWorkedOutBehindTheProgressWindow() {
    Load(ExampleFile("example.ped"), true);
    Main().SetProgressWindowDelay(std::chrono::milliseconds(0));
    int shows = 0;
    Watch shown(&forms->waitForm, QEvent::Show, [&] { shows++; });
    forms->optionsDialog.ChooseKinshipAxes(true);
    dialogs->formScripts << [](QDialog* form) { ClickOk(form); };
    Main().OptionsButtonClick();
    QCOMPARE(shows, 1);
    QVERIFY(Main().View().kinshipPoints != nullptr);
    const std::vector<KinshipPoint> expected = KinshipPoints(Main().Store(), 1);
    const std::vector<KinshipPoint>& points = *Main().View().kinshipPoints;
    QCOMPARE(points.size(), expected.size());
    QVERIFY(std::memcmp(points.data(), expected.data(), points.size() * sizeof(KinshipPoint)) == 0);
  }

  // A large load is redrawn on a thread of its own: the paint box shows
  // the last picture until the new one is there, which is the picture of
  // drawing on the window's thread. A rescoring started while such a
  // drawing runs waits for it and shows its own chart.
  void aLargeLoadIsRedrawnInTheBackground() {
    Load(ExampleFile("example.ped"), true);
    const QImage before = paintBox->grab().toImage();
    auto* unrelated = Main().findChild<QCheckBox*>(QStringLiteral("CheckBox4"));
    Main().SetBackgroundRedrawFrom(0);
    unrelated->click();
    QCOMPARE(paintBox->grab().toImage(), before);
    QImage redrawn;
    QTRY_VERIFY((redrawn = paintBox->grab().toImage()) != before);

    Main().SetBackgroundRedrawFrom(INT64_MAX);
    QCOMPARE(RedrawnChart(), redrawn);

    // Unrelated shown again, in the background, and at once a rescoring.
    Main().SetBackgroundRedrawFrom(0);
    unrelated->click();
    paintBox->grab();
    Main().findChild<QComboBox*>(QStringLiteral("GenotypesBox"))->setEditText(QStringLiteral("250"));
    const QImage rescored = paintBox->grab().toImage();
    QTest::qWait(50);
    QCOMPARE(paintBox->grab().toImage(), rescored);
    Main().SetBackgroundRedrawFrom(INT64_MAX);
    QCOMPARE(RedrawnChart(), rescored);
    QVERIFY(rescored != before);
  }

  // A rescoring shorter than the delay shows no progress window.
  void aShortRescoringShowsNoWindow() {
    Load(UiTestFile("three_families.ped"));
    int shows = 0;
    Watch shown(&forms->waitForm, QEvent::Show, [&] { shows++; });
    Main().findChild<QComboBox*>(QStringLiteral("GenotypesBox"))->setEditText(QStringLiteral("3"));
    QCOMPARE(shows, 0);
    QCOMPARE(Main().View().minGenotypes, 3);
  }

  void aLoadAfterACancelWorks() {
    auto* cancel = forms->waitForm.findChild<QPushButton*>(QStringLiteral("CancelButton"));
    {
      Watch shown(&forms->waitForm, QEvent::Show, [cancel] { cancel->click(); });
      Load(UiTestFile("three_families.ped"));
    }
    QCOMPARE(Main().Store().Count(), 0);
    Load(UiTestFile("three_families.ped"));
    QVERIFY(!forms->waitForm.CancelClicked());
    QCOMPARE(Main().Store().Count(), 18);
  }
};

QTEST_MAIN(TestBackgroundLoad)
#include "tst_backgroundload.moc"
