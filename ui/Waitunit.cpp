/*
 * Shows an analysis's progress and passes on a request to cancel. Show and SetPosition both end in
 * LetWindowDraw, which paints from inside the caller's work unless drawnByEventLoop is set. Show
 * also resets the Cancel state, so it must come before each new run.
 */
#include "ui/Waitunit.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

#include "ui/FormMetrics.h"

using namespace pelmark;

namespace {

// Least time between two rounds of event processing while the bar moves.
const int DrawIntervalMs = 40;

}  // namespace

TWaitForm::TWaitForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName(QStringLiteral("WaitForm"));
  setWindowTitle(QStringLiteral("Please Wait..."));
  setFont(FormFont());
  // The design's window, and room for Cancel below the bar.
  setFixedSize(FromDesign96(298), FromDesign96(30 + 32));
  Bar = new QProgressBar(this);
  Bar->setObjectName(QStringLiteral("Bar"));
  PlaceFromDesign96(Bar, 8, 8, 281, 16);
  Bar->setRange(0, 100);
  Bar->setValue(0);
  Bar->setTextVisible(false);
  CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
  CancelButton->setObjectName(QStringLiteral("CancelButton"));
  PlaceFromDesign96(CancelButton, 111, 32, 75, 25);
  connect(CancelButton, &QPushButton::clicked, this, [this] {
    cancelClicked = true;
    // Stays disabled until the next Show, so one showing emits cancelRequested at most once by
    // clicks.
    CancelButton->setEnabled(false);
    emit cancelRequested();
  });
  QScreen* screen = QGuiApplication::primaryScreen();
  QPoint origin = screen != nullptr ? screen->availableGeometry().topLeft() : QPoint();
  move(origin + QPoint(FromDesign96(404), FromDesign96(314)));
}

void TWaitForm::SetMaximum(int maximum) { Bar->setMaximum(maximum); }

void TWaitForm::SetPosition(int position) {
  Bar->setValue(position);
  LetWindowDraw(false);
}

void TWaitForm::Show() {
  cancelClicked = false;
  CancelButton->setEnabled(true);
  show();
  LetWindowDraw(true);
}

void TWaitForm::Hide() { hide(); }

int TWaitForm::BarMaximum() const { return Bar->maximum(); }

int TWaitForm::BarPosition() const { return Bar->value(); }

void TWaitForm::keyPressEvent(QKeyEvent* event) {
  // QDialog would reject, and so hide, the dialog on Escape.
  if (event->key() == Qt::Key_Escape) {
    event->ignore();
    return;
  }
  QDialog::keyPressEvent(event);
}

void TWaitForm::LetWindowDraw(bool force) {
  if (!isVisible() || drawnByEventLoop) return;
  // The timer is invalid before the first draw, which therefore goes through. After a draw, a move
  // 39 ms later is skipped and one at 40 ms draws.
  if (!force && sinceLastDraw.isValid() && sinceLastDraw.elapsed() < DrawIntervalMs) return;
  Bar->repaint();
  // Clicks stay queued, but timers and other posted events can run here, inside the caller's
  // SetPosition or Show.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  sinceLastDraw.start();
}
