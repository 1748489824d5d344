// TLoadOptionsForm: the modal "Load Pedigree File" dialog. It asks whether
// all pairs or only pairs within families are analysed, and then only what
// the chosen input needs: for Linkage text how many data columns are
// skipped at the start and end of each line (telling live how many markers
// that leaves), for VCF and BCF the pedigree file naming the persons, and
// for PLINK filesets, VCF, BCF and Linkage text with a .map beside it the
// chromosomes that take part (as pelmark-batch's --chromosomes; empty: the
// autosomes). OK is enabled only while the answers can be used: a positive
// marker count, a pedigree file named, a chromosome list that reads. The
// texts persist between showings; the caller sets the input and chooses
// "Within Family Pairs Only" before every showing.
#ifndef PELMARK_UI_LOADUNIT_H_
#define PELMARK_UI_LOADUNIT_H_

#include <QDialog>
#include <QString>
#include <string>

#include "analysis/ChromosomeChoice.h"
#include "analysis/GenotypeSources.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class UpDownArrows;

class TLoadOptionsForm : public QDialog {
  Q_OBJECT

 public:
  explicit TLoadOptionsForm(QWidget* parent = nullptr);

  // The number of data columns of the chosen file, written by the probe
  // before every showing; 0 after creation.
  void SetDataColumnCount(int count) { dataColumnCount = count; }
  int DataColumnCount() const { return dataColumnCount; }

  // The input the next showing asks about: its form, whether its
  // chromosomes can be chosen, and its path. For VCF and BCF a pedigree
  // file beside it with the same name and the extension .fam or .ped (in
  // that order) is proposed; without one the pedigree field keeps its text.
  void SetInput(pelmark::InputForm form, bool chromosomeChoice, const QString& genotypeFile);
  pelmark::InputForm Form() const { return inputForm; }

  // Makes "Within Family Pairs Only" the active control, which chooses it.
  void ActivateWithinPairs();
  // Makes "All Pairs" the active control, which chooses it.
  void ActivateAllPairs();
  // Writes the skip counts into the edits, as if typed.
  void SetSkipCounts(int first, int last);

  // The skip counts typed in the edits (0 for text that is not an integer)
  // and whether "All Pairs" is chosen.
  int SkipFirst() const;
  int SkipLast() const;
  bool AllPairsChosen() const;
  // The pedigree file typed or browsed to (VCF and BCF).
  QString PedigreeFileName() const;
  // The chromosome list as read; the autosomes when the list is empty or
  // the input has no chromosomes to choose.
  pelmark::ChromosomeChoice Chromosomes() const;

 protected:
  // FormShow: the arrows' maximum becomes half the data columns, and the
  // marker label is brought up to date.
  void showEvent(QShowEvent* event) override;

 private slots:
  // Shared by both edits: the marker label and the OK button follow the
  // skip counts.
  void EditChange();
  // Asks for the pedigree file through the dialog seam.
  void BrowseButtonClick();

 private:
  // Grows the dialog so that both group boxes and both buttons show.
  void FormCreate();
  // Shows the group boxes the input needs, one below the other, with the
  // buttons below them, and sizes the dialog to fit.
  void ArrangeForInput();
  // Reads the chromosome list; false with the reason in *error.
  bool ReadChromosomes(pelmark::ChromosomeChoice* choice, std::string* error) const;

  QGroupBox* GroupBox1 = nullptr;
  QRadioButton* WithinPairs = nullptr;
  QRadioButton* AllPairs = nullptr;
  QGroupBox* GroupBox2 = nullptr;
  QLabel* Label2 = nullptr;
  QLineEdit* FirstEdit = nullptr;
  UpDownArrows* UpDown1 = nullptr;
  QLabel* Label3 = nullptr;
  QLabel* Label4 = nullptr;
  QLineEdit* LastEdit = nullptr;
  UpDownArrows* UpDown2 = nullptr;
  QLabel* Label5 = nullptr;
  QLabel* Label1 = nullptr;
  QGroupBox* PedigreeBox = nullptr;
  QLineEdit* PedigreeEdit = nullptr;
  QPushButton* BrowseButton = nullptr;
  QGroupBox* ChromosomeBox = nullptr;
  QLineEdit* ChromosomeEdit = nullptr;
  QLabel* ChromosomeLabel = nullptr;
  QPushButton* OkButton = nullptr;
  QPushButton* CancelButton = nullptr;

  int dataColumnCount = 0;
  pelmark::InputForm inputForm = pelmark::InputForm::Linkage;
  bool chromosomeChoice = false;
};

#endif  // PELMARK_UI_LOADUNIT_H_
