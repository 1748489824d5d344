#include "ui/OutlineBand.h"

#include <QPainter>

OutlineBand::OutlineBand(QWidget* parent) : QRubberBand(QRubberBand::Rectangle, parent) {
  // Nothing of the band's own background: the chart shows through.
  setAttribute(Qt::WA_NoSystemBackground);
  setAutoFillBackground(false);
}

void OutlineBand::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(QPen(palette().color(QPalette::WindowText), 1));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
