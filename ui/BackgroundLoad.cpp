#include "ui/BackgroundLoad.h"

#include <QEventLoop>
#include <QThread>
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

void BackgroundLoad::Run(TWaitForm* window,
                         const std::function<void(ProgressSink* sink)>& work) {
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

  // Up before the work starts, so that a Cancel clicked as soon as it
  // shows is seen by the work's first check.
  const Qt::WindowModality modality = window->windowModality();
  window->setWindowModality(Qt::ApplicationModal);
  window->SetDrawnByEventLoop(true);
  window->Show();

  std::exception_ptr escaped;
  QEventLoop loop;
  std::unique_ptr<QThread> worker(QThread::create([&work, &progress, &escaped] {
    try {
      work(&progress);
    } catch (...) {
      escaped = std::current_exception();
    }
  }));
  QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit,
                   Qt::QueuedConnection);
  thread = worker.get();
  worker->start();
  loop.exec();
  if (!worker->isFinished()) progress.RequestStop();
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
