// pelmark-screenshot: saves a picture of the main window with a pedigree
// loaded, for the documentation. Not part of the desktop program: it builds
// the same forms, answers the open-file and Load dialogs itself (the file
// named on its command line, the Load dialog's defaults), loads through the
// Load button's own handler and writes the window as a PNG file.
//
//   pelmark-screenshot PEDIGREE OUTPUT.png
#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTimer>
#include <cstdio>

#include "ui/DialogSeam.h"
#include "ui/FatalErrorBox.h"
#include "ui/ProgramForms.h"

namespace {

// Answers the open-file dialog with one path and closes every form with
// its OK button; any other dialog counts as cancelled.
class AutomaticDialogs : public DialogSeam {
 public:
  explicit AutomaticDialogs(const QString& path) : path(path) {}

  QString OpenFileName(QWidget*, const QStringList&, const QString&) override { return path; }
  QString SaveFileName(QWidget*, const QString&, const QStringList&, const QString&) override {
    return QString();
  }
  bool ChooseColor(QWidget*, QColor*) override { return false; }
  bool SetUpPrinter(QWidget*, QPrinter*) override { return false; }
  void ErrorBox(QWidget*, const QString& text, QMessageBox::StandardButton) override {
    std::fprintf(stderr, "pelmark-screenshot: %s\n", text.toLocal8Bit().constData());
  }
  int ExecForm(QDialog* form) override {
    form->show();
    if (auto* ok = form->findChild<QPushButton*>(QStringLiteral("OkButton"))) ok->click();
    if (form->isVisible()) form->reject();
    return form->result();
  }

 private:
  QString path;
};

}  // namespace

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: pelmark-screenshot PEDIGREE OUTPUT.png\n");
    return 2;
  }
  QApplication::setApplicationName(QStringLiteral("Pelmark"));
  InstallFatalErrorBox();
  AutomaticDialogs dialogs(QString::fromLocal8Bit(argv[1]));
  DialogSeam::Install(&dialogs);

  ProgramForms forms;
  TMainScreen& mainScreen = forms.mainScreen;
  mainScreen.show();
  int status = 1;
  QTimer::singleShot(200, &mainScreen, [&] {
    mainScreen.LoadButtonClick();
    QTimer::singleShot(300, &mainScreen, [&] {
      if (mainScreen.grab().save(QString::fromLocal8Bit(argv[2]), "PNG")) status = 0;
      QApplication::quit();
    });
  });
  QApplication::exec();
  DialogSeam::Install(nullptr);
  if (status != 0) std::fprintf(stderr, "pelmark-screenshot: cannot write %s\n", argv[2]);
  return status;
}
