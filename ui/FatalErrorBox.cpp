#include "ui/FatalErrorBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include "ui/DialogSeam.h"

void ShowFatalErrorBox(const char* message) {
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
    std::fprintf(stderr, "%s\n", message);
    return;
  }
  // The box belongs to no window: the main window may be half way through
  // a load. Restore the normal cursor so the box can be used.
  while (QApplication::overrideCursor() != nullptr) QApplication::restoreOverrideCursor();
  DialogSeam::Current().ErrorBox(nullptr, QString::fromUtf8(message), QMessageBox::Ok);
}

void EndWithFatalError(const char* message) {
  ShowFatalErrorBox(message);
  std::exit(1);
}
