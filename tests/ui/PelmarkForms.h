// PelmarkForms: the desktop program's six forms created and wired as the
// program's start-up does, for the Qt tests. Each set owns its pairs (the
// main window's PairStore), so every test starts with none.
#ifndef PELMARK_TESTS_UI_PELMARKFORMS_H_
#define PELMARK_TESTS_UI_PELMARKFORMS_H_

#include <QDir>
#include <QString>

#include "ui/ProgramForms.h"

using PelmarkForms = ProgramForms;

// A file of the Qt tests' fixtures.
inline QString UiTestFile(const char* name) {
  return QDir(QStringLiteral(PELMARK_TEST_DATA "/ui")).filePath(QLatin1String(name));
}

#endif  // PELMARK_TESTS_UI_PELMARKFORMS_H_
