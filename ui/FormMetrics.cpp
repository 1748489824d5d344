/*
 * Scales design pixels by the ratio of the screen's logical resolution to the design's, asked
 * afresh on each call, and builds the forms' font.
 */
#include "ui/FormMetrics.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "drawing/PainterCanvas.h"

using namespace pelmark;

namespace {

// Logical dots per inch of the primary screen; 96 without a screen.
double ScreenDpi() {
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen != nullptr ? screen->logicalDotsPerInch() : 96.0;
}

int Scale(int pixels, double designDpi) {
  // On a 96 dpi screen a width of 233 designed at 120 gives 186.4, hence 186.
  return qRound(pixels * ScreenDpi() / designDpi);
}

}  // namespace

int FromDesign120(int pixels) { return Scale(pixels, 120.0); }

int FromDesign96(int pixels) { return Scale(pixels, 96.0); }

void PlaceFromDesign120(QWidget* widget, int left, int top, int width, int height) {
  // Each number is rounded by itself, so edges that touch in the design can end up a pixel apart.
  widget->setGeometry(FromDesign120(left), FromDesign120(top), FromDesign120(width),
                      FromDesign120(height));
}

void PlaceFromDesign96(QWidget* widget, int left, int top, int width, int height) {
  widget->setGeometry(FromDesign96(left), FromDesign96(top), FromDesign96(width),
                      FromDesign96(height));
}

QFont FormFont() {
  QFont font = PainterCanvas::MapFont("MS Sans Serif", 11, false);
  // Replaces the size that came with the mapped font.
  font.setPointSize(8);
  return font;
}
