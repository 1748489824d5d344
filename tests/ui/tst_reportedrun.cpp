// The desktop program's end after a failure: whatever escapes the forms
// (a slot that throws while the message loop runs, memory running out)
// shows the error box, and the program's status is 1, never 0.
#include <QApplication>
#include <QTimer>
#include <QtTest>
#include <new>
#include <stdexcept>

#include "tests/ui/ScriptedDialogs.h"
#include "ui/ReportedRun.h"

class TestReportedRun : public QObject {
  Q_OBJECT

 private slots:
  void failureInASlotShowsTheBoxAndEndsWithStatusOne() {
    const struct {
      const char* name;
      std::function<void()> fail;
      QString box;
    } cases[] = {
        {"runtime error", [] { throw std::runtime_error("The slot failed"); },
         QStringLiteral("error:The slot failed:Ok")},
        {"out of memory", [] { throw std::bad_alloc(); },
         QStringLiteral("error:Out of memory: the pedigree file needs more memory than this "
                        "computer can give:Ok")},
        {"anything else", [] { throw 7; }, QStringLiteral("error:Unexpected failure:Ok")},
    };
    for (const auto& c : cases) {
      ScriptedDialogs dialogs;
      const int status = RunReportingFailures([&c] {
        QTimer::singleShot(0, c.fail);
        return QApplication::exec();
      });
      QCOMPARE(status, 1);
      QCOMPARE(dialogs.calls, QStringList{c.box});
    }
  }

  void cleanRunKeepsItsStatusAndShowsNothing() {
    ScriptedDialogs dialogs;
    QCOMPARE(RunReportingFailures([] {
               QTimer::singleShot(0, [] { QApplication::exit(0); });
               return QApplication::exec();
             }),
             0);
    QVERIFY(dialogs.calls.isEmpty());
  }
};

QTEST_MAIN(TestReportedRun)
#include "tst_reportedrun.moc"
