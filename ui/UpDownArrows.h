// UpDownArrows: a pair of small arrow buttons bound to a line edit, moving
// the integer in the edit by one between a minimum and a maximum, without
// wrapping. Unlike a spin box it never limits what is typed into the edit:
// any text, out of range, negative or not a number, stays as typed. An arrow
// first reads the edit (0 for text that is not an integer), brings that into
// the range, then steps.
#ifndef PELMARK_UI_UPDOWNARROWS_H_
#define PELMARK_UI_UPDOWNARROWS_H_

#include <QWidget>

class QLineEdit;
class QToolButton;

class UpDownArrows : public QWidget {
  Q_OBJECT

 public:
  // The arrows write into edit, which is not owned.
  UpDownArrows(QLineEdit* edit, QWidget* parent = nullptr);

  void SetRange(int minimum, int maximum);
  int Minimum() const { return minimum; }
  int Maximum() const { return maximum; }

 public slots:
  void StepUp();
  void StepDown();

 private:
  // Reads the edit, brings the value into the range, adds step and clamps
  // again, then writes the value back.
  void Step(int step);

  QLineEdit* edit;  // not owned
  QToolButton* upButton = nullptr;
  QToolButton* downButton = nullptr;
  int minimum = 0;
  int maximum = 0;
};

#endif  // PELMARK_UI_UPDOWNARROWS_H_
