// The chart's Canvas on a QPainter.
#include "drawing/PainterCanvas.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPen>
#include <QRect>
#include <QStringList>

namespace pelmark {

namespace {

// Without an application there is no palette; the classic button face grey
// stands in for it.
QPalette DefaultPalette() {
  if (qGuiApp != nullptr) return QGuiApplication::palette();
  return QPalette(QColor(240, 240, 240));
}

QString FromCanvasText(const char* text) { return QString::fromUtf8(text != nullptr ? text : ""); }

}  // namespace

PainterCanvas::PainterCanvas(QPainter* painter) : PainterCanvas(painter, DefaultPalette()) {}

PainterCanvas::PainterCanvas(QPainter* painter, const QPalette& palette)
    : painter_(painter), palette_(palette), penColor_(Qt::black), brushColor_(Qt::white) {
  ApplyFont();
}

QColor PainterCanvas::ToQColor(RgbColor color, const QPalette& palette) {
  // The top byte marks a system colour; the only one the chart uses is the
  // button face, the background of the window around the chart.
  if ((color >> 24) == 0xFF) return palette.color(QPalette::Active, QPalette::Window);
  return QColor((color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF);
}

QFont PainterCanvas::MapFont(const char* faceName, int pixelHeight, bool bold) {
  QString name = FromCanvasText(faceName);
  QStringList families;
  QFont::StyleHint hint = QFont::AnyStyle;
  if (name.compare(QLatin1String("Arial"), Qt::CaseInsensitive) == 0 ||
      name.compare(QLatin1String("MS Sans Serif"), Qt::CaseInsensitive) == 0) {
    families << QStringLiteral("Liberation Sans") << name << QStringLiteral("Arial")
             << QStringLiteral("Helvetica");
    hint = QFont::SansSerif;
  } else if (name.compare(QLatin1String("Courier New"), Qt::CaseInsensitive) == 0) {
    families << QStringLiteral("Liberation Mono") << name << QStringLiteral("Courier");
    hint = QFont::Monospace;
  } else {
    families << name;
  }
  QFont font;
  font.setFamilies(families);
  font.setStyleHint(hint);
  font.setPixelSize(pixelHeight > 0 ? pixelHeight : 1);
  font.setBold(bold);
  return font;
}

void PainterCanvas::ApplyFont() {
  painter_->setFont(MapFont(fontName_.toUtf8().constData(), fontHeight_, fontBold_));
}

void PainterCanvas::SetPenColor(RgbColor color) { penColor_ = ToQColor(color, palette_); }

void PainterCanvas::SetBrushColor(RgbColor color) { brushColor_ = ToQColor(color, palette_); }

void PainterCanvas::SetFontName(const char* name) {
  fontName_ = FromCanvasText(name);
  ApplyFont();
}

void PainterCanvas::SetFontHeight(int pixels) {
  fontHeight_ = pixels;
  ApplyFont();
}

void PainterCanvas::SetFontBold(bool bold) {
  fontBold_ = bold;
  ApplyFont();
}

int PainterCanvas::TextWidth(const char* text) {
  return painter_->fontMetrics().horizontalAdvance(FromCanvasText(text));
}

int PainterCanvas::TextHeight(const char*) { return painter_->fontMetrics().height(); }

// The text cell (advance width by font height) is filled with the brush
// colour first, as an opaque text background, then the text is drawn in
// black with its top at y.
void PainterCanvas::TextOut(int x, int y, const char* text) {
  QString s = FromCanvasText(text);
  QFontMetrics metrics = painter_->fontMetrics();
  painter_->fillRect(QRect(x, y, metrics.horizontalAdvance(s), metrics.height()), brushColor_);
  painter_->setPen(QPen(Qt::black));
  painter_->drawText(QPoint(x, y + metrics.ascent()), s);
}

void PainterCanvas::TextOutUp(int x, int y, const char* text) {
  QString s = FromCanvasText(text);
  QFontMetrics metrics = painter_->fontMetrics();
  painter_->save();
  painter_->translate(x, y);
  painter_->rotate(-90);
  painter_->fillRect(QRect(0, 0, metrics.horizontalAdvance(s), metrics.height()), brushColor_);
  painter_->setPen(QPen(Qt::black));
  painter_->drawText(QPoint(0, metrics.ascent()), s);
  painter_->restore();
}

void PainterCanvas::MoveTo(int x, int y) { position_ = QPoint(x, y); }

void PainterCanvas::LineTo(int x, int y) {
  QPen pen(penColor_);
  pen.setWidth(1);
  painter_->setPen(pen);
  painter_->drawLine(position_, QPoint(x, y));
  position_ = QPoint(x, y);
}

// Covers columns min(x1, x2) to max(x1, x2) - 1 and the rows likewise: the
// right and bottom edges are excluded. The outline is one pixel wide in the
// pen colour, the inside is filled with the brush colour. Drawn with
// rectangle fills so the pixels are exact on every paint device.
void PainterCanvas::Rectangle(int x1, int y1, int x2, int y2) {
  int left = qMin(x1, x2), right = qMax(x1, x2);
  int top = qMin(y1, y2), bottom = qMax(y1, y2);
  int width = right - left, height = bottom - top;
  if (width <= 0 || height <= 0) return;
  painter_->fillRect(QRect(left, top, width, height), brushColor_);
  painter_->fillRect(QRect(left, top, width, 1), penColor_);
  painter_->fillRect(QRect(left, bottom - 1, width, 1), penColor_);
  painter_->fillRect(QRect(left, top, 1, height), penColor_);
  painter_->fillRect(QRect(right - 1, top, 1, height), penColor_);
}

}  // namespace pelmark
