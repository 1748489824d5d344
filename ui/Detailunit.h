// TDetailForm: the "IBS Details" window listing the pairs of one chart
// selection, one row per pair with its class picture: the six columns of
// the pair summary, then the pair's relationship evidence (PairTable.h).
// It saves them as a pair summary file, or as the batch tool's
// tab-separated pair table when the name chosen ends in ".tsv". Each
// window is a snapshot: its rows hold texts and pictures fixed when it was
// filled, nothing of the pair store. Shown without blocking; closing hides
// it, and its owner (the main window) destroys it.
#ifndef PELMARK_UI_DETAILUNIT_H_
#define PELMARK_UI_DETAILUNIT_H_

#include <QIcon>
#include <QList>
#include <QWidget>
#include <vector>

#include <string>

#include "analysis/PairList.h"
#include "analysis/PairStore.h"
#include "analysis/PairTable.h"
#include "lib/Canvas.h"

class QPushButton;
class QTreeWidget;

class TDetailForm : public QWidget {
  Q_OBJECT

 public:
  // A window owned by owner (destroyed with it).
  explicit TDetailForm(QWidget* owner);

  // Draws the five class pictures, one per class code in order, in the
  // given fill colours (9 x 9, outlined in black). Later colour changes do
  // not reach them.
  void SetClassPictures(const pelmark::RgbColor classColors[pelmark::RelationshipClassCount]);
  // Appends a row showing the picture of the class, the six texts, the
  // evidence texts and, for the table file, the pair's table line
  // (AppendPairTableLine).
  void AddRow(pelmark::RelationshipClass relationship, const pelmark::PairRow& row,
              const pelmark::EvidenceRow& evidence, const std::string& tableLine);
  // A row without evidence: its evidence cells are empty and it has no
  // table line.
  void AddRow(pelmark::RelationshipClass relationship, const pelmark::PairRow& row);

  int RowCount() const { return static_cast<int>(rows.size()); }
  // The picture of the class as drawn by SetClassPictures (none before).
  QIcon ClassPicture(pelmark::RelationshipClass relationship) const;

  // One class picture: a 9 x 9 rectangle filled with color and outlined
  // with a black one-pixel pen.
  static QPixmap DrawClassPicture(pelmark::RgbColor color);

 public slots:
  // Asks for a file name and writes the selected rows when any is
  // selected, all rows otherwise, in list order: as the pair table when the
  // name ends in ".tsv" (any case), as the pair summary otherwise. A file
  // that cannot be written gets an error box and no half-written content.
  void SaveButtonClick();
  // Hides the window.
  void CloseButtonClick();

 private:
  // Lays out the list above the two buttons at the bottom right.
  void FormCreate();
  // The rows to save: the selected ones, or all when none is selected.
  std::vector<pelmark::PairRow> RowsToSave() const;
  // The table text of the rows to save: header and their table lines.
  std::string TableToSave() const;

  QTreeWidget* ListView = nullptr;
  QPushButton* SaveButton = nullptr;
  QPushButton* CloseButton = nullptr;
  QList<QIcon> ImageList;
  std::vector<pelmark::PairRow> rows;   // the texts of each list row, in list order
  std::vector<std::string> tableLines;  // the table line of each list row
};

#endif  // PELMARK_UI_DETAILUNIT_H_
