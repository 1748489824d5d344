/*
 * Builds the load dialog once with all its boxes, then shows, hides and restacks them for each
 * input. SetInput stores what is asked about and lays the boxes out; showEvent refreshes the
 * arrows' ranges and the answers' state just before the dialog appears, so the column count and
 * the input must be set before showing. While it is open, a change in any of the four edits runs
 * EditChange, which rereads all the answers and decides whether OK is enabled. The caller reads
 * the results from the edits afterwards.
 */
#include "ui/Loadunit.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <QDir>
#include <QFileInfo>

#include "analysis/PedigreeProbe.h"
#include "ui/DialogSeam.h"
#include "ui/FormMetrics.h"
#include "ui/NumberText.h"
#include "ui/UpDownArrows.h"

using namespace pelmark;

namespace {

// A label sized to its text at a design position.
QLabel* MakeLabel(const QString& text, const char* name, QWidget* parent, int left, int top) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QLatin1String(name));
  label->adjustSize();
  // Raised by a quarter of the label's height from the scaled design position; adjustSize must
  // come first, since it settles that height.
  label->move(FromDesign120(left), FromDesign120(top) - label->height() / 4);
  return label;
}

}  // namespace

TLoadOptionsForm::TLoadOptionsForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint) {
  setObjectName(QStringLiteral("LoadOptionsForm"));
  setWindowTitle(QStringLiteral("Load Pedigree File"));
  setFont(FormFont());
  // Smaller than the buttons need; FormCreate enlarges it at the end of the constructor.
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
  // The arrows sit flush against their edit: 91 + 41 = 132 here, 90 + 40 = 130 for the second
  // pair.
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

  PedigreeBox = new QGroupBox(QStringLiteral(" Persons "), this);
  PedigreeBox->setObjectName(QStringLiteral("PedigreeBox"));
  MakeLabel(QStringLiteral("Pedigree file"), "Label6", PedigreeBox, 12, 30);
  PedigreeEdit = new QLineEdit(PedigreeBox);
  PedigreeEdit->setObjectName(QStringLiteral("PedigreeEdit"));
  PlaceFromDesign120(PedigreeEdit, 91, 23, 110, 24);
  BrowseButton = new QPushButton(QStringLiteral("Browse..."), PedigreeBox);
  BrowseButton->setObjectName(QStringLiteral("BrowseButton"));
  PlaceFromDesign120(BrowseButton, 204, 22, 68, 26);
  // Stays hidden until ArrangeForInput finds that the input needs it; it also gets its place and
  // size there, as does ChromosomeBox.
  PedigreeBox->hide();

  ChromosomeBox = new QGroupBox(QStringLiteral(" Chromosomes "), this);
  ChromosomeBox->setObjectName(QStringLiteral("ChromosomeBox"));
  ChromosomeEdit = new QLineEdit(ChromosomeBox);
  ChromosomeEdit->setObjectName(QStringLiteral("ChromosomeEdit"));
  ChromosomeEdit->setPlaceholderText(QStringLiteral("the autosomes"));
  PlaceFromDesign120(ChromosomeEdit, 12, 23, 258, 24);
  ChromosomeLabel = new QLabel(ChromosomeBox);
  ChromosomeLabel->setObjectName(QStringLiteral("ChromosomeLabel"));
  ChromosomeLabel->setWordWrap(true);
  PlaceFromDesign120(ChromosomeLabel, 12, 50, 258, 34);
  ChromosomeBox->hide();

  OkButton = new QPushButton(QStringLiteral("OK"), this);
  OkButton->setObjectName(QStringLiteral("OkButton"));
  PlaceFromDesign120(OkButton, 79, 246, 92, 31);
  CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
  CancelButton->setObjectName(QStringLiteral("CancelButton"));
  PlaceFromDesign120(CancelButton, 177, 246, 93, 31);

  // Connected only once every widget exists: EditChange writes to Label1, ChromosomeLabel and
  // OkButton, which are null before they are created.
  connect(FirstEdit, &QLineEdit::textChanged, this, &TLoadOptionsForm::EditChange);
  connect(LastEdit, &QLineEdit::textChanged, this, &TLoadOptionsForm::EditChange);
  connect(PedigreeEdit, &QLineEdit::textChanged, this, &TLoadOptionsForm::EditChange);
  connect(ChromosomeEdit, &QLineEdit::textChanged, this, &TLoadOptionsForm::EditChange);
  connect(BrowseButton, &QPushButton::clicked, this, &TLoadOptionsForm::BrowseButtonClick);
  connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);

  FormCreate();
}

void TLoadOptionsForm::FormCreate() {
  // The design's rule on the outer size (buttons' far edges plus 40 below
  // and 20 to the right), taken on the client area less the window frame
  // the design counted in: 7 pixels below and 12 to the right.
  QRect cancel = CancelButton->geometry();
  // On a 120 dpi screen this gives 246 + 31 + 7 = 284 against the 254 set before, and the width
  // 177 + 93 + 12 = 282 against 233, so the dialog becomes 282 x 284.
  int neededHeight = cancel.y() + cancel.height() + FromDesign120(7);
  int neededWidth = cancel.x() + cancel.width() + FromDesign120(12);
  setFixedSize(qMax(width(), neededWidth), qMax(height(), neededHeight));
}

void TLoadOptionsForm::SetInput(InputForm form, bool chromosomes, const QString& genotypeFile) {
  // Both fields are stored before the pedigree edit is touched: a changed text runs EditChange at
  // once, and that reads them.
  inputForm = form;
  chromosomeChoice = chromosomes;
  if (NeedsPedigreeFile(form)) {
    // The name without its genotype extension: study.vcf.gz -> study.
    QFileInfo info(genotypeFile);
    QString base = info.fileName();
    for (const char* extension : {".vcf.gz", ".vcf", ".bcf"}) {
      if (base.endsWith(QLatin1String(extension), Qt::CaseInsensitive)) {
        base.chop(static_cast<int>(qstrlen(extension)));
        // One extension at most is taken off: a.bcf.vcf becomes a.bcf, not a.
        break;
      }
    }
    for (const char* extension : {".fam", ".ped"}) {
      QFileInfo beside(info.dir(), base + QLatin1String(extension));
      // The first regular file wins, so .fam goes before .ped; a folder of that name does not
      // count.
      if (beside.isFile()) {
        PedigreeEdit->setText(beside.filePath());
        break;
      }
    }
  }
  // Only the layout follows here. The marker label and the OK button catch up in showEvent if no
  // edit changed.
  ArrangeForInput();
}

void TLoadOptionsForm::ArrangeForInput() {
  // Design positions: the boxes start below the pair selection, 8 apart,
  // and the buttons follow 18 below the last box. Linkage text without a
  // map keeps the original layout.
  const int gap = 8;
  int top = 98;
  const bool linkage = inputForm == InputForm::Linkage;
  GroupBox2->setVisible(linkage);
  if (linkage) top += 130 + gap;
  PedigreeBox->setVisible(NeedsPedigreeFile(inputForm));
  if (NeedsPedigreeFile(inputForm)) {
    PlaceFromDesign120(PedigreeBox, 0, top, 277, 60);
    top += 60 + gap;
  }
  ChromosomeBox->setVisible(chromosomeChoice);
  if (chromosomeChoice) {
    PlaceFromDesign120(ChromosomeBox, 0, top, 277, 90);
    top += 90 + gap;
  }
  // The last gap is taken back before the 18 are added. Linkage alone: 98 + 138 = 236, less 8 plus
  // 18 is 246, the constructor's position. Pedigree and chromosome boxes: 98 + 68 + 98 = 264, so
  // 274. With no box at all it is 108, which is 18 below the pair selection.
  const int buttonsTop = top - gap + 18;
  PlaceFromDesign120(OkButton, 79, buttonsTop, 92, 31);
  PlaceFromDesign120(CancelButton, 177, buttonsTop, 93, 31);
  QRect cancel = CancelButton->geometry();
  // The width stays as FormCreate fixed it; the height is set outright, so the dialog also shrinks
  // when the next input needs fewer boxes.
  setFixedSize(width(), cancel.y() + cancel.height() + FromDesign120(7));
}

void TLoadOptionsForm::ActivateWithinPairs() {
  // Both radio buttons share GroupBox1 as parent, so checking one unchecks the other.
  WithinPairs->setChecked(true);
  WithinPairs->setFocus();
}

void TLoadOptionsForm::ActivateAllPairs() {
  AllPairs->setChecked(true);
  AllPairs->setFocus();
}

void TLoadOptionsForm::SetSkipCounts(int first, int last) {
  FirstEdit->setText(QString::number(first));
  LastEdit->setText(QString::number(last));
}

int TLoadOptionsForm::SkipFirst() const { return IntegerOrZero(FirstEdit->text()); }

int TLoadOptionsForm::SkipLast() const { return IntegerOrZero(LastEdit->text()); }

bool TLoadOptionsForm::AllPairsChosen() const { return AllPairs->isChecked(); }

QString TLoadOptionsForm::PedigreeFileName() const { return PedigreeEdit->text().trimmed(); }

bool TLoadOptionsForm::ReadChromosomes(ChromosomeChoice* choice, std::string* error) const {
  const QString list = ChromosomeEdit->text().trimmed();
  // The edit keeps its text between showings, so a list typed for an earlier input must be ignored
  // when this one offers no choice. *error is left untouched on this path.
  if (!chromosomeChoice || list.isEmpty()) {
    *choice = ChromosomeChoice();
    return true;
  }
  return ChromosomeChoice::Parse(list.toStdString(), choice, error);
}

ChromosomeChoice TLoadOptionsForm::Chromosomes() const {
  ChromosomeChoice choice;
  std::string error;
  // The reason is dropped here, since EditChange already shows it and keeps OK disabled while the
  // list does not read.
  if (!ReadChromosomes(&choice, &error)) return ChromosomeChoice();
  return choice;
}

void TLoadOptionsForm::BrowseButtonClick() {
  QString path = DialogSeam::Current().OpenFileName(
      this, {QStringLiteral("Pedigree Files (*.fam *.ped *.txt)"), QStringLiteral("All Files (*)")});
  // A cancelled dialog leaves the typed name alone; a chosen path runs EditChange through
  // textChanged.
  if (!path.isEmpty()) PedigreeEdit->setText(path);
}

void TLoadOptionsForm::showEvent(QShowEvent* event) {
  // SetDataColumnCount only stores its number, so ranges and label are brought up to date here.
  // The division drops a remainder: 20 columns give a maximum of 10, 21 also 10.
  UpDown1->SetRange(0, dataColumnCount / 2);
  UpDown2->SetRange(0, dataColumnCount / 2);
  EditChange();
  QDialog::showEvent(event);
}

void TLoadOptionsForm::EditChange() {
  int markers = LoadedMarkerCount(dataColumnCount, SkipFirst(), SkipLast());
  Label1->setText(QStringLiteral("%1 markers will be loaded").arg(markers));
  // The marker count matters for Linkage text only; the later tests can clear usable but never set
  // it again, so one failing answer is enough to disable OK.
  bool usable = inputForm != InputForm::Linkage || markers > 0;
  // The name is trimmed, so blanks alone count as no file.
  if (NeedsPedigreeFile(inputForm) && PedigreeFileName().isEmpty()) usable = false;
  ChromosomeChoice choice;
  std::string error;
  if (ReadChromosomes(&choice, &error)) {
    ChromosomeLabel->setText(QStringLiteral("For example 1-22 or 1-29,X or 1,scaffold_9; "
                                            "empty: the autosomes."));
  } else {
    QString reason = QString::fromStdString(error);
    // An empty reason has no first character to change.
    if (!reason.isEmpty()) reason[0] = reason[0].toUpper();
    ChromosomeLabel->setText(reason + QStringLiteral("."));
    usable = false;
  }
  OkButton->setEnabled(usable);
}
