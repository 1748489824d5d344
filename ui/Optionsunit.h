// TOptionsDialog: the modal "Options" dialog. It restricts the chart to one
// family, chooses the outlier score ("Classic" or "Mahalanobis") that
// orders the pairs, and the chart's axes ("IBS mean / IBS SD" or
// "Kinship / IBS0"). Its state is its controls, which keep whatever the user
// set, also after Cancel; a load refills the family part.
#ifndef PELMARK_UI_OPTIONSUNIT_H_
#define PELMARK_UI_OPTIONSUNIT_H_

#include <QByteArray>
#include <QDialog>

#include "analysis/ScoreMethod.h"

namespace pelmark {
class Pedigree;
}
class QCheckBox;
class QComboBox;
class QGroupBox;
class QPushButton;
class QRadioButton;

class TOptionsDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TOptionsDialog(QWidget* parent = nullptr);

  // After every load: unchecks "Select Family", disables the family list
  // and fills it with the familyId of every family of pedigree in its
  // order, the first one selected. Remembers whether pedigree holds any
  // person (nullptr: none), which decides whether the controls can be used.
  // The score buttons stay as they are. pedigree is not kept.
  void RefreshFamilyList(const pelmark::Pedigree* pedigree);

  // Whether "Select Family" is checked.
  bool FamilyChosen() const;
  // The identifier of the family shown in the list, byte for byte as in the
  // pedigree; empty when the list is empty.
  QByteArray ChosenFamilyId() const;
  // The score method checked: "Classic" or "Mahalanobis".
  pelmark::ScoreMethod ChosenMethod() const;
  // Checks the button of method.
  void ChooseMethod(pelmark::ScoreMethod method);
  // Whether "Kinship / IBS0" is checked.
  bool KinshipAxesChosen() const;
  // Checks "Kinship / IBS0" (on) or the IBS axes.
  void ChooseKinshipAxes(bool on);

 protected:
  // FormShow: with a pedigree of at least one person every control can be
  // used (the family list while "Select Family" is checked); otherwise only
  // Cancel.
  void showEvent(QShowEvent* event) override;

 private slots:
  // The family list is enabled exactly while "Select Family" is checked.
  void CheckBoxClick();

 private:
  // Grows the dialog so that the buttons show.
  void FormCreate();

  QCheckBox* CheckBox = nullptr;
  QComboBox* ComboBox = nullptr;
  QGroupBox* GroupBox1 = nullptr;
  QRadioButton* ClassicButton = nullptr;
  QRadioButton* MahalanobisButton = nullptr;
  QGroupBox* GroupBox2 = nullptr;
  QRadioButton* IbsAxesButton = nullptr;
  QRadioButton* KinshipAxesButton = nullptr;
  QPushButton* OkButton = nullptr;
  QPushButton* CancelButton = nullptr;

  bool pedigreeHasPersons = false;
};

#endif  // PELMARK_UI_OPTIONSUNIT_H_
