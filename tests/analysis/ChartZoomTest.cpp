// Zooming the chart: the arithmetic of the part shown (ZoomAbout, PanBy),
// the zoomed drawing (ticks, squares and mapping of the part only) and the
// selection and tooltip lookup through a zoomed drawing's mapping.
#include "analysis/ChartZoom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "analysis/PairList.h"
#include "tests/support/RecordingCanvas.h"
#include "tests/support/TestPairs.h"

using namespace pelmark;

namespace {

const ChartAxes Whole{0.0, 2.0, 0.0, 1.0};

// Where x lies in [low, high], as a share of the range.
double ShareOf(double x, double low, double high) { return (x - low) / (high - low); }

struct ZoomCase {
  const char* name;
  ChartZoom from;
  double x, y, factor;
  ChartZoom expected;  // on false: the whole chart
};

TEST(ChartZoom, ZoomAboutKeepsThePointAndStaysInsideTheWholeChart) {
  const ChartZoom half{true, 0.5, 1.5, 0.25, 0.75};
  const std::vector<ZoomCase> cases = {
      {"in about the centre", {}, 1.0, 0.5, 2.0, {true, 0.5, 1.5, 0.25, 0.75}},
      {"in about a corner point", {}, 0.4, 0.2, 4.0, {true, 0.3, 0.8, 0.15, 0.4}},
      {"in twice", half, 1.0, 0.5, 2.0, {true, 0.75, 1.25, 0.375, 0.625}},
      {"out back to the whole chart", half, 1.0, 0.5, 0.5, {}},
      {"out beyond the whole chart", half, 1.2, 0.6, 0.1, {}},
      {"out near the edge moves the part inside", {true, 0.0, 0.5, 0.0, 0.25}, 0.0, 0.0, 0.5,
       {true, 0.0, 1.0, 0.0, 0.5}},
      {"a point outside the part zooms about its edge", half, 5.0, -1.0, 2.0,
       {true, 1.0, 1.5, 0.25, 0.5}},
      {"no deeper than the limit", {}, 1.0, 0.5, 1e6,
       {true, 1.0 - 1e-3, 1.0 + 1e-3, 0.5 - 5e-4, 0.5 + 5e-4}},
  };
  for (const ZoomCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ChartZoom got = ZoomAbout(c.from, Whole, c.x, c.y, c.factor);
    ASSERT_EQ(got.on, c.expected.on);
    if (!got.on) continue;
    EXPECT_NEAR(got.xLow, c.expected.xLow, 1e-12);
    EXPECT_NEAR(got.xHigh, c.expected.xHigh, 1e-12);
    EXPECT_NEAR(got.yLow, c.expected.yLow, 1e-12);
    EXPECT_NEAR(got.yHigh, c.expected.yHigh, 1e-12);
  }
}

// Zooming in about a point keeps it at the same place of the frame.
TEST(ChartZoom, ThePointUnderThePointerStaysPut) {
  ChartZoom zoom;
  const double x = 1.37, y = 0.23;
  double shareX = ShareOf(x, Whole.xLow, Whole.xHigh), shareY = ShareOf(y, Whole.yLow, Whole.yHigh);
  for (int step = 0; step < 6; step++) {
    zoom = ZoomAbout(zoom, Whole, x, y, 1.25);
    ASSERT_TRUE(zoom.on);
    EXPECT_NEAR(ShareOf(x, zoom.xLow, zoom.xHigh), shareX, 1e-12);
    EXPECT_NEAR(ShareOf(y, zoom.yLow, zoom.yHigh), shareY, 1e-12);
  }
  EXPECT_NEAR(zoom.xHigh - zoom.xLow, 2.0 / std::pow(1.25, 6), 1e-12);
}

TEST(ChartZoom, PanMovesThePartWithinTheWholeChart) {
  const ChartZoom part{true, 0.5, 1.0, 0.25, 0.5};
  struct PanCase {
    double dx, dy;
    ChartZoom expected;
  };
  const std::vector<PanCase> cases = {
      {0.25, -0.125, {true, 0.75, 1.25, 0.125, 0.375}},
      {-3.0, 0.0, {true, 0.0, 0.5, 0.25, 0.5}},  // stops at the left end
      {0.0, 9.0, {true, 0.5, 1.0, 0.75, 1.0}},   // stops at the top
  };
  for (const PanCase& c : cases) {
    const ChartZoom got = PanBy(part, Whole, c.dx, c.dy);
    EXPECT_TRUE(got.on);
    EXPECT_NEAR(got.xLow, c.expected.xLow, 1e-12) << c.dx;
    EXPECT_NEAR(got.xHigh, c.expected.xHigh, 1e-12) << c.dx;
    EXPECT_NEAR(got.yLow, c.expected.yLow, 1e-12) << c.dy;
    EXPECT_NEAR(got.yHigh, c.expected.yHigh, 1e-12) << c.dy;
  }
  EXPECT_FALSE(PanBy(ChartZoom{}, Whole, 0.5, 0.5).on);
}

class ZoomedChartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pairs.SetRanges(0.1, 1.9, 0.1, 0.9);  // axes 0..2 and 0..1
    inside = {pairs.Add(1.02, 0.41), pairs.Add(1.08, 0.47), pairs.Add(1.15, 0.43)};
    outside = {pairs.Add(0.5, 0.45), pairs.Add(1.1, 0.8), pairs.Add(1.6, 0.2)};
    view.zoom = ChartZoom{true, 1.0, 1.2, 0.4, 0.5};
  }
  void Draw() { DrawChart(canvas, pairs.store, view, 0, 500, 700, 0, true, &mapping); }
  // Paint box pixel of a data point through the recorded mapping.
  int PixelX(double across) const {
    return static_cast<int>((across - mapping.meanAxisMin) * mapping.plotSpanX /
                                mapping.meanAxisSpan + mapping.plotOriginX);
  }
  int PixelY(double up) const {
    return static_cast<int>((up - mapping.sdAxisMin) * mapping.plotSpanY / mapping.sdAxisSpan +
                            mapping.plotOriginY);
  }

  TestPairs pairs;
  ChartView view;
  RecordingCanvas canvas;
  ChartMapping mapping;
  std::vector<uint32_t> inside, outside;
};

TEST_F(ZoomedChartTest, DrawsThePartOnlyWithTicksInsideIt) {
  Draw();
  EXPECT_DOUBLE_EQ(mapping.meanAxisMin, 1.0);
  EXPECT_DOUBLE_EQ(mapping.meanAxisSpan, 0.2);
  EXPECT_DOUBLE_EQ(mapping.sdAxisMin, 0.4);
  EXPECT_DOUBLE_EQ(mapping.sdAxisSpan, 0.1);
  std::vector<RecordingCanvas::Call> rects = canvas.Calls(RecordingCanvas::Op::Rectangle);
  ASSERT_EQ(rects.size(), 1 + inside.size());  // the frame and the pairs inside
  const int left = static_cast<int>(mapping.plotOriginX);
  const int right = static_cast<int>(mapping.plotOriginX + mapping.plotSpanX);
  for (size_t i = 1; i < rects.size(); i++) {
    const int centre = (rects[i].a + rects[i].c) / 2;
    EXPECT_GE(centre, left);
    EXPECT_LE(centre, right);
  }
  // Steps of 0.05 across (1.00 to 1.20) and 0.02 up (0.40 to 0.50).
  std::vector<std::string> labels = canvas.Texts();
  labels.erase(labels.begin());  // the title
  EXPECT_EQ(labels, (std::vector<std::string>{"1.00", "1.05", "1.10", "1.15", "1.20", "0.40",
                                              "0.42", "0.44", "0.46", "0.48", "0.50"}));
}

TEST_F(ZoomedChartTest, SelectionAndTooltipSeeThePartOnly) {
  Draw();
  // A rectangle over the whole frame and beyond lists the pairs inside the
  // part, not those the zoom hides.
  const int x0 = static_cast<int>(mapping.plotOriginX) - 30;
  const int y0 = static_cast<int>(mapping.plotOriginY) + 30;
  const int x1 = static_cast<int>(mapping.plotOriginX + mapping.plotSpanX) + 30;
  const int y1 = static_cast<int>(mapping.plotOriginY + mapping.plotSpanY) - 30;
  std::vector<uint32_t> listed =
      pairs.Indexes(SelectPairs(pairs.store, view, mapping, x0, y0, x1, y1));
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, inside);

  // A small rectangle around one pair's square lists that pair alone.
  const int px = PixelX(1.08), py = PixelY(0.47);
  listed = pairs.Indexes(SelectPairs(pairs.store, view, mapping, px - 4, py + 4, px + 4, py - 4));
  EXPECT_EQ(listed, std::vector<uint32_t>{inside[1]});

  // The tooltip names the pair whose square is under the pixel.
  const PairRecord* at = PairAt(pairs.store, view, mapping, px, py);
  ASSERT_NE(at, nullptr);
  EXPECT_EQ(at->analysisIndex, inside[1]);
  EXPECT_EQ(PairAt(pairs.store, view, mapping, PixelX(1.11), PixelY(0.445)), nullptr);
}

}  // namespace
