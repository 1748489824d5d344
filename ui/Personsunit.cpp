/*
 * Lists persons in a tree widget used as a flat table and reports the chosen one by its pedigree
 * index. Fill turns each PersonSuspect into a row of texts and puts its person into personOfRow at
 * the same position. A click, an arrow key or ChooseRow changes the current item; the handler
 * connected in the constructor then looks the row up in personOfRow and emits personChosen. Rows
 * and personOfRow must therefore keep the same order and length.
 */
#include "ui/Personsunit.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "analysis/PairList.h"
#include "ui/FormMetrics.h"

using namespace pelmark;

TPersonsForm::TPersonsForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setObjectName(QStringLiteral("PersonsForm"));
  setWindowTitle(QStringLiteral("Persons"));
  setFont(FormFont());
  ListView = new QTreeWidget(this);
  ListView->setObjectName(QStringLiteral("ListView"));
  ListView->setRootIsDecorated(false);
  ListView->setItemsExpandable(false);
  ListView->setUniformRowHeights(true);
  ListView->setAllColumnsShowFocus(true);
  // Sorting would move rows away from their places in personOfRow, and a choice would name the
  // wrong person.
  ListView->setSortingEnabled(false);
  ListView->setSelectionMode(QAbstractItemView::SingleSelection);
  ListView->setSelectionBehavior(QAbstractItemView::SelectRows);
  ListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ListView->setHeaderLabels({QStringLiteral("Person"), QStringLiteral("Score"),
                             QStringLiteral("Reason"), QStringLiteral("Pairs"),
                             QStringLiteral("Outlying"), QStringLiteral("Mendel Errors"),
                             QStringLiteral("Tested"), QStringLiteral("Worst Partner")});
  ListView->header()->setStretchLastSection(false);
  ListView->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  connect(ListView, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
    // With persons 7 and 3 filled in that order, choosing row 1 emits 3; no current item emits -1.
    const int row = item == nullptr ? -1 : ListView->indexOfTopLevelItem(item);
    emit personChosen(row < 0 ? -1 : personOfRow[static_cast<size_t>(row)]);
  });

  CloseButton = new QPushButton(QStringLiteral("Close"), this);
  CloseButton->setObjectName(QStringLiteral("CloseButton"));
  CloseButton->setFixedSize(FromDesign120(92), FromDesign120(31));
  connect(CloseButton, &QPushButton::clicked, this, &TPersonsForm::CloseButtonClick);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(CloseButton);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(FromDesign120(9), FromDesign120(10), FromDesign120(9),
                             FromDesign120(5));
  layout->setSpacing(FromDesign120(5));
  layout->addWidget(ListView, 1);
  layout->addLayout(buttons);
  resize(FromDesign120(760), FromDesign120(420));
}

void TPersonsForm::Fill(const Pedigree& pedigree, const std::vector<PersonSuspect>& persons) {
  Clear();
  QList<QTreeWidgetItem*> items;
  for (const PersonSuspect& s : persons) {
    // Indexes pedigree.persons directly, so a negative worst partner is tested below and shown as
    // an empty text instead.
    auto label = [&](int person) {
      return QString::fromUtf8(PersonLabel(*pedigree.persons[person]).Text());
    };
    auto* item = new QTreeWidgetItem(
        {label(s.person), QString::number(s.score, 'f', 2), QString::fromStdString(s.reason),
         QString::number(s.pairs), QString::number(s.outlyingPairs),
         QString::number(s.mendelErrors), QString::number(s.mendelTested),
         s.worstPartner < 0 ? QString() : label(s.worstPartner)});
    for (int column : {1, 3, 4, 5, 6}) item->setTextAlignment(column, Qt::AlignRight);
    items.append(item);
    personOfRow.push_back(s.person);
  }
  ListView->addTopLevelItems(items);
}

void TPersonsForm::Clear() {
  // Clearing would otherwise emit personChosen(-1) when a row is current; blocked, the owner hears
  // nothing of a clear or refill.
  const QSignalBlocker quiet(ListView);
  ListView->clear();
  personOfRow.clear();
}

int TPersonsForm::RowCount() const { return ListView->topLevelItemCount(); }

QString TPersonsForm::RowText(int row, int column) const {
  return ListView->topLevelItem(row)->text(column);
}

void TPersonsForm::ChooseRow(int row) {
  ListView->setCurrentItem(row < 0 ? nullptr : ListView->topLevelItem(row));
}

void TPersonsForm::CloseButtonClick() { hide(); }

void TPersonsForm::hideEvent(QHideEvent* event) {
  // If a row was current, the owner gets personChosen(-1), whether the button or the window's own
  // closing hid the form. The rows stay for the next showing.
  ChooseRow(-1);
  QWidget::hideEvent(event);
}
