// BackgroundLoad: runs the long part of a load (reading, analysis, scoring)
// or of a rescoring on a worker thread while the window stays alive. The calling
// (user-interface) thread keeps its event loop running, so every window
// repaints and timers fire; the progress window, shown modally for the
// whole work, follows the analysis' progress through queued calls, and its
// Cancel button asks the work to stop. The work writes only into what it
// owns (a new store), so what the windows show stays as it was until the
// caller takes the result on its own thread.
#ifndef PELMARK_UI_BACKGROUNDLOAD_H_
#define PELMARK_UI_BACKGROUNDLOAD_H_

#include <QObject>
#include <atomic>
#include <chrono>
#include <functional>

#include "analysis/Progress.h"

class QThread;
class TWaitForm;

// The ProgressSink the worker thread reports to: the bar's maximum and
// position are handed to the user-interface thread as signals (queued),
// and StopRequested reads a flag any thread may set. Show and Hide do
// nothing: the progress window stays up for the whole work, put up and
// taken down by BackgroundLoad.
class LoadProgress : public QObject, public pelmark::ProgressSink {
  Q_OBJECT

 public:
  void SetMaximum(int maximum) override { emit maximumChanged(maximum); }
  void SetPosition(int position) override { emit positionChanged(position); }
  void Show() override {}
  void Hide() override {}
  bool StopRequested() override { return stop.load(std::memory_order_relaxed); }

  // Any thread: asks the work to stop at its next check.
  void RequestStop() { stop.store(true, std::memory_order_relaxed); }

 signals:
  void maximumChanged(int maximum);
  void positionChanged(int position);

 private:
  std::atomic<bool> stop{false};
};

// One load at a time, on a worker thread. Lives on the user-interface
// thread; not copyable.
class BackgroundLoad {
 public:
  BackgroundLoad() = default;
  // Asks a running work to stop and waits for it.
  ~BackgroundLoad();
  BackgroundLoad(const BackgroundLoad&) = delete;
  BackgroundLoad& operator=(const BackgroundLoad&) = delete;

  // Runs work(sink) on a new thread, sink reporting to window, and returns
  // when work has returned, having run the calling thread's event loop
  // meanwhile. The window is shown application-modal before the work
  // starts (the other windows repaint but take no input) and hidden when
  // it ends. Should the event loop end early (the application quits), the
  // work is asked to stop and waited for. An exception that escapes work
  // is thrown again here, on the calling thread. Without a window the work
  // runs on the calling thread, with no sink.
  //
  // With showAfter above zero the window waits that long: a short work
  // ends without it, so no window flashes up. Until it shows, the calling
  // thread still repaints but holds back the user's input (keys, clicks),
  // which reaches the windows once the work is done or the window is up.
  void Run(TWaitForm* window, const std::function<void(pelmark::ProgressSink* sink)>& work,
           std::chrono::milliseconds showAfter = std::chrono::milliseconds(0));

  // A work is running (Run has not returned).
  bool Running() const { return running != nullptr; }
  // Asks the running work, if any, to stop at its next check; Run then
  // returns once it has.
  void RequestStop();

 private:
  LoadProgress* running = nullptr;
  QThread* thread = nullptr;
};

#endif  // PELMARK_UI_BACKGROUNDLOAD_H_
