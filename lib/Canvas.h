// Canvas: the drawing surface the chart is drawn on (screen, printer, image
// file, or a recording canvas in tests). The core draws only through it.
//
// Coordinates are integer device pixels with y growing downwards. Colours
// are 0x00RRGGBB; a value whose top byte is 0xFF names a system colour
// (ButtonFaceColor) that the implementation resolves.
#ifndef PELMARK_LIB_CANVAS_H_
#define PELMARK_LIB_CANVAS_H_

#include <cstdint>

namespace pelmark {

typedef uint32_t RgbColor;

const RgbColor ButtonFaceColor = 0xFF00000Fu;  // the system's button face
const RgbColor BlackColor = 0x000000u;
const RgbColor WhiteColor = 0xFFFFFFu;

class Canvas {
 public:
  virtual ~Canvas() = default;

  virtual void SetPenColor(RgbColor color) = 0;
  virtual void SetBrushColor(RgbColor color) = 0;
  // Font face name, character (em) height in pixels, and style.
  virtual void SetFontName(const char* name) = 0;
  virtual void SetFontHeight(int pixels) = 0;
  virtual void SetFontBold(bool bold) = 0;
  // Size of text in the current font.
  virtual int TextWidth(const char* text) = 0;
  virtual int TextHeight(const char* text) = 0;
  // Draws text with its top-left corner at (x, y), on a background painted
  // in the brush colour; the text itself is black.
  virtual void TextOut(int x, int y, const char* text) = 0;
  // Draws text turned a quarter counter-clockwise, reading upwards, on a
  // background painted in the brush colour: the turned box spans x to
  // x + TextHeight across and y - TextWidth to y down (so (x, y) is its
  // bottom-left corner). A canvas that cannot turn text writes it across.
  virtual void TextOutUp(int x, int y, const char* text) { TextOut(x, y, text); }
  // Draws a line in the pen colour from the current position to (x, y).
  virtual void MoveTo(int x, int y) = 0;
  virtual void LineTo(int x, int y) = 0;
  // Rectangle with corners (x1, y1) and (x2, y2), right and bottom edges
  // excluded, outlined with the pen and filled with the brush.
  virtual void Rectangle(int x1, int y1, int x2, int y2) = 0;
};

}  // namespace pelmark

#endif  // PELMARK_LIB_CANVAS_H_
