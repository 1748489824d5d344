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
  Label1->setGeometry(FromDesign120(10), FromDesign120(12), FromDesign120(40), FromDesign120(20));

  Edit1 = new QLineEdit(this);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  Edit1->setGeometry(FromDesign120(48), FromDesign120(10), FromDesign120(378), FromDesign120(24));
  Label1->setBuddy(Edit1);

  Button1 = new QPushButton(QStringLiteral("OK"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setGeometry(FromDesign120(238), FromDesign120(44), FromDesign120(92), FromDesign120(30));
  Button2 = new QPushButton(QStringLiteral("Cancel"), this);
  Button2->setObjectName(QStringLiteral("Button2"));
  Button2->setGeometry(FromDesign120(334), FromDesign120(44), FromDesign120(92), FromDesign120(30));
  // Enter does not press either button.
  Button1->setAutoDefault(false);
  Button2->setAutoDefault(false);

  connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
  connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

void TChangeTitleForm::SetTitleText(const QString& title) {
  Edit1->setText(title);
  Edit1->selectAll();
  Edit1->setFocus();
}

QString TChangeTitleForm::TitleText() const { return Edit1->text(); }

void TChangeTitleForm::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    event->ignore();
    return;
  }
  QDialog::keyPressEvent(event);
}
