// desktop-responsiveness: how long the desktop program keeps the user
// waiting on a large all-pairs load. Builds the program's own forms on a
// real (or virtual) display, answers the open and Load dialogs itself
// (the file named on the command line, all pairs), and times with a wall
// clock: the load, a change of "Min. Genotypes", a change of the score
// method, and one repaint of the chart; each includes the repaint that
// shows its result.
//
//   desktop-responsiveness PEDIGREE
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QPushButton>
#include <QRadioButton>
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

// Runs step, then repaints the main window at once; returns the seconds.
template <typename Step>
double Seconds(TMainScreen& mainScreen, Step step) {
  QElapsedTimer timer;
  timer.start();
  step();
  mainScreen.repaint();
  return timer.nsecsElapsed() / 1e9;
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

  const double load = Seconds(mainScreen, [&] { mainScreen.LoadButtonClick(); });
  auto* genotypes = mainScreen.findChild<QComboBox*>(QStringLiteral("GenotypesBox"));
  // The box's own signal rescores, as a keystroke does.
  const double minimum =
      Seconds(mainScreen, [&] { genotypes->setEditText(QStringLiteral("100")); });
  dialogs.buttonToClick = "MahalanobisButton";
  const double method = Seconds(mainScreen, [&] { mainScreen.OptionsButtonClick(); });
  const double repaint = Seconds(mainScreen, [] {});
  std::printf("pairs %d\nload %.3f s\nmin. genotypes %.3f s (now %d)\nmethod %.3f s\n"
              "repaint %.3f s\n",
              mainScreen.Store().Count(), load, minimum, mainScreen.View().minGenotypes, method,
              repaint);
  DialogSeam::Install(nullptr);
  return mainScreen.Store().Count() > 0 ? 0 : 1;
}
