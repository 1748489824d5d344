// Start-up of the desktop program: the application, its six long-lived
// forms in their fixed order, the fatal-error box and the progress window
// as the core's sinks, then the message loop until the main window closes.
#include <QApplication>
#include <exception>

#include "ui/DialogSeam.h"
#include "ui/FatalErrorBox.h"
#include "ui/ProgramForms.h"
#include "ui/ProgramIcon.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Pelmark"));
  QApplication::setWindowIcon(ProgramIcon());
  InstallFatalErrorBox();
  try {
    ProgramForms forms;
    forms.mainScreen.show();
    return QApplication::exec();
  } catch (const std::exception& error) {
    // What escapes the forms is reported, and the program ends normally.
    DialogSeam::Current().ErrorBox(nullptr, QString::fromLocal8Bit(error.what()), QMessageBox::Ok);
    return 0;
  }
}
