// ScriptedDialogs: a DialogSeam for the Qt tests. Installed for its
// lifetime; answers every dialog from queues the test fills and records
// each call in `calls`, so a test can check exactly which dialogs ran.
//
// Records: "open", "save", "color", "print", "error:<text>:<button>" and
// "form:<objectName>". A call with nothing queued counts as cancelled.
// A form is shown (so its show handling runs), handed to its script, which
// acts as the user would (clicking its buttons), and closed with Cancel if
// the script left it open.
#ifndef PELMARK_TESTS_UI_SCRIPTEDDIALOGS_H_
#define PELMARK_TESTS_UI_SCRIPTEDDIALOGS_H_

#include <QColor>
#include <QDialog>
#include <QList>
#include <QPrinter>
#include <QPushButton>
#include <QStringList>
#include <functional>
#include <optional>

#include "ui/DialogSeam.h"

class ScriptedDialogs : public DialogSeam {
 public:
  ScriptedDialogs() { previous_ = DialogSeam::Install(this); }
  ~ScriptedDialogs() override { DialogSeam::Install(previous_); }
  ScriptedDialogs(const ScriptedDialogs&) = delete;
  ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

  // Answers, taken first to last.
  QStringList openAnswers;                       // empty string: cancel
  QStringList saveAnswers;                       // empty string: cancel
  QList<std::optional<QColor>> colorAnswers;     // nullopt: cancel
  QList<std::function<bool(QPrinter*)>> printAnswers;
  QList<std::function<void(QDialog*)>> formScripts;

  // What was asked.
  QStringList calls;
  QStringList lastOpenFilters;
  QString lastOpenFolder;
  QString lastSaveCaption;
  QStringList lastSaveFilters;
  QString lastSaveSuffix;

  QString OpenFileName(QWidget*, const QStringList& filters, const QString& folder) override {
    calls << QStringLiteral("open");
    lastOpenFilters = filters;
    lastOpenFolder = folder;
    return openAnswers.isEmpty() ? QString() : openAnswers.takeFirst();
  }

  QString SaveFileName(QWidget*, const QString& caption, const QStringList& filters,
                       const QString& defaultSuffix) override {
    calls << QStringLiteral("save");
    lastSaveCaption = caption;
    lastSaveFilters = filters;
    lastSaveSuffix = defaultSuffix;
    return saveAnswers.isEmpty() ? QString() : saveAnswers.takeFirst();
  }

  bool ChooseColor(QWidget*, QColor* color) override {
    calls << QStringLiteral("color");
    if (colorAnswers.isEmpty()) return false;
    std::optional<QColor> answer = colorAnswers.takeFirst();
    if (!answer) return false;
    *color = *answer;
    return true;
  }

  bool SetUpPrinter(QWidget*, QPrinter* printer) override {
    calls << QStringLiteral("print");
    return !printAnswers.isEmpty() && printAnswers.takeFirst()(printer);
  }

  void ErrorBox(QWidget*, const QString& text, QMessageBox::StandardButton button) override {
    calls << QStringLiteral("error:%1:%2").arg(text, ButtonName(button));
  }

  int ExecForm(QDialog* form) override {
    calls << QStringLiteral("form:%1").arg(form->objectName());
    form->setResult(QDialog::Rejected);
    form->show();
    if (!formScripts.isEmpty()) formScripts.takeFirst()(form);
    if (form->isVisible()) form->reject();
    return form->result();
  }

  static QString ButtonName(QMessageBox::StandardButton button) {
    switch (button) {
      case QMessageBox::Ok:
        return QStringLiteral("Ok");
      case QMessageBox::Cancel:
        return QStringLiteral("Cancel");
      default:
        return QString::number(button);
    }
  }

 private:
  DialogSeam* previous_ = nullptr;
};

// For form scripts: press the form's OK or Cancel button as the user would.
inline void ClickOk(QDialog* dialog) {
  dialog->findChild<QPushButton*>(QStringLiteral("OkButton"))->click();
}
inline void ClickCancel(QDialog* dialog) {
  dialog->findChild<QPushButton*>(QStringLiteral("CancelButton"))->click();
}

#endif  // PELMARK_TESTS_UI_SCRIPTEDDIALOGS_H_
