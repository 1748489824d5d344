/*
 * Steps the integer shown in a line edit with two auto-repeating buttons. Clicks reach Step
 * through StepUp or StepDown; it reads the text afresh each time, so no copy of the value is kept
 * and SetRange leaves the text alone.
 */
#include "ui/UpDownArrows.h"

#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/NumberText.h"

UpDownArrows::UpDownArrows(QLineEdit* edit, QWidget* parent) : QWidget(parent), edit(edit) {
  upButton = new QToolButton(this);
  upButton->setArrowType(Qt::UpArrow);
  upButton->setAutoRepeat(true);
  upButton->setFocusPolicy(Qt::NoFocus);
  downButton = new QToolButton(this);
  downButton->setArrowType(Qt::DownArrow);
  downButton->setAutoRepeat(true);
  downButton->setFocusPolicy(Qt::NoFocus);
  for (QToolButton* button : {upButton, downButton}) {
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  }

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(upButton);
  layout->addWidget(downButton);

  connect(upButton, &QToolButton::clicked, this, &UpDownArrows::StepUp);
  connect(downButton, &QToolButton::clicked, this, &UpDownArrows::StepDown);
}

void UpDownArrows::SetRange(int minimum, int maximum) {
  this->minimum = minimum;
  // SetRange(5, 3) gives 5 to 5, as std::clamp needs a minimum no greater than the maximum.
  this->maximum = std::max(minimum, maximum);
}

void UpDownArrows::StepUp() { Step(1); }

void UpDownArrows::StepDown() { Step(-1); }

void UpDownArrows::Step(int step) {
  // With a range of 1 to 10 and 50 typed, down gives 9; stepping before clamping would give 10.
  int value = std::clamp(IntegerOrZero(edit->text()), minimum, maximum);
  value = std::clamp(value + step, minimum, maximum);
  edit->setText(QString::number(value));
}
