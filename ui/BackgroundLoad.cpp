#include "ui/BackgroundLoad.h"

#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <exception>
#include <memory>

#include "ui/Waitunit.h"

using namespace pelmark;

BackgroundLoad::~BackgroundLoad() {
  RequestStop();
  if (thread != nullptr) thread->wait();
}

void BackgroundLoad::RequestStop() {
  if (running != nullptr) running->RequestStop();
}

void BackgroundLoad::Run(TWaitForm* window, const std::function<void(ProgressSink* sink)>& work,
                         std::chrono::milliseconds showAfter) {
  if (window == nullptr) {
    work(nullptr);
    return;
  }
  LoadProgress progress;
  QObject::connect(&progress, &LoadProgress::maximumChanged, window, &TWaitForm::SetMaximum,
                   Qt::QueuedConnection);
  QObject::connect(&progress, &LoadProgress::positionChanged, window, &TWaitForm::SetPosition,
                   Qt::QueuedConnection);
  const QMetaObject::Connection cancel = QObject::connect(
      window, &TWaitForm::cancelRequested, window, [&progress] { progress.RequestStop(); });
  running = &progress;

  const Qt::WindowModality modality = window->windowModality();
  auto showWindow = [window] {
    window->setWindowModality(Qt::ApplicationModal);
    window->SetDrawnByEventLoop(true);
    window->Show();
  };
  // Up before the work starts, so that a Cancel clicked as soon as it
  // shows is seen by the work's first check.
  if (showAfter.count() <= 0) showWindow();

  std::exception_ptr escaped;
  QEventLoop loop;
  // Set on this thread once the worker has finished, so that the loop
  // cannot miss the end of the work between its two runs.
  bool finished = false;
  std::unique_ptr<QThread> worker(QThread::create([&work, &progress, &escaped] {
    try {
      work(&progress);
    } catch (...) {
      escaped = std::current_exception();
    }
  }));
  QObject::connect(
      worker.get(), &QThread::finished, &loop,
      [&loop, &finished] {
        finished = true;
        loop.quit();
      },
      Qt::QueuedConnection);
  thread = worker.get();
  worker->start();
  if (showAfter.count() > 0) {
    QTimer::singleShot(showAfter, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!finished) showWindow();
  }
  if (!finished) loop.exec();
  if (!finished) progress.RequestStop();
  worker->wait();
  thread = nullptr;
  running = nullptr;

  QObject::disconnect(cancel);
  QObject::disconnect(&progress, nullptr, window, nullptr);
  window->Hide();
  window->SetDrawnByEventLoop(false);
  window->setWindowModality(modality);
  if (escaped) std::rethrow_exception(escaped);
}
