/*
 * Keeps one colour and paints it as a box; SetColor only schedules the repaint, and a mouse
 * release is passed on as a signal.
 */
#include "ui/ColorShape.h"

#include <QMouseEvent>
#include <QPainter>

ColorShape::ColorShape(const QColor& color, QWidget* parent) : QWidget(parent), color(color) {}

void ColorShape::SetColor(const QColor& color) {
  this->color = color;
  update();
}

void ColorShape::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.setPen(Qt::black);
  painter.setBrush(color);
  // The outline reaches one pixel beyond the given size, so the full width would lose its right
  // and bottom edges.
  painter.drawRect(0, 0, width() - 1, height() - 1);
}

void ColorShape::mouseReleaseEvent(QMouseEvent* event) {
  emit mouseReleased();
  event->accept();
}
