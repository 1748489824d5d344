// TPersonsForm: the "Persons" window listing every person of the load,
// most suspect first (PersonSuspects.h): person, score, reason, pairs,
// outlying pairs, Mendel errors and markers tested as a child, worst
// partner. Choosing a row tells the owner which person to show; the
// window keeps texts only, nothing of the pair store. Shown without
// blocking; closing hides it.
#ifndef PELMARK_UI_PERSONSUNIT_H_
#define PELMARK_UI_PERSONSUNIT_H_

#include <QString>
#include <QWidget>
#include <vector>

#include "analysis/PersonSuspects.h"
#include "pedigree/Pedigree.h"

class QPushButton;
class QTreeWidget;

class TPersonsForm : public QWidget {
  Q_OBJECT

 public:
  // A window owned by owner (destroyed with it).
  explicit TPersonsForm(QWidget* owner);

  // Replaces the rows with the persons of pedigree in the order given.
  void Fill(const pelmark::Pedigree& pedigree, const std::vector<pelmark::PersonSuspect>& persons);
  // Empties the list.
  void Clear();

  int RowCount() const;
  QString RowText(int row, int column) const;
  // Makes row the current one (-1: none), as a click does.
  void ChooseRow(int row);

 signals:
  // The person (pedigree index) of the row chosen; -1 when none is.
  void personChosen(int person);

 public slots:
  void CloseButtonClick();

 protected:
  // A hidden window chooses no one.
  void hideEvent(QHideEvent* event) override;

 private:
  QTreeWidget* ListView = nullptr;
  QPushButton* CloseButton = nullptr;
  std::vector<int> personOfRow;
};

#endif  // PELMARK_UI_PERSONSUNIT_H_
