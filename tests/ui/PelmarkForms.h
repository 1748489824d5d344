// PelmarkForms: the desktop program's six forms created and wired as the
// program's start-up does, for the Qt tests, with the pair store emptied
// before and after.
#ifndef PELMARK_TESTS_UI_PELMARKFORMS_H_
#define PELMARK_TESTS_UI_PELMARKFORMS_H_

#include <QDir>
#include <QString>

#include "analysis/PairStore.h"
#include "analysis/Progress.h"
#include "ui/Aboutbox.h"
#include "ui/Changetitle.h"
#include "ui/Loadunit.h"
#include "ui/Mainform.h"
#include "ui/Optionsunit.h"
#include "ui/Waitunit.h"

struct PelmarkForms {
  PelmarkForms()
      : changeTitleForm(&mainScreen),
        loadOptionsForm(&mainScreen),
        aboutBox(&mainScreen),
        waitForm(&mainScreen),
        optionsDialog(&mainScreen) {
    pairStore.Reset();
    mainScreen.SetForms(&changeTitleForm, &loadOptionsForm, &aboutBox, &optionsDialog);
    SetProgressSink(&waitForm);
  }
  ~PelmarkForms() {
    SetProgressSink(nullptr);
    pairStore.Reset();
  }
  PelmarkForms(const PelmarkForms&) = delete;
  PelmarkForms& operator=(const PelmarkForms&) = delete;

  TMainScreen mainScreen;
  TChangeTitleForm changeTitleForm;
  TLoadOptionsForm loadOptionsForm;
  TAboutBox aboutBox;
  TWaitForm waitForm;
  TOptionsDialog optionsDialog;
};

// A file of the Qt tests' fixtures.
inline QString UiTestFile(const char* name) {
  return QDir(QStringLiteral(PELMARK_TEST_DATA "/ui")).filePath(QLatin1String(name));
}

#endif  // PELMARK_TESTS_UI_PELMARKFORMS_H_
