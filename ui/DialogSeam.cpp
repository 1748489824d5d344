/*
 * Runs the Qt dialogs modally and hands the user's answer back as a plain value: a path, a bool or
 * a dialog result. Callers go through Current(), which gives the installed seam or, while there is
 * none, the default one held here. The file and print dialogs and the error box live on the stack,
 * so nothing of them outlasts the call.
 */
#include "ui/DialogSeam.h"

#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>

namespace {

DialogSeam defaultSeam;
// Null stands for the default seam, so Install(nullptr) needs no special case.
DialogSeam* installedSeam = nullptr;

}  // namespace

QString DialogSeam::OpenFileName(QWidget* parent, const QStringList& filters,
                                 const QString& folder) {
  QFileDialog dialog(parent, QString(), folder);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilters(filters);
  dialog.setSizeGripEnabled(true);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
  return dialog.selectedFiles().constFirst();
}

QString DialogSeam::SaveFileName(QWidget* parent, const QString& caption,
                                 const QStringList& filters, const QString& defaultSuffix) {
  QFileDialog dialog(parent, caption);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
  dialog.setNameFilters(filters);
  // Holds for the filter shown first: filterSelected comes only when the user picks a filter.
  dialog.setDefaultSuffix(defaultSuffix);
  // A name typed without a suffix gets the one of the chosen filter
  // ("*.tsv" adds .tsv); a filter without one adds defaultSuffix.
  QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                   [&dialog, defaultSuffix](const QString& filter) {
                     // Takes the first plain extension in the filter: "(*.fam *.ped)" gives fam,
                     // while "(*)" does not match and falls back to defaultSuffix.
                     static const QRegularExpression pattern(QStringLiteral("\\*\\.(\\w+)"));
                     QRegularExpressionMatch match = pattern.match(filter);
                     dialog.setDefaultSuffix(match.hasMatch() ? match.captured(1) : defaultSuffix);
                   });
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
  return dialog.selectedFiles().constFirst();
}

bool DialogSeam::ChooseColor(QWidget* parent, QColor* color) {
  QColor chosen = QColorDialog::getColor(*color, parent);
  // getColor returns an invalid colour on cancel, and *color must then keep its value.
  if (!chosen.isValid()) return false;
  *color = chosen;
  return true;
}

bool DialogSeam::SetUpPrinter(QWidget* parent, QPrinter* printer) {
  QPrintDialog dialog(printer, parent);
  return dialog.exec() == QDialog::Accepted;
}

void DialogSeam::ErrorBox(QWidget* parent, const QString& text,
                          QMessageBox::StandardButton button) {
  QMessageBox box(QMessageBox::Critical, QStringLiteral("Error"), text, button, parent);
  box.exec();
}

int DialogSeam::ExecForm(QDialog* form) { return form->exec(); }

DialogSeam& DialogSeam::Current() {
  return installedSeam != nullptr ? *installedSeam : defaultSeam;
}

DialogSeam* DialogSeam::Install(DialogSeam* seam) {
  // Handing the returned pointer back to Install brings the earlier state back, null included.
  DialogSeam* previous = installedSeam;
  installedSeam = seam;
  return previous;
}
