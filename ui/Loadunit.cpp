#include "ui/Loadunit.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "analysis/PedigreeProbe.h"
#include "ui/FormMetrics.h"
#include "ui/NumberText.h"
#include "ui/UpDownArrows.h"

namespace {

// A label sized to its text at a design position.
QLabel* MakeLabel(const QString& text, const char* name, QWidget* parent, int left, int top) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QLatin1String(name));
  label->adjustSize();
  label->move(FromDesign120(left), FromDesign120(top) - label->height() / 4);
  return label;
}

}  // namespace

TLoadOptionsForm::TLoadOptionsForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint) {
  setObjectName(QStringLiteral("LoadOptionsForm"));
  setWindowTitle(QStringLiteral("Load Pedigree File"));
  setFont(FormFont());
  resize(FromDesign120(233), FromDesign120(254));

  GroupBox1 = new QGroupBox(QStringLiteral(" Pair Selection "), this);
  GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
  PlaceFromDesign120(GroupBox1, 0, 0, 277, 90);
  WithinPairs = new QRadioButton(QStringLiteral("Within Family Pairs Only"), GroupBox1);
  WithinPairs->setObjectName(QStringLiteral("WithinPairs"));
  PlaceFromDesign120(WithinPairs, 20, 27, 240, 21);
  AllPairs = new QRadioButton(QStringLiteral("All Pairs"), GroupBox1);
  AllPairs->setObjectName(QStringLiteral("AllPairs"));
  PlaceFromDesign120(AllPairs, 20, 54, 240, 21);

  GroupBox2 = new QGroupBox(QStringLiteral(" Pedigree Format "), this);
  GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
  PlaceFromDesign120(GroupBox2, 0, 98, 277, 130);
  Label2 = MakeLabel(QStringLiteral("Skip the first"), "Label2", GroupBox2, 12, 30);
  FirstEdit = new QLineEdit(QStringLiteral("0"), GroupBox2);
  FirstEdit->setObjectName(QStringLiteral("FirstEdit"));
  PlaceFromDesign120(FirstEdit, 91, 23, 41, 24);
  UpDown1 = new UpDownArrows(FirstEdit, GroupBox2);
  UpDown1->setObjectName(QStringLiteral("UpDown1"));
  PlaceFromDesign120(UpDown1, 132, 23, 19, 24);
  Label3 = MakeLabel(QStringLiteral("data columns."), "Label3", GroupBox2, 155, 30);
  Label4 = MakeLabel(QStringLiteral("Skip the last"), "Label4", GroupBox2, 12, 65);
  LastEdit = new QLineEdit(QStringLiteral("0"), GroupBox2);
  LastEdit->setObjectName(QStringLiteral("LastEdit"));
  PlaceFromDesign120(LastEdit, 90, 60, 40, 24);
  UpDown2 = new UpDownArrows(LastEdit, GroupBox2);
  UpDown2->setObjectName(QStringLiteral("UpDown2"));
  PlaceFromDesign120(UpDown2, 130, 60, 19, 24);
  Label5 = MakeLabel(QStringLiteral("data columns."), "Label5", GroupBox2, 153, 65);
  Label1 = new QLabel(QStringLiteral("999 markers will be loaded"), GroupBox2);
  Label1->setObjectName(QStringLiteral("Label1"));
  PlaceFromDesign120(Label1, 10, 95, 260, 20);

  OkButton = new QPushButton(QStringLiteral("OK"), this);
  OkButton->setObjectName(QStringLiteral("OkButton"));
  PlaceFromDesign120(OkButton, 79, 246, 92, 31);
  CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
  CancelButton->setObjectName(QStringLiteral("CancelButton"));
  PlaceFromDesign120(CancelButton, 177, 246, 93, 31);

  connect(FirstEdit, &QLineEdit::textChanged, this, &TLoadOptionsForm::EditChange);
  connect(LastEdit, &QLineEdit::textChanged, this, &TLoadOptionsForm::EditChange);
  connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);

  FormCreate();
}

void TLoadOptionsForm::FormCreate() {
  // The design's rule on the outer size (buttons' far edges plus 40 below
  // and 20 to the right), taken on the client area less the window frame
  // the design counted in: 7 pixels below and 12 to the right.
  QRect cancel = CancelButton->geometry();
  int neededHeight = cancel.y() + cancel.height() + FromDesign120(7);
  int neededWidth = cancel.x() + cancel.width() + FromDesign120(12);
  setFixedSize(qMax(width(), neededWidth), qMax(height(), neededHeight));
}

void TLoadOptionsForm::ActivateWithinPairs() {
  WithinPairs->setChecked(true);
  WithinPairs->setFocus();
}

int TLoadOptionsForm::SkipFirst() const { return IntegerOrZero(FirstEdit->text()); }

int TLoadOptionsForm::SkipLast() const { return IntegerOrZero(LastEdit->text()); }

bool TLoadOptionsForm::AllPairsChosen() const { return AllPairs->isChecked(); }

void TLoadOptionsForm::showEvent(QShowEvent* event) {
  UpDown1->SetRange(0, dataColumnCount / 2);
  UpDown2->SetRange(0, dataColumnCount / 2);
  EditChange();
  QDialog::showEvent(event);
}

void TLoadOptionsForm::EditChange() {
  int markers = LoadedMarkerCount(dataColumnCount, SkipFirst(), SkipLast());
  Label1->setText(QStringLiteral("%1 markers will be loaded").arg(markers));
  OkButton->setEnabled(markers > 0);
}
