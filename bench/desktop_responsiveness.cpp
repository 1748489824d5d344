// desktop-responsiveness: how long the desktop program keeps the user
// waiting on a large all-pairs load. Builds the program's own forms on a
// real (or virtual) display, answers the open and Load dialogs itself
// (the file named on the command line, all pairs), and times with a wall
// clock: the load, a change of "Min. Genotypes", a change of the score
// method, the kinship axes, the IBS axes, showing one more class, the
// kinship axes again (points known), and one repaint of the chart; each includes the repaint that
// shows its result. For each it also gives the longest freeze: the longest
// time the window's event loop handled no event (a 10 ms timer's longest
// gap), which is what the user sees as a window that hangs.
//
//   desktop-responsiveness PEDIGREE
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <algorithm>
#include <cstdio>

#include "ui/DialogSeam.h"
#include "ui/ProgramForms.h"

using namespace pelmark;

namespace {

// Answers the open-file dialog with the file, chooses all pairs in the
// Load dialog (or the method given) and presses OK on every form.
class TimedDialogs : public DialogSeam {
 public:
  explicit TimedDialogs(const QString& path) : path(path) {}

  QString OpenFileName(QWidget*, const QStringList&, const QString&) override { return path; }
  QString SaveFileName(QWidget*, const QString&, const QStringList&, const QString&) override {
    return QString();
  }
  bool ChooseColor(QWidget*, QColor*) override { return false; }
  bool SetUpPrinter(QWidget*, QPrinter*) override { return false; }
  void ErrorBox(QWidget*, const QString& text, QMessageBox::StandardButton) override {
    std::fprintf(stderr, "desktop-responsiveness: %s\n", text.toLocal8Bit().constData());
  }
  int ExecForm(QDialog* form) override {
    form->show();
    for (const char* name : {"AllPairs", buttonToClick}) {
      if (auto* button = form->findChild<QRadioButton*>(QString::fromLatin1(name))) {
        button->click();
      }
    }
    if (auto* ok = form->findChild<QPushButton*>(QStringLiteral("OkButton"))) ok->click();
    if (form->isVisible()) form->reject();
    return form->result();
  }

  const char* buttonToClick = "";

 private:
  QString path;
};

// Wall seconds of a step, and the longest time the event loop stalled.
struct StepTimes {
  double seconds = 0;
  double longestFreeze = 0;
};

// Runs step, then repaints the main window at once and lets the event
// loop run until the chart shows the step's result (a large chart is
// redrawn in the background); a 10 ms timer on the event loop meanwhile
// measures the longest stall.
template <typename Step>
StepTimes Timed(TMainScreen& mainScreen, Step step) {
  QElapsedTimer clock;
  clock.start();
  qint64 lastTick = 0;
  qint64 longest = 0;
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    const qint64 now = clock.nsecsElapsed();
    longest = std::max(longest, now - lastTick);
    lastTick = now;
  });
  ticker.start(10);
  step();
  mainScreen.repaint();
  while (mainScreen.RedrawPending()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  const qint64 end = clock.nsecsElapsed();
  longest = std::max(longest, end - lastTick);
  return {end / 1e9, longest / 1e9};
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: desktop-responsiveness PEDIGREE\n");
    return 2;
  }
  TimedDialogs dialogs(QString::fromLocal8Bit(argv[1]));
  DialogSeam::Install(&dialogs);
  ProgramForms forms;
  TMainScreen& mainScreen = forms.mainScreen;
  mainScreen.resize(1000, 700);
  mainScreen.show();
  QApplication::processEvents();

  const StepTimes load = Timed(mainScreen, [&] { mainScreen.LoadButtonClick(); });
  auto* genotypes = mainScreen.findChild<QComboBox*>(QStringLiteral("GenotypesBox"));
  // The box's own signal rescores, as a keystroke does.
  const StepTimes minimum =
      Timed(mainScreen, [&] { genotypes->setEditText(QStringLiteral("100")); });
  dialogs.buttonToClick = "MahalanobisButton";
  const StepTimes method = Timed(mainScreen, [&] { mainScreen.OptionsButtonClick(); });
  dialogs.buttonToClick = "KinshipAxesButton";
  const StepTimes kinship = Timed(mainScreen, [&] { mainScreen.OptionsButtonClick(); });
  // Back to the IBS axes, then the kinship axes again: the points are
  // there, only the drawing is left.
  dialogs.buttonToClick = "IbsAxesButton";
  const StepTimes ibs = Timed(mainScreen, [&] { mainScreen.OptionsButtonClick(); });
  // Showing a class redraws the chart on the window's thread.
  auto* otherRelatives = mainScreen.findChild<QCheckBox*>(QStringLiteral("CheckBox5"));
  const StepTimes classShown = Timed(mainScreen, [&] { otherRelatives->click(); });
  dialogs.buttonToClick = "KinshipAxesButton";
  const StepTimes kinshipAgain = Timed(mainScreen, [&] { mainScreen.OptionsButtonClick(); });
  const StepTimes repaint = Timed(mainScreen, [] {});
  std::printf("pairs %d\n", mainScreen.Store().Count());
  std::printf("load %.3f s, longest freeze %.3f s\n", load.seconds, load.longestFreeze);
  std::printf("min. genotypes %.3f s (now %d), longest freeze %.3f s\n", minimum.seconds,
              mainScreen.View().minGenotypes, minimum.longestFreeze);
  std::printf("method %.3f s, longest freeze %.3f s\n", method.seconds, method.longestFreeze);
  std::printf("kinship axes %.3f s, longest freeze %.3f s\n", kinship.seconds,
              kinship.longestFreeze);
  std::printf("ibs axes %.3f s, longest freeze %.3f s\n", ibs.seconds, ibs.longestFreeze);
  std::printf("class shown %.3f s, longest freeze %.3f s\n", classShown.seconds,
              classShown.longestFreeze);
  std::printf("kinship axes again %.3f s, longest freeze %.3f s\n", kinshipAgain.seconds,
              kinshipAgain.longestFreeze);
  std::printf("repaint %.3f s\n", repaint.seconds);
  DialogSeam::Install(nullptr);
  return mainScreen.Store().Count() > 0 ? 0 : 1;
}
