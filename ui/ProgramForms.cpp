#include "ui/ProgramForms.h"

#include "analysis/Progress.h"

ProgramForms::ProgramForms()
    : changeTitleForm(&mainScreen),
      loadOptionsForm(&mainScreen),
      aboutBox(&mainScreen),
      waitForm(&mainScreen),
      optionsDialog(&mainScreen) {
  mainScreen.SetForms(&changeTitleForm, &loadOptionsForm, &aboutBox, &optionsDialog);
  SetProgressSink(&waitForm);
}

ProgramForms::~ProgramForms() { SetProgressSink(nullptr); }
