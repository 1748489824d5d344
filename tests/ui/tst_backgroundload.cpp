// Loading on a worker thread: the progress window follows the load and the
// windows repaint meanwhile; Cancel in the progress window leaves the
// previous load (pairs, chart, details window, recent files) exactly as it
// was, and the next load works as before.
#include <QComboBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>
#include <cstring>
#include <functional>

#include "PelmarkForms.h"
#include "ScriptedDialogs.h"
#include "ui/Detailunit.h"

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

}  // namespace

class TestBackgroundLoad : public QObject {
  Q_OBJECT

 private:
  PelmarkForms* forms = nullptr;
  ScriptedDialogs* dialogs = nullptr;
  QWidget* paintBox = nullptr;

  TMainScreen& Main() { return forms->mainScreen; }

  void Load(const QString& path) {
    dialogs->openAnswers << path;
    dialogs->formScripts << ClickOk;
    Main().LoadButtonClick();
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
    Load(ExampleFile("example.ped"));
    QVERIFY(Main().Store().Count() > 1000);
    QVERIFY(modal);
    QVERIFY(paintsDuringLoad > 0);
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
