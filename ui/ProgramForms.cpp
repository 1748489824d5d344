/*
 * Passes the main window to the other forms, then gives it pointers to them.
 */
#include "ui/ProgramForms.h"

using namespace pelmark;

ProgramForms::ProgramForms()
    : changeTitleForm(&mainScreen),
      loadOptionsForm(&mainScreen),
      aboutBox(&mainScreen),
      waitForm(&mainScreen),
      optionsDialog(&mainScreen) {
  mainScreen.SetForms(&changeTitleForm, &loadOptionsForm, &aboutBox, &optionsDialog);
  mainScreen.SetProgressWindow(&waitForm);
}

// Members are destroyed in reverse order, waitForm before mainScreen.
ProgramForms::~ProgramForms() { mainScreen.SetProgressWindow(nullptr); }
