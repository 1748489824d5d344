#include "ui/BackgroundLoad.h"

#include <QEventLoop>
#include <QThread>
#include <memory>

#include "ui/Waitunit.h"

void RunInBackground(TWaitForm* form, const std::function<void(ProgressSink* sink)>& work) {
  LoadProgress progress;
  const Qt::WindowModality modality = form->windowModality();
  form->setWindowModality(Qt::ApplicationModal);
  QObject::connect(&progress, &LoadProgress::maximumChanged, form, &TWaitForm::SetMaximum,
                   Qt::QueuedConnection);
  QObject::connect(&progress, &LoadProgress::positionChanged, form, &TWaitForm::SetPosition,
                   Qt::QueuedConnection);
  // The worker waits for the window to be up, so a Cancel clicked as soon
  // as it shows is seen by the work's next check.
  QObject::connect(&progress, &LoadProgress::showRequested, form, &TWaitForm::Show,
                   Qt::BlockingQueuedConnection);
  QObject::connect(&progress, &LoadProgress::hideRequested, form, &TWaitForm::Hide,
                   Qt::QueuedConnection);
  const QMetaObject::Connection cancel = QObject::connect(
      form, &TWaitForm::cancelRequested, form, [&progress] { progress.RequestStop(); });

  QEventLoop loop;
  std::unique_ptr<QThread> thread(QThread::create([&work, &progress] { work(&progress); }));
  QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit,
                   Qt::QueuedConnection);
  thread->start();
  loop.exec();
  thread->wait();

  QObject::disconnect(cancel);
  // Queued calls still on their way go with progress.
  QObject::disconnect(&progress, nullptr, form, nullptr);
  form->Hide();
  form->setWindowModality(modality);
}
