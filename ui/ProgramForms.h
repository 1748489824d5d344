// ProgramForms: the desktop program's six long-lived forms, created once in
// start-up order (main window, title dialog, load dialog, about box,
// progress window, options dialog) and wired together. The progress window
// receives the progress of the main window's loads.
#ifndef PELMARK_UI_PROGRAMFORMS_H_
#define PELMARK_UI_PROGRAMFORMS_H_

#include "ui/Aboutbox.h"
#include "ui/Changetitle.h"
#include "ui/Loadunit.h"
#include "ui/Mainform.h"
#include "ui/Optionsunit.h"
#include "ui/Waitunit.h"

struct ProgramForms {
  ProgramForms();
  ~ProgramForms();
  ProgramForms(const ProgramForms&) = delete;
  ProgramForms& operator=(const ProgramForms&) = delete;

  // Declared, and so created, in start-up order.
  TMainScreen mainScreen;
  TChangeTitleForm changeTitleForm;
  TLoadOptionsForm loadOptionsForm;
  TAboutBox aboutBox;
  TWaitForm waitForm;
  TOptionsDialog optionsDialog;
};

#endif  // PELMARK_UI_PROGRAMFORMS_H_
