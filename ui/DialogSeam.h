// DialogSeam: the one door through which every modal dialog and message box
// of the desktop program passes: the common dialogs (open file, save file,
// colour, print), the error message boxes, and the modal showing of the
// program's own forms.
//
// The default seam runs the real Qt dialogs. Tests install a scripted seam
// that answers each call without a user and records it. The installed seam
// is not owned; only one user-interface thread ever calls it.
#ifndef PELMARK_UI_DIALOGSEAM_H_
#define PELMARK_UI_DIALOGSEAM_H_

#include <QMessageBox>
#include <QString>
#include <QStringList>

class QColor;
class QDialog;
class QPrinter;
class QWidget;

class DialogSeam {
 public:
  virtual ~DialogSeam() = default;

  // Open-file dialog offering the name filters (first one chosen) and
  // accepting only an existing file, starting in folder (empty: the
  // working folder). Returns its path, or an empty string when the user
  // cancels.
  virtual QString OpenFileName(QWidget* parent, const QStringList& filters,
                               const QString& folder = QString());

  // Save-file dialog with the caption and name filters (first one chosen).
  // A name typed without a suffix gets the chosen filter's ("*.tsv": tsv),
  // or defaultSuffix under a filter without one; an existing file is
  // replaced without asking. Returns the path, or empty when cancelled.
  virtual QString SaveFileName(QWidget* parent, const QString& caption,
                               const QStringList& filters, const QString& defaultSuffix);

  // Colour dialog starting at *color. Returns true and sets *color when the
  // user confirms; false and leaves it alone when the user cancels.
  virtual bool ChooseColor(QWidget* parent, QColor* color);

  // Print dialog on printer (the user picks the printer and its settings).
  // Returns true when the user confirms.
  virtual bool SetUpPrinter(QWidget* parent, QPrinter* printer);

  // Modal message box captioned "Error" with the error icon, text and the
  // single button. Returns when the user closes it.
  virtual void ErrorBox(QWidget* parent, const QString& text, QMessageBox::StandardButton button);

  // Shows one of the program's own forms modally and returns its result
  // (QDialog::Accepted or QDialog::Rejected).
  virtual int ExecForm(QDialog* form);

  // The installed seam (the default one when none was installed).
  static DialogSeam& Current();
  // Installs seam (nullptr restores the default) and returns the previous
  // one, or nullptr when the default was installed. Not owned.
  static DialogSeam* Install(DialogSeam* seam);
};

#endif  // PELMARK_UI_DIALOGSEAM_H_
