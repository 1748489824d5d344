// Screen sizes of the forms' designs. The forms were laid out in pixels at
// a fixed design resolution; these helpers turn those numbers into the
// screen's logical pixels, the way the classic form library scaled a form
// to the screen, and give the forms their common dialog font.
#ifndef PELMARK_UI_FORMMETRICS_H_
#define PELMARK_UI_FORMMETRICS_H_

#include <QFont>

class QWidget;

// A size designed at 120 pixels per inch, in logical screen pixels
// (rounded to the nearest).
int FromDesign120(int pixels);
// A size designed at 96 pixels per inch, in logical screen pixels.
int FromDesign96(int pixels);

// Sets widget's geometry from a design position and size given in pixels
// at 120 (or 96) pixels per inch.
void PlaceFromDesign120(QWidget* widget, int left, int top, int width, int height);
void PlaceFromDesign96(QWidget* widget, int left, int top, int width, int height);

// The forms' font: a plain sans-serif face of 8 points, standing in for the
// classic dialog face "MS Sans Serif".
QFont FormFont();

#endif  // PELMARK_UI_FORMMETRICS_H_
