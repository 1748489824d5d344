// Start-up of the desktop program: the application, its six long-lived
// forms in their fixed order, the fatal-error box and the progress window
// as the core's sinks, then the message loop until the main window closes.
#include <QApplication>

#include "ui/DialogSeam.h"
#include "ui/FatalErrorBox.h"
#include "ui/ProgramForms.h"
#include "ui/ProgramIcon.h"
#include "ui/ReportedRun.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Pelmark"));
  QApplication::setWindowIcon(ProgramIcon());
  InstallFatalErrorBox();
  // What escapes the forms (a slot that throws, memory running out) is
  // shown in the error box, and the program ends with status 1.
  return RunReportingFailures([] {
    ProgramForms forms;
    forms.mainScreen.show();
    return QApplication::exec();
  });
}
