// ProgressSink: how a long analysis reports its progress to whoever shows
// it (the desktop program's progress window, the batch tool's progress bar).
// The core calls it from the thread that runs the analysis; a sink that
// draws must do so without help from an event loop.
#ifndef PELMARK_ANALYSIS_PROGRESS_H_
#define PELMARK_ANALYSIS_PROGRESS_H_

class ProgressSink {
 public:
  virtual ~ProgressSink() = default;
  virtual void SetMaximum(int maximum) = 0;
  virtual void SetPosition(int position) = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
};

// Installs sink (nullptr: progress is not reported) and returns the previous
// one. The sink is not owned.
ProgressSink* SetProgressSink(ProgressSink* sink);
// The installed sink, or nullptr.
ProgressSink* CurrentProgressSink();

#endif  // PELMARK_ANALYSIS_PROGRESS_H_
