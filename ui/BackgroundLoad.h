// BackgroundLoad: runs a long analysis on a worker thread while the window
// stays alive. The calling (user-interface) thread keeps its event loop
// running, so every window repaints; the progress window, shown modally,
// follows the analysis' progress through queued calls, and its Cancel
// button asks the analysis to stop. The work writes only into what it owns
// (a new store), so what the windows show stays as it was until the caller
// takes the result on its own thread.
#ifndef PELMARK_UI_BACKGROUNDLOAD_H_
#define PELMARK_UI_BACKGROUNDLOAD_H_

#include <QObject>
#include <atomic>
#include <functional>

#include "analysis/Progress.h"

class TWaitForm;

// The ProgressSink the worker thread reports to: each call is handed to
// the user-interface thread as a signal (queued), and StopRequested reads
// a flag that thread sets. Show waits until the progress window is up.
class LoadProgress : public QObject, public ProgressSink {
  Q_OBJECT

 public:
  void SetMaximum(int maximum) override { emit maximumChanged(maximum); }
  void SetPosition(int position) override { emit positionChanged(position); }
  void Show() override { emit showRequested(); }
  void Hide() override { emit hideRequested(); }
  bool StopRequested() /*override*/ { return stop.load(std::memory_order_relaxed); }

  // Any thread: asks the work to stop at its next check.
  void RequestStop() { stop.store(true, std::memory_order_relaxed); }

 signals:
  void maximumChanged(int maximum);
  void positionChanged(int position);
  void showRequested();
  void hideRequested();

 private:
  std::atomic<bool> stop{false};
};

// Runs work(sink) on a new thread, sink reporting to form, and returns when
// work has returned, having run the calling thread's event loop meanwhile.
// form is modal while it shows (the other windows repaint but take no
// input) and is hidden when the work ends.
void RunInBackground(TWaitForm* form, const std::function<void(ProgressSink* sink)>& work);

#endif  // PELMARK_UI_BACKGROUNDLOAD_H_
