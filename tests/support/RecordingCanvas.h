// RecordingCanvas: a Canvas for tests that draws nothing and records every
// call with its arguments and the drawing state at that moment.
//
// Text metrics follow a simple fixed rule so tests can work out the
// expected pixels by hand, for a font of em height h:
//   TextWidth(text)  = (number of characters) * h * 6 / 10
//   TextHeight(text) = h * 115 / 100
// (integer arithmetic, truncated). The font name and style do not matter.
// Header-only so both the core tests and the Qt tests can use it.
#ifndef PELMARK_TESTS_SUPPORT_RECORDINGCANVAS_H_
#define PELMARK_TESTS_SUPPORT_RECORDINGCANVAS_H_

#include <cstring>
#include <string>
#include <vector>

#include "lib/Canvas.h"

class RecordingCanvas : public pelmark::Canvas {
 public:
  enum class Op {
    PenColor, BrushColor, FontName, FontHeight, FontBold, TextOut, MoveTo, LineTo, Rectangle,
    TextOutUp
  };

  // One call. a, b, c, d hold the integer arguments in order (x, y for
  // text and lines; x1, y1, x2, y2 for rectangles; the height or the bold
  // flag for font calls), color the colour argument, text the text.
  // penColor to fontBold are the state after the call.
  struct Call {
    Op op;
    int a = 0, b = 0, c = 0, d = 0;
    pelmark::RgbColor color = 0;
    std::string text;
    pelmark::RgbColor penColor = 0;
    pelmark::RgbColor brushColor = 0;
    std::string fontName;
    int fontHeight = 0;
    bool fontBold = false;
  };

  static int WidthFor(const char* text, int fontHeight) {
    return static_cast<int>(std::strlen(text)) * fontHeight * 6 / 10;
  }
  static int HeightFor(int fontHeight) { return fontHeight * 115 / 100; }

  void SetPenColor(pelmark::RgbColor color) override {
    pen_ = color;
    Record(Op::PenColor).color = color;
  }
  void SetBrushColor(pelmark::RgbColor color) override {
    brush_ = color;
    Record(Op::BrushColor).color = color;
  }
  void SetFontName(const char* name) override {
    fontName_ = name;
    Record(Op::FontName).text = name;
  }
  void SetFontHeight(int pixels) override {
    fontHeight_ = pixels;
    Record(Op::FontHeight).a = pixels;
  }
  void SetFontBold(bool bold) override {
    fontBold_ = bold;
    Record(Op::FontBold).a = bold ? 1 : 0;
  }
  int TextWidth(const char* text) override { return WidthFor(text, fontHeight_); }
  int TextHeight(const char*) override { return HeightFor(fontHeight_); }
  void TextOut(int x, int y, const char* text) override {
    Call& call = Record(Op::TextOut);
    call.a = x;
    call.b = y;
    call.text = text;
  }
  void TextOutUp(int x, int y, const char* text) override {
    Call& call = Record(Op::TextOutUp);
    call.a = x;
    call.b = y;
    call.text = text;
  }
  void MoveTo(int x, int y) override {
    Call& call = Record(Op::MoveTo);
    call.a = x;
    call.b = y;
  }
  void LineTo(int x, int y) override {
    Call& call = Record(Op::LineTo);
    call.a = x;
    call.b = y;
  }
  void Rectangle(int x1, int y1, int x2, int y2) override {
    Call& call = Record(Op::Rectangle);
    call.a = x1;
    call.b = y1;
    call.c = x2;
    call.d = y2;
  }

  // The recorded calls of one kind, in order.
  std::vector<Call> Calls(Op op) const {
    std::vector<Call> found;
    for (const Call& call : calls) {
      if (call.op == op) found.push_back(call);
    }
    return found;
  }
  // The texts drawn, in order.
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const Call& call : calls) {
      if (call.op == Op::TextOut) texts.push_back(call.text);
    }
    return texts;
  }

  std::vector<Call> calls;

 private:
  Call& Record(Op op) {
    Call call;
    call.op = op;
    call.penColor = pen_;
    call.brushColor = brush_;
    call.fontName = fontName_;
    call.fontHeight = fontHeight_;
    call.fontBold = fontBold_;
    calls.push_back(call);
    return calls.back();
  }

  pelmark::RgbColor pen_ = pelmark::BlackColor;
  pelmark::RgbColor brush_ = pelmark::WhiteColor;
  std::string fontName_;
  int fontHeight_ = 0;
  bool fontBold_ = false;
};

#endif  // PELMARK_TESTS_SUPPORT_RECORDINGCANVAS_H_
