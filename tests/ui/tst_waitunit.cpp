// The progress window as the analysis's progress sink.
#include <QKeyEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include "ui/Waitunit.h"

using namespace pelmark;

// Drives the wait window as the analysis would, through its ProgressSink interface, and as a user
// would, through key presses and the cancel button. Each test builds its own form, so no state
// passes between them.
class TestWaitUnit : public QObject {
  Q_OBJECT

 private slots:
  void showsProgressAndCannotBeClosedByTheUser() {
    TWaitForm form;
    QCOMPARE(form.windowTitle(), QStringLiteral("Please Wait..."));
    QVERIFY(!(form.windowFlags() & Qt::WindowCloseButtonHint));
    ProgressSink& sink = form;
    sink.Show();
    QVERIFY(form.isVisible());
    sink.SetMaximum(40);
    sink.SetPosition(10);
    QCOMPARE(form.BarMaximum(), 40);
    QCOMPARE(form.BarPosition(), 10);
    // Positions arrive faster than the window redraws; each is kept.
    for (int i = 11; i <= 40; i++) sink.SetPosition(i);
    QCOMPARE(form.BarPosition(), 40);

    // Escape dismisses a plain QDialog, so this shows the window ignores the key and goes only
    // when the sink hides it.
    QTest::keyClick(&form, Qt::Key_Escape);
    QVERIFY(form.isVisible());
    sink.Hide();
    QVERIFY(!form.isVisible());
  }

  // Cancel asks once and is ready again at the next showing.
  void cancelAsksTheLoadToStop() {
    TWaitForm form;
    QSignalSpy asked(&form, &TWaitForm::cancelRequested);
    form.Show();
    auto* cancel = form.findChild<QPushButton*>(QStringLiteral("CancelButton"));
    // A child widget counts as visible only while its window is shown, so this check has to follow
    // Show.
    QVERIFY(cancel != nullptr && cancel->isVisible() && cancel->isEnabled());
    QVERIFY(!form.CancelClicked());
    cancel->click();
    QCOMPARE(asked.size(), 1);
    QVERIFY(form.CancelClicked());
    QVERIFY(!cancel->isEnabled());
    form.Hide();
    form.Show();
    // The second showing must start with the flag cleared and the button enabled, or an earlier
    // cancel would carry over.
    QVERIFY(!form.CancelClicked());
    QVERIFY(cancel->isEnabled());
    form.Hide();
  }
};

QTEST_MAIN(TestWaitUnit)
#include "tst_waitunit.moc"
