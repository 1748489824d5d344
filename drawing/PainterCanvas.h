// PainterCanvas: the chart's Canvas on a QPainter, for the screen, the
// printer, image files (QImage), SVG (QSvgGenerator) and PDF (QPdfWriter).
//
// Coordinates are the painter's own (device pixels without a transform).
// Font faces named by the chart are mapped to metric-compatible faces that
// are commonly installed ("Arial" -> "Liberation Sans", "Courier New" ->
// "Liberation Mono"), with the named face and a style hint as fallbacks.
// Font heights are pixel sizes (the em height). The painter is not owned
// and must stay active while the canvas is used; the canvas changes the
// painter's pen, brush and font.
#ifndef PELMARK_UI_PAINTERCANVAS_H_
#define PELMARK_UI_PAINTERCANVAS_H_

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QPoint>

#include "lib/Canvas.h"

class QPainter;

namespace pelmark {

class PainterCanvas : public Canvas {
 public:
  // System colours are resolved from the application's palette (a plain
  // light grey without an application).
  explicit PainterCanvas(QPainter* painter);
  // System colours are resolved from palette.
  PainterCanvas(QPainter* painter, const QPalette& palette);

  void SetPenColor(RgbColor color) override;
  void SetBrushColor(RgbColor color) override;
  void SetFontName(const char* name) override;
  void SetFontHeight(int pixels) override;
  void SetFontBold(bool bold) override;
  int TextWidth(const char* text) override;
  int TextHeight(const char* text) override;
  void TextOut(int x, int y, const char* text) override;
  void TextOutUp(int x, int y, const char* text) override;
  void MoveTo(int x, int y) override;
  void LineTo(int x, int y) override;
  void Rectangle(int x1, int y1, int x2, int y2) override;

  // The Qt colour of a canvas colour: 0x00RRGGBB, or ButtonFaceColor as the
  // palette's window background (the colour around the chart's frame).
  static QColor ToQColor(RgbColor color, const QPalette& palette);
  // A font for a face name of the chart or of the classic dialogs ("Arial",
  // "Courier New", "MS Sans Serif"; other names are used as they are) with
  // the given em height in pixels.
  static QFont MapFont(const char* faceName, int pixelHeight, bool bold);

 private:
  void ApplyFont();

  QPainter* painter_;  // not owned
  QPalette palette_;
  QColor penColor_;
  QColor brushColor_;
  QString fontName_;
  int fontHeight_ = 12;
  bool fontBold_ = false;
  QPoint position_;
};

}  // namespace pelmark

#endif  // PELMARK_UI_PAINTERCANVAS_H_
