// TWaitForm: the progress window ("Please Wait...") shown while a pedigree
// is analysed. It is the desktop program's ProgressSink.
//
// The analysis runs inside the Load button's handler and never returns to
// the event loop, so the window draws itself: showing it and moving the
// bar repaint at once, and let the window system deliver paint events (no
// user input) at most every few tens of milliseconds.
#ifndef PELMARK_UI_WAITUNIT_H_
#define PELMARK_UI_WAITUNIT_H_

#include <QDialog>
#include <QElapsedTimer>

#include "analysis/Progress.h"

class QProgressBar;

class TWaitForm : public QDialog, public ProgressSink {
  Q_OBJECT

 public:
  explicit TWaitForm(QWidget* parent = nullptr);

  // ProgressSink: the bar's maximum and position, and showing the window
  // without blocking.
  void SetMaximum(int maximum) override;
  void SetPosition(int position) override;
  void Show() override;
  void Hide() override;

  int BarMaximum() const;
  int BarPosition() const;

 protected:
  // The window has no close button; Escape does not close it either.
  // (Close requests are not refused: the application closes every window
  // when it quits, and a refusal would keep it running.)
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // Lets pending paint and window-system events through, when the last
  // time was long enough ago (or always when force).
  void LetWindowDraw(bool force);

  QProgressBar* Bar = nullptr;
  QElapsedTimer sinceLastDraw;
};

#endif  // PELMARK_UI_WAITUNIT_H_
