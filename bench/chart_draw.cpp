// chart-draw [PAIRS [WIDTH HEIGHT]]: the time to draw the IBS chart of many
// stored pairs (default ten million into 1600 x 1200) onto a QImage through
// the painter canvas, as the batch tool draws a PNG before encoding it and
// the desktop program paints its window. The pairs are synthetic (random
// IBS counts over up to 1 000 markers, random classes), scored and ordered
// first; that time is printed too, as a yardstick of the same run. Prints
// the best of three drawings.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "BenchSupport.h"
#include "SyntheticPairs.h"
#include "analysis/ChartDrawing.h"
#include "analysis/PairScoring.h"
#include "analysis/PairStore.h"
#include "drawing/PainterCanvas.h"

using namespace pelmark;

int main(int argc, char** argv) {
  const long pairs = argc > 1 ? std::atol(argv[1]) : 10000000;
  const int width = argc > 3 ? std::atoi(argv[2]) : 1600;
  const int height = argc > 3 ? std::atoi(argv[3]) : 1200;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);

  PairStore store;
  store.records = SyntheticPairRecords(static_cast<size_t>(pairs));
  auto start = std::chrono::steady_clock::now();
  ScorePairs(store, ScoreMethod::Classic, 50);
  ComputeAxisRanges(store);
  const double scoreSeconds = SecondsSince(start);

  ChartView view;
  view.chartTitle = "chart-draw";
  for (bool& visible : view.classVisible) visible = true;
  QImage image(width, height, QImage::Format_RGB32);
  double best = 1e30;
  for (int run = 0; run < 3; run++) {
    image.fill(Qt::white);
    start = std::chrono::steady_clock::now();
    QPainter painter(&image);
    PainterCanvas canvas(&painter);
    DrawChart(canvas, store, view, 0, height, width, 0, false, nullptr);
    painter.end();
    best = std::min(best, SecondsSince(start));
  }
  std::printf("chart of %ld pairs into %d x %d\n", pairs, width, height);
  std::printf("score+order %.3f s\ndraw        %.3f s (target < 0.2 s)\n", scoreSeconds, best);
  return 0;
}
