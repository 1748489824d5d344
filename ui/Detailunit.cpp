/*
 * Shows pairs of persons as rows of a list and saves them to a file. AddRow adds a list item and
 * appends to rows and tableLines, so that one index means the same pair in all three; both save
 * methods rely on this. SetClassPictures has to run before AddRow, since a row takes its icon
 * once, when it is added. Saving covers the selected rows, or all of them when none is selected.
 */
#include "ui/Detailunit.h"

#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "ui/DialogSeam.h"
#include "ui/FormMetrics.h"

using namespace pelmark;

namespace {

const int PictureSize = 9;
const int PictureColumnWidth = 18;

}  // namespace

TDetailForm::TDetailForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setObjectName(QStringLiteral("DetailForm"));
  setWindowTitle(QStringLiteral("IBS Details"));
  setFont(FormFont());

  ListView = new QTreeWidget(this);
  ListView->setObjectName(QStringLiteral("ListView"));
  ListView->setRootIsDecorated(false);
  ListView->setItemsExpandable(false);
  ListView->setUniformRowHeights(true);
  ListView->setAllColumnsShowFocus(true);
  // Sorting would reorder the items but not rows and tableLines, and a save would then pick the
  // wrong pairs.
  ListView->setSortingEnabled(false);
  ListView->setSelectionMode(QAbstractItemView::ExtendedSelection);
  ListView->setSelectionBehavior(QAbstractItemView::SelectRows);
  ListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ListView->setIconSize(QSize(PictureSize, PictureSize));
  ListView->setHeaderLabels(
      {QString(), QStringLiteral("Person 1"), QStringLiteral("Person 2"),
       QStringLiteral("Markers"), QStringLiteral("IBS Mean"), QStringLiteral("IBS StDev"),
       QStringLiteral("Relationship"), QStringLiteral("IBS0"), QStringLiteral("IBS1"),
       QStringLiteral("IBS2"), QStringLiteral("Kin. Markers"), QStringLiteral("HetHet"),
       QStringLiteral("IBS0 Share"), QStringLiteral("Kinship"), QStringLiteral("Exp. Kinship"),
       QStringLiteral("Inferred"), QStringLiteral("Flag")});
  QHeaderView* header = ListView->header();
  header->setStretchLastSection(false);
  // Lowered first, because the style's minimum may be wider than the picture column and would hold
  // it open.
  header->setMinimumSectionSize(PictureColumnWidth);
  // Seventeen columns do not share a window's width readably: each is as
  // wide as its caption and texts, and the list scrolls sideways.
  header->setSectionResizeMode(QHeaderView::ResizeToContents);
  // Has to come after the call for all columns, which would otherwise set column 0 back to fitting
  // its contents.
  header->setSectionResizeMode(0, QHeaderView::Fixed);
  header->resizeSection(0, PictureColumnWidth);

  SaveButton = new QPushButton(QStringLiteral("Save..."), this);
  SaveButton->setObjectName(QStringLiteral("SaveButton"));
  CloseButton = new QPushButton(QStringLiteral("Close"), this);
  CloseButton->setObjectName(QStringLiteral("CloseButton"));
  connect(SaveButton, &QPushButton::clicked, this, &TDetailForm::SaveButtonClick);
  connect(CloseButton, &QPushButton::clicked, this, &TDetailForm::CloseButtonClick);

  FormCreate();
}

void TDetailForm::FormCreate() {
  // The design's result: the buttons 5 pixels above the bottom and 10 from
  // the right, Save 10 left of Close, the list 5 above the buttons with
  // equal margins left and right, growing with the window.
  for (QPushButton* button : {SaveButton, CloseButton}) {
    button->setFixedSize(FromDesign120(92), FromDesign120(31));
  }
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(FromDesign120(8));
  buttons->addStretch(1);
  buttons->addWidget(SaveButton);
  buttons->addWidget(CloseButton);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(FromDesign120(9), FromDesign120(10), FromDesign120(9),
                             FromDesign120(5));
  layout->setSpacing(FromDesign120(5));
  layout->addWidget(ListView, 1);
  layout->addLayout(buttons);
  // Wide enough for the six summary columns and the evidence.
  resize(FromDesign120(1120), FromDesign120(207));
}

QPixmap TDetailForm::DrawClassPicture(RgbColor color) {
  QPixmap picture(PictureSize, PictureSize);
  QPainter painter(&picture);
  painter.setPen(Qt::black);
  painter.setBrush(QColor::fromRgb(color & 0xFFFFFFu));
  // The outline adds one pixel to the given size, so 8 by 8 covers pixels 0 to 8. The whole pixmap
  // is thus painted, and its undefined initial content does not show.
  painter.drawRect(0, 0, PictureSize - 1, PictureSize - 1);
  return picture;
}

void TDetailForm::SetClassPictures(const RgbColor classColors[RelationshipClassCount]) {
  // Emptied first so that the picture of class c sits at index c again when the colours are set
  // anew; ClassPicture looks it up there.
  ImageList.clear();
  for (int c = 0; c < RelationshipClassCount; c++) {
    ImageList.append(QIcon(DrawClassPicture(classColors[c])));
  }
}

// Gives an empty icon for an unknown class, and for any class until SetClassPictures has filled
// the list.
QIcon TDetailForm::ClassPicture(RelationshipClass relationship) const {
  const int c = ClassIndex(relationship);
  return IsKnownClass(relationship) && c < ImageList.size() ? ImageList[c] : QIcon();
}

void TDetailForm::AddRow(RelationshipClass relationship, const PairRow& row,
                         const EvidenceRow& evidence, const std::string& tableLine) {
  auto* item = new QTreeWidgetItem(ListView);
  item->setIcon(0, ClassPicture(relationship));
  // Column 0 holds the picture, so the six pair texts go to columns 1 to 6 and the ten evidence
  // texts to 7 to 16, matching the header labels.
  for (int i = 0; i < 6; i++) item->setText(i + 1, QString::fromStdString(row.text[i]));
  for (int i = 0; i < 10; i++) item->setText(i + 7, QString::fromStdString(evidence.text[i]));
  // Numbers line up on the right, as in the saved files.
  for (int c = 3; c <= 5; c++) item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
  for (int c = 7; c <= 14; c++) item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
  rows.push_back(row);
  tableLines.push_back(tableLine);
}

// Leaves the evidence columns blank; the empty table line still has to be stored to keep the
// indexes in step.
void TDetailForm::AddRow(RelationshipClass relationship, const PairRow& row) {
  AddRow(relationship, row, EvidenceRow(), std::string());
}

// Follows the order of the list, not that of the clicks. Of three rows with only the second
// selected, the result is the header and tableLines[1]; with none selected, the header and all
// three lines.
std::string TDetailForm::TableToSave() const {
  const QList<QTreeWidgetItem*> selected = ListView->selectedItems();
  std::string table = PairTableHeader();
  for (int i = 0; i < ListView->topLevelItemCount(); i++) {
    if (selected.isEmpty() || ListView->topLevelItem(i)->isSelected()) table += tableLines[i];
  }
  return table;
}

// An empty selection stands for everything, so the result is empty only when the list is.
std::vector<PairRow> TDetailForm::RowsToSave() const {
  std::vector<PairRow> selected;
  for (int i = 0; i < ListView->topLevelItemCount(); i++) {
    if (ListView->topLevelItem(i)->isSelected()) selected.push_back(rows[i]);
  }
  return selected.empty() ? rows : selected;
}

void TDetailForm::SaveButtonClick() {
  QString path = DialogSeam::Current().SaveFileName(
      this, QStringLiteral("Save Pair Summary"),
      {QStringLiteral("Text Files (*.txt)"), QStringLiteral("Tab-separated Table (*.tsv)"),
       QStringLiteral("All Files (*)")},
      QStringLiteral("txt"));
  if (path.isEmpty()) return;
  bool openFailed = false;
  const QByteArray name = QFile::encodeName(path);
  // The path's ending decides the format, not the filter chosen in the dialog: "pairs.TSV" gives
  // the table, any other ending the summary.
  const bool table = path.endsWith(QStringLiteral(".tsv"), Qt::CaseInsensitive);
  if (table ? WriteFileAtomically(name.constData(), TableToSave(), &openFailed)
            : WritePairSummaryFile(name.constData(), RowsToSave(), &openFailed)) {
    return;
  }
  DialogSeam::Current().ErrorBox(this,
                                 openFailed ? QStringLiteral("Error opening output file!")
                                            : QStringLiteral("Error writing output file!"),
                                 QMessageBox::Cancel);
}

// The constructor does not set Qt::WA_DeleteOnClose, and without it close only hides the window
// and the rows stay.
void TDetailForm::CloseButtonClick() { close(); }
