// Chart drawing on a recording canvas: layout arithmetic, ticks, squares,
// filters and the recorded mapping; the outline colour and number format.
#include "analysis/ChartDrawing.h"
#include "analysis/PairScoring.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "tests/support/RecordingCanvas.h"
#include "tests/support/TestPairs.h"

using namespace pelmark;
using enum pelmark::RelationshipClass;

namespace {

using Op = RecordingCanvas::Op;
using Call = RecordingCanvas::Call;

struct Point {
  int x, y;
  bool operator==(const Point& other) const { return x == other.x && y == other.y; }
};

std::vector<Point> Points(const std::vector<Call>& calls) {
  std::vector<Point> points;
  for (const Call& call : calls) points.push_back({call.a, call.b});
  return points;
}

void ExpectRect(const Call& call, int x1, int y1, int x2, int y2) {
  EXPECT_EQ(call.a, x1);
  EXPECT_EQ(call.b, y1);
  EXPECT_EQ(call.c, x2);
  EXPECT_EQ(call.d, y2);
}

class ChartDrawingTest : public ::testing::Test {
 protected:
  // Draws as the paint box of the given size does.
  void DrawScreen(int width, int height) {
    DrawChart(canvas, pairs.store, view, 0, height, width, 0, true, &mapping);
  }
  // The squares: every rectangle after the frame.
  std::vector<Call> Squares() const {
    std::vector<Call> rects = canvas.Calls(Op::Rectangle);
    if (!rects.empty()) rects.erase(rects.begin());
    return rects;
  }
  std::vector<std::string> TextsWhere(bool (*match)(const Call&)) const {
    std::vector<std::string> texts;
    for (const Call& call : canvas.Calls(Op::TextOut)) {
      if (match(call)) texts.push_back(call.text);
    }
    return texts;
  }
  void FillMapping(double value) {
    mapping = {value, value, value, value, value, value, value, value, value};
  }

  TestPairs pairs;
  ChartView view;
  RecordingCanvas canvas;
  ChartMapping mapping;
};

// 481 x 388 with ranges 0 to 1 (a load that stored no pairs). By hand:
// plot 24..456 x 369..20, title 34 px (21 characters, 428 wide), plotTop
// 78; tick font 11 px gives labels 19 x 12, so the frame's left edge moves
// to 49 and its bottom to 353.
TEST_F(ChartDrawingTest, PaintBoxLayoutTitleFrameTicksAndMapping) {
  pairs.SetRanges(0, 1, 0, 1);
  DrawScreen(481, 388);

  std::vector<Call> texts = canvas.Calls(Op::TextOut);
  ASSERT_EQ(texts.size(), 7u);
  EXPECT_EQ(texts[0].text, "Click to change title");
  EXPECT_EQ(texts[0].a, 26);
  EXPECT_EQ(texts[0].b, 20);
  EXPECT_EQ(texts[0].fontName, "Arial");
  EXPECT_EQ(texts[0].fontHeight, 34);
  EXPECT_TRUE(texts[0].fontBold);
  EXPECT_EQ(texts[0].brushColor, ButtonFaceColor);
  for (size_t i = 1; i < texts.size(); i++) {
    EXPECT_EQ(texts[i].fontName, "Courier New");
    EXPECT_EQ(texts[i].fontHeight, 11);
    EXPECT_FALSE(texts[i].fontBold);
  }
  std::vector<std::string> labels = canvas.Texts();
  EXPECT_EQ(labels, (std::vector<std::string>{"Click to change title", "0.0", "0.5", "1.0", "0.0",
                                              "0.5", "1.0"}));
  std::vector<Point> labelCorners = Points(texts);
  labelCorners.erase(labelCorners.begin());
  EXPECT_EQ(labelCorners, (std::vector<Point>{
                              {40, 357}, {243, 357}, {447, 357}, {24, 347}, {24, 209}, {24, 72}}));
  EXPECT_EQ(Points(canvas.Calls(Op::MoveTo)),
            (std::vector<Point>{{49, 357}, {252, 357}, {456, 357}, {46, 353}, {46, 215}, {46, 78}}));
  EXPECT_EQ(Points(canvas.Calls(Op::LineTo)),
            (std::vector<Point>{{49, 353}, {252, 353}, {456, 353}, {49, 353}, {49, 215}, {49, 78}}));

  std::vector<Call> rects = canvas.Calls(Op::Rectangle);
  ASSERT_EQ(rects.size(), 1u);
  ExpectRect(rects[0], 49, 354, 456, 78);
  EXPECT_EQ(rects[0].penColor, BlackColor);
  EXPECT_EQ(rects[0].brushColor, ButtonFaceColor);

  EXPECT_EQ(mapping.plotOriginX, 49);
  EXPECT_EQ(mapping.plotOriginY, 353);
  EXPECT_EQ(mapping.plotSpanX, 407);
  EXPECT_EQ(mapping.plotSpanY, -275);
  EXPECT_EQ(mapping.meanAxisMin, 0);
  EXPECT_EQ(mapping.meanAxisSpan, 1);
  EXPECT_EQ(mapping.sdAxisMin, 0);
  EXPECT_EQ(mapping.sdAxisSpan, 1);
  EXPECT_EQ(mapping.pointHalfSize, 3);
}

TEST_F(ChartDrawingTest, EmptyStoreDrawsTitleAndFrameAndRecordsZeroData) {
  FillMapping(7);
  DrawScreen(481, 388);

  EXPECT_EQ(canvas.Texts(), std::vector<std::string>{"Click to change title"});
  ASSERT_EQ(canvas.Calls(Op::Rectangle).size(), 1u);
  ExpectRect(canvas.Calls(Op::Rectangle)[0], 49, 354, 456, 78);
  EXPECT_TRUE(canvas.Calls(Op::LineTo).empty());
  EXPECT_EQ(mapping.plotOriginX, 49);
  EXPECT_EQ(mapping.plotOriginY, 353);
  EXPECT_EQ(mapping.plotSpanX, 407);
  EXPECT_EQ(mapping.plotSpanY, -275);
  EXPECT_EQ(mapping.meanAxisMin, 0);
  EXPECT_EQ(mapping.sdAxisMin, 0);
  EXPECT_EQ(mapping.meanAxisSpan, 0);
  EXPECT_EQ(mapping.sdAxisSpan, 0);
  EXPECT_EQ(mapping.pointHalfSize, 0);
}

struct TickCase {
  double meanMin, meanMax, sdMin, sdMax;
  std::vector<std::string> meanTicks, sdTicks;
};

// Ranges are rounded out to the 0.5 grid and capped at 2 (mean) and 1.5
// (standard deviation); the last tick lies on the upper end.
TEST_F(ChartDrawingTest, TicksFollowTheHalfGrid) {
  const std::vector<TickCase> cases = {
      {0.37, 1.62, 0.3, 0.8, {"0.0", "0.5", "1.0", "1.5", "2.0"}, {"0.0", "0.5", "1.0"}},
      {1.1, 1.9, 0.3, 0.8, {"1.0", "1.5", "2.0"}, {"0.0", "0.5", "1.0"}},
      {0.6, 1.4, 0.55, 1.95, {"0.5", "1.0", "1.5"}, {"0.5", "1.0", "1.5"}},
      {1.0, 1.0, 0.2, 0.4, {}, {}},  // one mean on the grid: span 0
  };
  for (const TickCase& c : cases) {
    SCOPED_TRACE(c.meanMin);
    canvas.calls.clear();
    pairs.SetRanges(c.meanMin, c.meanMax, c.sdMin, c.sdMax);
    DrawScreen(481, 388);
    // Mean labels stand on the row below the frame, SD labels in the
    // column left of it.
    EXPECT_EQ(TextsWhere([](const Call& call) { return call.b == 357; }), c.meanTicks);
    EXPECT_EQ(TextsWhere([](const Call& call) { return call.a == 24; }), c.sdTicks);
  }
}

TEST_F(ChartDrawingTest, SpanZeroDrawsNoSquares) {
  pairs.Add(1.0, 0.3);
  pairs.SetRanges(1.0, 1.0, 0.3, 0.3);
  DrawScreen(481, 388);
  EXPECT_TRUE(Squares().empty());
  EXPECT_EQ(mapping.meanAxisSpan, 0);
}

// 100 x 60: plot 5..95 x 57..3, a 5-pixel title, then |plotHeight| 45
// leaves a tick font of 1 pixel: no labels, margins stay, half size 2.
TEST_F(ChartDrawingTest, SmallRectangleHasTitleButNoTicks) {
  pairs.Add(0.5, 0.5);
  pairs.SetRanges(0, 1, 0, 1);
  DrawScreen(100, 60);

  std::vector<Call> texts = canvas.Calls(Op::TextOut);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].fontHeight, 5);
  EXPECT_EQ(texts[0].b, 3);
  EXPECT_TRUE(canvas.Calls(Op::LineTo).empty());
  ExpectRect(canvas.Calls(Op::Rectangle)[0], 5, 58, 95, 12);
  ASSERT_EQ(Squares().size(), 1u);
  ExpectRect(Squares()[0], 48, 32, 52, 36);
  EXPECT_EQ(mapping.pointHalfSize, 2);
}

// 100 x 30: the plot is 27 pixels high, so no title band either.
TEST_F(ChartDrawingTest, TinyRectangleHasNoTitleBand) {
  pairs.SetRanges(0, 1, 0, 1);
  DrawScreen(100, 30);
  EXPECT_TRUE(canvas.Calls(Op::TextOut).empty());
  EXPECT_TRUE(canvas.Calls(Op::FontName).empty());
  ExpectRect(canvas.Calls(Op::Rectangle)[0], 5, 30, 95, 2);
  EXPECT_EQ(mapping.plotSpanY, -27);
}

// A square that the squares above it hide completely is not drawn; one
// that still shows in part is, below the squares that lie over it. A pair
// of a hidden class hides nothing. (The picture against drawing every
// square is compared pixel for pixel in the Qt tests.)
TEST_F(ChartDrawingTest, SquaresHiddenByTheSquaresAboveAreSkipped) {
  pairs.SetRanges(0, 1, 0, 1);
  pairs.Add(0.5, 0.5, SibPair);          // under the top square entirely
  pairs.Add(0.5001, 0.5001, Unrelated);  // the same pixel (252, 215): hidden too
  DrawScreen(481, 388);
  ASSERT_EQ(Squares().size(), 1u);
  EXPECT_EQ(Squares()[0].brushColor, 0x00FFFFu) << "the upper of the two";

  // Two pixels to the right of (252, 215): its right two columns show.
  const double twoRight =
      (252 + 2.5 - mapping.plotOriginX) * mapping.meanAxisSpan / mapping.plotSpanX +
      mapping.meanAxisMin;
  pairs.Add(twoRight, 0.5, Unrelated);
  pairs.Add(0.5, 0.5, OtherRelative);  // not shown by default
  pairs.Add(0.5, 0.5, HalfSibPair);    // on top
  RecordingCanvas again;
  DrawChart(again, pairs.store, view, 0, 388, 481, 0, true, &mapping);
  std::vector<Call> squares = again.Calls(Op::Rectangle);
  squares.erase(squares.begin());  // the frame
  ASSERT_EQ(squares.size(), 2u);
  ExpectRect(squares[0], 251, 212, 257, 218);
  EXPECT_EQ(squares[0].brushColor, 0x00FFFFu);
  EXPECT_EQ(squares[0].penColor, 0x007070u);
  ExpectRect(squares[1], 249, 212, 255, 218);
  EXPECT_EQ(squares[1].brushColor, 0x00FF00u);
  EXPECT_EQ(squares[1].penColor, 0x007000u);
}

// (A thousand markers put the shown pair at mean 0.8 exactly.)
TEST_F(ChartDrawingTest, SquaresNeedMoreMarkersThanTheMinimum) {
  pairs.SetRanges(0, 1, 0, 1);
  view.minGenotypes = 999;
  pairs.Add(0.2, 0.4, SibPair, 999);
  pairs.Add(0.8, 0.8, SibPair, 1000);
  DrawScreen(481, 388);
  ASSERT_EQ(Squares().size(), 1u);
  ExpectRect(Squares()[0], 371, 130, 377, 136);
}

// The filter is on when the pedigree has the family (found ignoring
// case); a pair is then shown when either person's family matches with
// case.
TEST_F(ChartDrawingTest, FamilyFilterShowsPairsWithAPersonInTheFamily) {
  pairs.LoadPedigree("A 1 0 0 1\nA 2 0 0 2\nB 1 0 0 1\n");
  pairs.SetRanges(0, 1, 0, 1);
  pairs.Add(0.2, 0.4, SibPair, 100, pairs.Find("A", "1"), pairs.Find("A", "2"));
  pairs.Add(0.8, 0.8, Unrelated, 100, pairs.Find("A", "2"), pairs.Find("B", "1"));

  struct Case {
    const char* family;
    bool filterOn;
    size_t squares;
  };
  const Case cases[] = {{"", false, 2}, {"B", true, 1}, {"A", true, 2}, {"b", true, 0},
                        {"C", false, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.family);
    view.selectedFamily = c.family;
    canvas.calls.clear();
    DrawScreen(481, 388);
    EXPECT_EQ(FamilyFilterOn(pairs.store, view), c.filterOn);
    EXPECT_EQ(Squares().size(), c.squares);
  }
  view.selectedFamily = "B";
  canvas.calls.clear();
  DrawScreen(481, 388);
  EXPECT_EQ(Squares()[0].brushColor, 0x00FFFFu);
}

// The printed page's rectangle (4800 x 6360 page with 10 % margins): plot
// 672..4128 x 5470..891, a 457-pixel title, a 152-pixel tick font (labels
// 273 x 174), white background, and the screen mapping left alone.
TEST_F(ChartDrawingTest, PrintedPageScalesAndRecordsNothing) {
  pairs.SetRanges(0, 1, 0, 1);
  pairs.Add(0.5, 0.5);
  FillMapping(7);
  DrawChart(canvas, pairs.store, view, 480, 5724, 4320, 636, false, &mapping);

  std::vector<Call> texts = canvas.Calls(Op::TextOut);
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts[0].fontHeight, 457);
  EXPECT_EQ(texts[0].b, 891);
  EXPECT_EQ(texts[0].brushColor, WhiteColor);
  EXPECT_EQ(texts[1].fontHeight, 152);
  ExpectRect(canvas.Calls(Op::Rectangle)[0], 1036, 5239, 4128, 1654);
  EXPECT_EQ(canvas.Calls(Op::Rectangle)[0].brushColor, WhiteColor);
  EXPECT_EQ(Squares().size(), 1u);
  EXPECT_EQ(mapping.plotOriginX, 7);
  EXPECT_EQ(mapping.pointHalfSize, 7);
  EXPECT_EQ(mapping.meanAxisSpan, 7);
}

TEST_F(ChartDrawingTest, ScreenDrawingWithoutMappingStillDraws) {
  pairs.SetRanges(0, 1, 0, 1);
  pairs.Add(0.5, 0.5);
  DrawChart(canvas, pairs.store, view, 0, 388, 481, 0, true, nullptr);
  EXPECT_EQ(Squares().size(), 1u);
}

TEST(OutlineColor, KeepsMaskedComponentsAndTopByte) {
  const struct {
    RgbColor fill, outline;
  } cases[] = {{0xFF0000, 0x700000}, {0x00FF00, 0x007000}, {0xFFFF00, 0x707000},
               {0x00FFFF, 0x007070}, {0x008080, 0x000000}, {0x123456, 0x103050},
               {ButtonFaceColor, 0xFF000000}};
  for (const auto& c : cases) EXPECT_EQ(OutlineColor(c.fill), c.outline) << std::hex << c.fill;
  ChartView view;
  for (int i = 0; i < RelationshipClassCount; i++) {
    EXPECT_EQ(OutlineColor(view.classColors[i]), view.classOutlineColors[i]);
  }
}

// Rounding is to the nearest, a tie away from zero, on the value as
// written with 15 significant digits, so ties whose binary form lies just
// below still round up.
TEST(FormatFixed, RoundsWrittenValueTiesAwayFromZero) {
  const struct {
    double value;
    int decimals;
    const char* text;
  } cases[] = {
      {0.0, 1, "0.0"},       {2.0, 1, "2.0"},      {0.25, 1, "0.3"},     {0.15, 1, "0.2"},
      {0.05, 1, "0.1"},      {0.35, 1, "0.4"},     {0.24999, 1, "0.2"},  {1.125, 2, "1.13"},
      {2.675, 2, "2.68"},    {1.005, 2, "1.01"},   {29.0 / 200, 2, "0.15"}, {5.0 / 3, 2, "1.67"},
      {0.995, 2, "1.00"},    {9.96, 1, "10.0"},    {99.95, 1, "100.0"},  {0.004, 2, "0.00"},
      {-0.25, 1, "-0.3"},    {-0.04, 1, "0.0"},    {1.5, 0, "2"},        {1234.5678, 2, "1234.57"},
      {0.44999999999999, 1, "0.4"}, {1e-300, 2, "0.00"},
  };
  for (const auto& c : cases) {
    EXPECT_STREQ(FormatFixed(c.value, c.decimals).Text(), c.text)
        << c.value << " with " << c.decimals << " decimals";
  }
}

// WriteCommonFixed's text, or "(none)" when it leaves the value.
std::string CommonFixed(double value, int decimals) {
  char text[CommonFixedLength];
  const char* end = WriteCommonFixed(value, decimals, text);
  return end == nullptr ? "(none)" : std::string(text, static_cast<size_t>(end - text));
}

// The integer way gives the digit rounding's text on every value it takes:
// the IBS means and deviations of every count up to 90 markers and of
// random counts up to a million (the lists' numbers), values of few binary
// places (exact ties at the 15th digit, which the library rounds to even),
// numbers at the edges of its range and random doubles throughout it.
TEST(FormatFixed, CommonValuesAreWrittenAsByTheDigits) {
  std::vector<double> values = {1e-6, 1e8 - 1e-8, 9.9999999999999995, 0.99999999999999994,
                                99999999.999999985, 0.95, 0.995, 0.9995, 1.0, 10.0, 1e7,
                                0.125, 2.675, 1.005, 1e-5, 0.000123456789012345};
  for (uint32_t markers = 1; markers <= 90; markers++) {
    for (uint32_t ibs2 = 0; ibs2 <= markers; ibs2++) {
      for (uint32_t ibs1 = 0; ibs1 + ibs2 <= markers; ibs1++) {
        values.push_back(IbsMean(markers, ibs1, ibs2));
        values.push_back(IbsStdDev(markers, ibs1, ibs2));
      }
    }
  }
  std::mt19937_64 random(11);
  for (int i = 0; i < 100000; i++) {
    const uint32_t markers = 1 + static_cast<uint32_t>(random() % 1000000);
    const uint32_t ibs2 = static_cast<uint32_t>(random() % (markers + 1));
    const uint32_t ibs1 = static_cast<uint32_t>(random() % (markers - ibs2 + 1));
    values.push_back(IbsMean(markers, ibs1, ibs2));
    values.push_back(IbsStdDev(markers, ibs1, ibs2));
    // An odd multiple of 2^-places: many end in a 5 just past the 15th
    // digit.
    const int places = 1 + static_cast<int>(random() % 50);
    values.push_back(std::ldexp(static_cast<double>(random() % (uint64_t{1} << 40) | 1), -places));
    values.push_back(std::exp(std::uniform_real_distribution<double>(-13.8, 18.4)(random)));
  }
  for (double value : values) {
    for (int decimals : {0, 1, 2, 4, 6, 8}) {
      const bool common = value == 0 || (value >= 1e-6 && value < 1e8);
      ASSERT_EQ(CommonFixed(value, decimals),
                common ? FormatFixedPlain(value, decimals).Text() : "(none)")
          << std::hexfloat << value << " with " << decimals << " decimals";
    }
  }
}

TEST(FormatFixed, OtherValuesAreLeftToTheDigits) {
  for (double value : {-0.5, -1e-3, std::nextafter(1e-6, 0.0), 1e8, 1e300, 5e-324,
                       std::numeric_limits<double>::infinity(), std::nan("")}) {
    EXPECT_EQ(CommonFixed(value, 2), "(none)") << value;
  }
  EXPECT_EQ(CommonFixed(-0.0, 2), "0.00");
  EXPECT_EQ(CommonFixed(0.5, 9), "(none)");
  EXPECT_EQ(CommonFixed(0.5, -1), "(none)");
}

}  // namespace

namespace {

// The kinship view: squares at kinship across and IBS0 share up (a pair
// without a kinship left out), and a faint line at each degree bound.
TEST_F(ChartDrawingTest, KinshipViewPlacesPairsByKinshipAndDrawsTheBounds) {
  pairs.Add(1.5, 0.5, SibPair);
  pairs.Add(1.0, 0.6, Unrelated);
  pairs.Add(1.2, 0.7, ParentOffspring);
  const float none = std::nanf("");
  const std::vector<KinshipPoint> points = {{0.25f, 0.03f}, {-0.02f, 0.11f}, {none, none}};
  view.kinshipPoints = &points;
  DrawScreen(800, 600);

  ASSERT_EQ(mapping.meanAxisMin, -0.1) << "kinship down to the 0.1 grid";
  ASSERT_EQ(mapping.meanAxisSpan, 0.6);
  ASSERT_EQ(mapping.sdAxisMin, 0.0);
  ASSERT_NEAR(mapping.sdAxisSpan, 0.15, 1e-12) << "IBS0 share up to the 0.05 grid";
  auto pixelX = [&](double k) {
    return static_cast<int>((k - mapping.meanAxisMin) * mapping.plotSpanX / mapping.meanAxisSpan +
                            mapping.plotOriginX);
  };
  auto pixelY = [&](double s) {
    return static_cast<int>((s - mapping.sdAxisMin) * mapping.plotSpanY / mapping.sdAxisSpan +
                            mapping.plotOriginY);
  };
  const std::vector<Call> squares = Squares();
  ASSERT_EQ(squares.size(), 2u);
  const int half = static_cast<int>(mapping.pointHalfSize);
  ExpectRect(squares[0], pixelX(0.25f) - half, pixelY(0.03f) - half, pixelX(0.25f) + half,
             pixelY(0.03f) + half);
  ExpectRect(squares[1], pixelX(-0.02f) - half, pixelY(0.11f) - half, pixelX(-0.02f) + half,
             pixelY(0.11f) + half);

  std::vector<int> vertical;
  int horizontal = 0;
  for (const Call& line : canvas.Calls(Op::LineTo)) {
    if (line.penColor != BoundLineColor) continue;
    if (line.b == static_cast<int>(mapping.plotOriginY + mapping.plotSpanY) ||
        line.b != pixelY(ParentOffspringIbs0Share)) {
      vertical.push_back(line.a);
    } else {
      horizontal++;
      EXPECT_EQ(line.a, pixelX(DegreeBounds[0]));
    }
  }
  ASSERT_EQ(vertical.size(), 4u);
  for (int i = 0; i < 4; i++) EXPECT_EQ(vertical[i], pixelX(DegreeBounds[i]));
  EXPECT_EQ(horizontal, 1);
}

// Exported charts: the plain drawing moved in for an axis title left and
// below and for a legend right of the frame, listing each visible class
// that has a square drawn, in its colours; the titles follow the view.
TEST_F(ChartDrawingTest, PaperChartHasAxisTitlesAndALegendOfTheDrawnClasses) {
  pairs.SetRanges(1, 1.5, 0.4, 0.7);
  pairs.Add(1.5, 0.5, SibPair);
  pairs.Add(1.0, 0.6, Unrelated);
  pairs.Add(1.2, 0.7, OtherRelative);    // a hidden class
  pairs.Add(1.3, 0.4, ParentOffspring);  // hidden below
  view.classVisible[ClassIndex(ParentOffspring)] = false;
  const std::vector<KinshipPoint> points = {{0.25f, 0.03f}, {-0.02f, 0.11f}, {0.1f, 0.0f},
                                            {0.2f, 0.0f}};
  struct Case {
    bool kinship;
    const char* across;
    const char* up;
  };
  for (const Case& c : {Case{false, "IBS mean", "IBS standard deviation"},
                        Case{true, "Kinship (KING-robust)", "IBS0 share"}}) {
    SCOPED_TRACE(c.across);
    view.kinshipPoints = c.kinship ? &points : nullptr;
    view.forPaper = false;
    RecordingCanvas plain;
    DrawChart(plain, pairs.store, view, 0, 600, 800, 0, false, nullptr);
    view.forPaper = true;
    RecordingCanvas paper;
    DrawChart(paper, pairs.store, view, 0, 600, 800, 0, false, nullptr);

    EXPECT_TRUE(plain.Calls(Op::TextOutUp).empty());
    for (const std::string& text : plain.Texts()) EXPECT_NE(text, c.across);
    const Call plainFrame = plain.Calls(Op::Rectangle).at(0);
    const Call frame = paper.Calls(Op::Rectangle).at(0);
    EXPECT_GT(frame.a, plainFrame.a) << "room for the title up";
    EXPECT_LT(frame.b, plainFrame.b) << "room for the title across";
    EXPECT_LT(frame.c, plainFrame.c) << "room for the legend";

    std::vector<Call> texts = paper.Calls(Op::TextOut);
    auto across = std::find_if(texts.begin(), texts.end(),
                               [&](const Call& call) { return call.text == c.across; });
    ASSERT_NE(across, texts.end());
    const int acrossWidth = RecordingCanvas::WidthFor(c.across, across->fontHeight);
    EXPECT_NEAR(across->a + acrossWidth / 2, (frame.a + frame.c) / 2, 1);
    EXPECT_GT(across->b, frame.b) << "below the frame";
    const std::vector<Call> up = paper.Calls(Op::TextOutUp);
    ASSERT_EQ(up.size(), 1u);
    EXPECT_EQ(up[0].text, c.up);
    EXPECT_LT(up[0].a + RecordingCanvas::HeightFor(up[0].fontHeight), frame.a);
    EXPECT_NEAR(up[0].b - RecordingCanvas::WidthFor(c.up, up[0].fontHeight) / 2,
                (frame.b + frame.d) / 2, 1);

    // The legend: a square in the class's colours, then its name.
    std::vector<std::string> legend;
    const Call* square = nullptr;
    for (const Call& call : paper.calls) {
      if (call.op == Op::Rectangle && call.a > frame.c) square = &call;
      if (call.op != Op::TextOut || call.a <= frame.c) continue;
      ASSERT_NE(square, nullptr) << call.text;
      legend.push_back(call.text);
      const int shown = ClassIndex(legend.size() == 1 ? SibPair : Unrelated);
      EXPECT_EQ(square->brushColor, view.classColors[shown]);
      EXPECT_EQ(square->penColor, view.classOutlineColors[shown]);
    }
    EXPECT_EQ(legend, (std::vector<std::string>{"Sib-pairs", "Unrelated"}))
        << "no half-sibs (none drawn), no hidden classes";
  }
}

// A large store's squares are worked out on several threads, and must come
// out as on one: the same canvas calls in the same order. Its lowest pairs
// (the first span of the store) are half-sibs that pairs higher up hide
// exactly, so the legend must leave half-sibs out (unless a highlighted
// person brings some of them to the top).
TEST(ChartDrawingThreads, DrawTheSameCallsAsOneThread) {
  PairStore store;
  std::mt19937 random(11);
  const int count = 150000;
  for (int i = 0; i < count; i++) {
    PairRecord record;
    const bool underneath = i < 1000 || random() % 50 == 0;
    record.markers = underneath ? 100 : 40 + random() % 80;
    record.ibs2 = underneath ? 25 : random() % (record.markers / 2);
    record.ibs1 = underneath ? 50 : (record.markers - record.ibs2) * (random() % 90) / 100;
    record.relationship = i < 1000 ? HalfSibPair : (random() % 2 != 0 ? SibPair : Unrelated);
    record.person1 = random() % 40;
    record.person2 = 40 + random() % 40;
    store.AddPair(record);
  }
  ComputeAxisRanges(store);
  for (int highlighted : {-1, 7}) {
    ChartView view;
    view.forPaper = true;
    view.highlightedPerson = highlighted;
    view.drawingThreads = 1;
    RecordingCanvas one;
    DrawChart(one, store, view, 0, 600, 800, 0, false, nullptr);
    if (highlighted < 0) {
      for (const std::string& text : one.Texts()) EXPECT_NE(text, "Half-sibs");
    }
    for (int threads : {2, 3}) {
      SCOPED_TRACE(testing::Message() << threads << " threads, highlighted " << highlighted);
      view.drawingThreads = threads;
      RecordingCanvas several;
      DrawChart(several, store, view, 0, 600, 800, 0, false, nullptr);
      ASSERT_EQ(several.calls.size(), one.calls.size());
      for (size_t i = 0; i < one.calls.size(); i++) {
        const Call &a = one.calls[i], &b = several.calls[i];
        ASSERT_TRUE(a.op == b.op && a.a == b.a && a.b == b.b && a.c == b.c && a.d == b.d &&
                    a.penColor == b.penColor && a.brushColor == b.brushColor &&
                    a.text == b.text)
            << "call " << i;
      }
    }
  }
}

}  // namespace
