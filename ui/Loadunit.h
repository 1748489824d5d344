// TLoadOptionsForm: the modal "Load Pedigree File" dialog. It asks whether
// all pairs or only pairs within families are analysed and how many data
// columns are skipped at the start and end of each line, and tells live how
// many markers that leaves; OK is enabled only while that number is
// positive. The skip texts persist between showings; the caller chooses
// "Within Family Pairs Only" before every showing.
#ifndef PELMARK_UI_LOADUNIT_H_
#define PELMARK_UI_LOADUNIT_H_

#include <QDialog>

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

  // Makes "Within Family Pairs Only" the active control, which chooses it.
  void ActivateWithinPairs();

  // The skip counts typed in the edits (0 for text that is not an integer)
  // and whether "All Pairs" is chosen.
  int SkipFirst() const;
  int SkipLast() const;
  bool AllPairsChosen() const;

 protected:
  // FormShow: the arrows' maximum becomes half the data columns, and the
  // marker label is brought up to date.
  void showEvent(QShowEvent* event) override;

 private slots:
  // Shared by both edits: the marker label and the OK button follow the
  // skip counts.
  void EditChange();

 private:
  // Grows the dialog so that both group boxes and both buttons show.
  void FormCreate();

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
  QPushButton* OkButton = nullptr;
  QPushButton* CancelButton = nullptr;

  int dataColumnCount = 0;
};

#endif  // PELMARK_UI_LOADUNIT_H_
