/*
 * Lets the user edit one line of text and confirm or drop it. The caller fills the edit with
 * SetTitleText, runs the dialog and reads TitleText; the buttons only set the dialog's result.
 * Enter and Escape are both kept from closing it.
 */
#include "ui/Changetitle.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "ui/FormMetrics.h"

TChangeTitleForm::TChangeTitleForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint) {
  setObjectName(QStringLiteral("ChangeTitleForm"));
  setWindowTitle(QStringLiteral("Set Chart Title"));
  setFont(FormFont());
  setFixedSize(FromDesign120(434), FromDesign120(80));

  Label1 = new QLabel(QStringLiteral("Title:"), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  PlaceFromDesign120(Label1, 10, 12, 40, 20);

  Edit1 = new QLineEdit(this);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  PlaceFromDesign120(Edit1, 48, 10, 378, 24);
  Label1->setBuddy(Edit1);

  Button1 = new QPushButton(QStringLiteral("OK"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  PlaceFromDesign120(Button1, 238, 44, 92, 30);
  Button2 = new QPushButton(QStringLiteral("Cancel"), this);
  Button2->setObjectName(QStringLiteral("Button2"));
  PlaceFromDesign120(Button2, 334, 44, 92, 30);
  // Enter does not press either button.
  Button1->setAutoDefault(false);
  // Push buttons in a QDialog start as auto-default, and Enter clicks such a button, so it has to
  // be switched off for both.
  Button2->setAutoDefault(false);

  connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
  connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

void TChangeTitleForm::SetTitleText(const QString& title) {
  Edit1->setText(title);
  // Has to follow setText, which clears the selection; typing then replaces the old title.
  Edit1->selectAll();
  Edit1->setFocus();
}

// Returns the edited text after Cancel too, so the caller must look at the dialog's result first.
QString TChangeTitleForm::TitleText() const { return Edit1->text(); }

void TChangeTitleForm::keyPressEvent(QKeyEvent* event) {
  // QDialog's own handler would call reject on Escape, so the key must not reach it.
  if (event->key() == Qt::Key_Escape) {
    event->ignore();
    return;
  }
  QDialog::keyPressEvent(event);
}
