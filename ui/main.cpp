// Start-up of the desktop program: the application, its six long-lived
// forms in their fixed order, the fatal-error box and the progress window
// as the core's sinks, then the message loop until the main window closes.
#include <QApplication>
#include <exception>

#include "analysis/Progress.h"
#include "ui/Aboutbox.h"
#include "ui/Changetitle.h"
#include "ui/DialogSeam.h"
#include "ui/FatalErrorBox.h"
#include "ui/Loadunit.h"
#include "ui/Mainform.h"
#include "ui/Optionsunit.h"
#include "ui/ProgramIcon.h"
#include "ui/Waitunit.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Pelmark"));
  QApplication::setWindowIcon(ProgramIcon());
  InstallFatalErrorBox();
  try {
    TMainScreen mainScreen;
    TChangeTitleForm changeTitleForm(&mainScreen);
    TLoadOptionsForm loadOptionsForm(&mainScreen);
    TAboutBox aboutBox(&mainScreen);
    TWaitForm waitForm(&mainScreen);
    TOptionsDialog optionsDialog(&mainScreen);
    mainScreen.SetForms(&changeTitleForm, &loadOptionsForm, &aboutBox, &optionsDialog);
    SetProgressSink(&waitForm);

    mainScreen.show();
    int status = QApplication::exec();
    SetProgressSink(nullptr);
    return status;
  } catch (const std::exception& error) {
    // What escapes the forms is reported, and the program ends normally.
    DialogSeam::Current().ErrorBox(nullptr, QString::fromLocal8Bit(error.what()), QMessageBox::Ok);
    SetProgressSink(nullptr);
    return 0;
  }
}
