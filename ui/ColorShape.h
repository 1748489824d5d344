// ColorShape: a legend shape, a rectangle filled with one colour and
// outlined in black, that reports a mouse button released over it.
#ifndef PELMARK_UI_COLORSHAPE_H_
#define PELMARK_UI_COLORSHAPE_H_

#include <QColor>
#include <QWidget>

class ColorShape : public QWidget {
  Q_OBJECT

 public:
  explicit ColorShape(const QColor& color, QWidget* parent = nullptr);

  // The fill colour; setting it repaints the shape.
  void SetColor(const QColor& color);
  QColor Color() const { return color; }

 signals:
  // A mouse button pressed on the shape went up (wherever the pointer is).
  void mouseReleased();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QColor color;
};

#endif  // PELMARK_UI_COLORSHAPE_H_
