// Start-up of the desktop program: the application, its six long-lived
// forms in their fixed order (the progress window receiving the loads'
// progress), the user's remembered settings, then the message loop until
// the main window closes. A load that fails shows the error box and ends
// the program (TMainScreen).
#include <QApplication>

#include "ui/DesktopSettings.h"
#include "ui/DialogSeam.h"
#include "ui/ProgramForms.h"
#include "ui/ProgramIcon.h"
#include "ui/ReportedRun.h"

using namespace pelmark;

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QApplication::setOrganizationName(QStringLiteral("Pelmark"));
  QApplication::setApplicationName(QStringLiteral("Pelmark"));
  QApplication::setWindowIcon(ProgramIcon());
  // What escapes the forms (a slot that throws, memory running out) is
  // shown in the error box, and the program ends with status 1.
  return RunReportingFailures([] {
    DesktopSettings settings;
    ProgramForms forms;
    forms.mainScreen.UseSettings(&settings);
    forms.mainScreen.show();
    return QApplication::exec();
  });
}
