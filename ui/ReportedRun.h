// ReportedRun: the desktop program's last line of defence. Whatever escapes
// the forms (an exception out of a slot or a worker, running out of memory)
// is shown in the error box and ends the program with exit status 1, never
// with status 0 and never with an abort.
#ifndef PELMARK_UI_REPORTEDRUN_H_
#define PELMARK_UI_REPORTEDRUN_H_

#include <functional>

// Runs run (the forms and the message loop) and returns its status; when it
// throws, shows what was thrown through ShowFatalErrorBox and returns 1.
int RunReportingFailures(const std::function<int()>& run);

#endif  // PELMARK_UI_REPORTEDRUN_H_
