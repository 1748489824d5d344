// TWaitForm: the progress window ("Please Wait...") shown while a pedigree
// is analysed, with a "Cancel" button below the bar that asks the analysis
// to stop. It is a ProgressSink.
//
// Called on the thread that runs the analysis when that is the window's
// own thread (no event loop running), the window draws itself: showing it
// and moving the bar repaint at once, and let the window system deliver
// paint events (no user input) at most every few tens of milliseconds. An
// analysis on a worker thread reaches it through a LoadProgress
// (BackgroundLoad.h) instead.
#ifndef PELMARK_UI_WAITUNIT_H_
#define PELMARK_UI_WAITUNIT_H_

#include <QDialog>
#include <QElapsedTimer>

#include "analysis/Progress.h"

class QProgressBar;
class QPushButton;

class TWaitForm : public QDialog, public pelmark::ProgressSink {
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

  // Whether Cancel was clicked since the window was last shown.
  bool CancelClicked() const { return cancelClicked; }

  // While on (an analysis on a worker thread, the event loop running), the
  // window leaves its drawing to the event loop: showing it and moving the
  // bar process no events.
  void SetDrawnByEventLoop(bool on) { drawnByEventLoop = on; }

 signals:
  // Cancel was clicked: the analysis should stop.
  void cancelRequested();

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
  QPushButton* CancelButton = nullptr;
  QElapsedTimer sinceLastDraw;
  bool cancelClicked = false;
  bool drawnByEventLoop = false;
};

#endif  // PELMARK_UI_WAITUNIT_H_
