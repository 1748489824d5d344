// RunReportingFailures: every exception that leaves the program's run
// becomes the error box and exit status 1.
#include "ui/ReportedRun.h"

#include <exception>
#include <new>
#include <string>

#include "ui/FatalErrorBox.h"

int RunReportingFailures(const std::function<int()>& run) {
  std::string message;
  try {
    return run();
  } catch (const std::bad_alloc&) {
    message = "Out of memory: the pedigree file needs more memory than this computer can give";
  } catch (const std::exception& error) {
    message = error.what();
  } catch (...) {
    message = "Unexpected failure";
  }
  ShowFatalErrorBox(message.c_str());
  return 1;
}
