/*
 * Builds a fixed-size modal dialog whose widgets are its only record of the user's choices, apart
 * from one flag saying whether the pedigree holds persons. A load calls RefreshFamilyList, which
 * refills the list and sets that flag; the flag reaches the controls only when showEvent next
 * runs. The caller then reads the Chosen methods, which look at the widgets directly. Nothing here
 * restores earlier values on Cancel, so a caller must check how the dialog ended before it applies
 * them.
 */
#include "ui/Optionsunit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

#include "pedigree/Family.h"
#include "pedigree/Pedigree.h"
#include "ui/FormMetrics.h"

using namespace pelmark;

TOptionsDialog::TOptionsDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint) {
  setObjectName(QStringLiteral("OptionsDialog"));
  setWindowTitle(QStringLiteral("Options"));
  setFont(FormFont());
  resize(FromDesign120(359), FromDesign120(194));

  CheckBox = new QCheckBox(QStringLiteral("Select Family"), this);
  CheckBox->setObjectName(QStringLiteral("CheckBox"));
  PlaceFromDesign120(CheckBox, 10, 10, 119, 21);
  ComboBox = new QComboBox(this);
  ComboBox->setObjectName(QStringLiteral("ComboBox"));
  ComboBox->setEditable(false);
  ComboBox->setEnabled(false);
  PlaceFromDesign120(ComboBox, 128, 10, 218, 24);

  // Radio buttons exclude each other among children of one parent. A group box each for score and
  // axes keeps the two choices independent; with the dialog as parent, all four buttons would form
  // one set.
  GroupBox1 = new QGroupBox(QStringLiteral(" Sort Order  "), this);
  GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
  PlaceFromDesign120(GroupBox1, 10, 49, 336, 90);
  ClassicButton = new QRadioButton(QStringLiteral("Classic"), GroupBox1);
  ClassicButton->setObjectName(QStringLiteral("ClassicButton"));
  PlaceFromDesign120(ClassicButton, 10, 20, 300, 21);
  ClassicButton->setChecked(true);
  MahalanobisButton = new QRadioButton(QStringLiteral("Mahalanobis"), GroupBox1);
  MahalanobisButton->setObjectName(QStringLiteral("MahalanobisButton"));
  PlaceFromDesign120(MahalanobisButton, 10, 49, 300, 21);

  GroupBox2 = new QGroupBox(QStringLiteral(" Chart Axes "), this);
  GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
  PlaceFromDesign120(GroupBox2, 10, 148, 336, 90);
  IbsAxesButton = new QRadioButton(QStringLiteral("IBS mean / IBS SD"), GroupBox2);
  IbsAxesButton->setObjectName(QStringLiteral("IbsAxesButton"));
  PlaceFromDesign120(IbsAxesButton, 10, 20, 300, 21);
  IbsAxesButton->setChecked(true);
  KinshipAxesButton = new QRadioButton(QStringLiteral("Kinship / IBS0"), GroupBox2);
  KinshipAxesButton->setObjectName(QStringLiteral("KinshipAxesButton"));
  PlaceFromDesign120(KinshipAxesButton, 10, 49, 300, 21);

  OkButton = new QPushButton(QStringLiteral("OK"), this);
  OkButton->setObjectName(QStringLiteral("OkButton"));
  PlaceFromDesign120(OkButton, 148, 247, 92, 30);
  CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
  CancelButton->setObjectName(QStringLiteral("CancelButton"));
  PlaceFromDesign120(CancelButton, 246, 247, 92, 30);

  connect(CheckBox, &QCheckBox::clicked, this, &TOptionsDialog::CheckBoxClick);
  connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);

  // Must come after the buttons are placed, since it reads CancelButton's geometry.
  FormCreate();
}

void TOptionsDialog::FormCreate() {
  // The design's rule (Cancel's bottom plus 40 on the outer height), taken
  // on the client area less the frame the design counted in.
  QRect cancel = CancelButton->geometry();
  // In design units: 247 + 30 + 10 = 287, more than the 194 set in the constructor, so the dialog
  // grows to show the button row.
  int neededHeight = cancel.y() + cancel.height() + FromDesign120(10);
  setFixedSize(width(), qMax(height(), neededHeight));
}

void TOptionsDialog::RefreshFamilyList(const Pedigree* pedigree) {
  CheckBox->setChecked(false);
  // setChecked does not emit clicked, so CheckBoxClick does not run here and the list has to be
  // disabled explicitly.
  ComboBox->setEnabled(false);
  ComboBox->clear();
  pedigreeHasPersons = pedigree != nullptr && pedigree->personCount > 0;
  if (pedigree == nullptr) return;
  for (int i = 0; i < pedigree->familyCount; i++) {
    const TirveshString& id = pedigree->families[i]->familyId;
    // The item keeps the raw bytes as its data beside the decoded text. An identifier that is not
    // valid UTF-8 may look altered in the list, yet ChosenFamilyId still returns it exactly.
    QByteArray bytes(id.Text(), id.Length());
    ComboBox->addItem(QString::fromUtf8(bytes), bytes);
  }
  if (ComboBox->count() > 0) ComboBox->setCurrentIndex(0);
}

bool TOptionsDialog::FamilyChosen() const { return CheckBox->isChecked(); }

// Does not look at the check box: with families loaded it returns an identifier even while
// FamilyChosen is false, so ask that first.
QByteArray TOptionsDialog::ChosenFamilyId() const {
  return ComboBox->currentIndex() >= 0 ? ComboBox->currentData().toByteArray() : QByteArray();
}

// Checks the wanted button and lets the group uncheck the other; unchecking the current one of an
// exclusive group has no effect.
void TOptionsDialog::ChooseMethod(ScoreMethod method) {
  (method == ScoreMethod::Mahalanobis ? MahalanobisButton : ClassicButton)->setChecked(true);
}

ScoreMethod TOptionsDialog::ChosenMethod() const {
  return MahalanobisButton->isChecked() ? ScoreMethod::Mahalanobis : ScoreMethod::Classic;
}

bool TOptionsDialog::KinshipAxesChosen() const { return KinshipAxesButton->isChecked(); }

void TOptionsDialog::ChooseKinshipAxes(bool on) {
  (on ? KinshipAxesButton : IbsAxesButton)->setChecked(true);
}

void TOptionsDialog::showEvent(QShowEvent* event) {
  CheckBox->setEnabled(pedigreeHasPersons);
  ClassicButton->setEnabled(pedigreeHasPersons);
  MahalanobisButton->setEnabled(pedigreeHasPersons);
  IbsAxesButton->setEnabled(pedigreeHasPersons);
  KinshipAxesButton->setEnabled(pedigreeHasPersons);
  OkButton->setEnabled(pedigreeHasPersons);
  // Needs both conditions, as the check box can still be checked from an earlier showing.
  ComboBox->setEnabled(pedigreeHasPersons && CheckBox->isChecked());
  QDialog::showEvent(event);
}

void TOptionsDialog::CheckBoxClick() { ComboBox->setEnabled(CheckBox->isChecked()); }
