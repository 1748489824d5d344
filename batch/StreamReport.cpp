// The HTML report of streamed runs and merged shards.
#include "batch/StreamReport.h"

#include <algorithm>
#include <memory>

#include "analysis/PairOrder.h"
#include "batch/StreamChart.h"

namespace pelmark::batch {

namespace {

// Gathers the squares an HTML report can show while pairs stream past, then thins them and turns
// them into the page's JSON. Every worker offers shown pairs to its own ReportSquareKeeper, which
// holds one pair per class and pixel; FinishReportPart folds the keepers into the first and makes
// a table row for what stays visible. MergeReportParts joins finished pieces and thins them again.
// Keepers and the thinning after them must share one ReportPlacement, since pixels agree only
// under the same axes.
ChartAxes AxesOf(const PairSums& ranges, const ChartView& view) {
  return ReportAxes(RangesStore(ranges), view, nullptr);
}

// Keeps the squares their class's squares above them leave visible, most
// outlying first, as ReportedPairs does in the IBS view.
void KeepVisible(const ReportPlacement& placement, std::vector<ReportSquare>* squares) {
  // Covering depends on the order: a square is tested against those already placed, so the most
  // outlying must come first.
  std::sort(squares->begin(), squares->end(), [](const ReportSquare& a, const ReportSquare& b) {
    return OrdersBefore(b.record, b.position, a.record, a.position);
  });
  const int half = ReportSquareHalf(placement.plot);
  std::unique_ptr<SquareCoverage> cover[RelationshipClassCount];
  for (auto& c : cover) c = placement.projection.NewCoverage(half);
  std::vector<ReportSquare> visible;
  for (ReportSquare& square : *squares) {
    const PairRecord& r = square.record;
    if (cover[ClassIndex(r.relationship)]->CoverUnlessHidden(
            placement.projection.X(IbsMean(r)), placement.projection.Y(IbsStdDev(r)))) {
      visible.push_back(std::move(square));
    }
  }
  *squares = std::move(visible);
}

}  // namespace

// projection is built from axes and plot, so the members must stay declared in the order plot,
// axes, projection.
ReportPlacement::ReportPlacement(const PairSums& ranges, const ChartView& view)
    : plot(), axes(AxesOf(ranges, view)), projection(axes, plot) {}

ReportSquareKeeper::ReportSquareKeeper(const ReportPlacement& placement)
    : placement(&placement),
      grid(static_cast<size_t>(RelationshipClassCount) * placement.plot.width *
               placement.plot.height,
           0) {}

int32_t* ReportSquareKeeper::Slot(int c, int64_t x, int64_t y) {
  const ReportPlot& plot = placement->plot;
  // The index runs by class, then row, then column: with width 400 and height 300, class 2 at x =
  // 5, y = 1 is (2 * 300 + 1) * 400 + 5 = 240405.
  if (x >= 0 && y >= 0 && x < plot.width && y < plot.height)
    return &grid[(static_cast<size_t>(c) * plot.height + y) * plot.width + x];
  // Pixels lie within a few thousand of the plot; 21 bits each is room.
  return &offGrid[(int64_t{c} << 44) | ((x + (1 << 20)) << 22) | (y + (1 << 20))];
}

void ReportSquareKeeper::Release() {
  // Assigning empty containers gives the memory back, which clear() need not do.
  kept = std::vector<StreamedPair>();
  grid = std::vector<int32_t>();
  offGrid = std::unordered_map<int64_t, int32_t>();
}

void ReportSquareKeeper::Offer(const StreamedPair& pair, double mean, double sd) {
  const int c = ClassIndex(pair.record.relationship);
  shown[c]++;
  int32_t* slot = Slot(c, placement->projection.X(mean), placement->projection.Y(sd));
  // A slot holds index + 1, so the zero that a fresh grid or map entry starts with means no pair
  // yet.
  if (*slot == 0) {
    kept.push_back(pair);
    *slot = static_cast<int32_t>(kept.size());
  } else {
    StreamedPair& held = kept[*slot - 1];
    if (OrdersBefore(held.record, held.position, pair.record, pair.position)) held = pair;
  }
}

void FinishReportPart(std::vector<ReportSquareKeeper>& keepers, const PairStore& store,
                      ReportPart* part) {
  part->made = true;
  if (keepers.empty()) return;
  // The workers' pairs offered again to the first worker's keeper.
  ReportSquareKeeper& all = keepers[0];
  // Offer counts what it is given, so that count is taken back for each pair and the worker's full
  // count added after: with 10 shown and 4 kept, the total grows by 4 - 4 + 10 = 10.
  for (size_t k = 1; k < keepers.size(); k++) {
    ReportSquareKeeper& keeper = keepers[k];
    for (const StreamedPair& pair : keeper.kept) {
      all.Offer(pair, IbsMean(pair.record), IbsStdDev(pair.record));
      all.shown[ClassIndex(pair.record.relationship)]--;  // counted with its worker below
    }
    for (int c = 0; c < RelationshipClassCount; c++) all.shown[c] += keeper.shown[c];
    keeper.Release();
  }
  for (int c = 0; c < RelationshipClassCount; c++) part->shown[c] = all.shown[c];
  part->squares.clear();
  for (const StreamedPair& pair : all.kept) part->squares.push_back({pair.record, pair.position, ""});
  all.Release();
  KeepVisible(*all.placement, &part->squares);
  // Rows come after the thinning, so that evidence is worked out for the remaining squares alone.
  const EvidenceSource evidence(store);
  for (ReportSquare& square : part->squares) {
    square.row = ReportPairRow(store.Summary(square.record), evidence.Of(square.record));
  }
}

bool MergeReportParts(const std::vector<ReportPart>& parts, const ReportPlacement& placement,
                      ReportPart* merged) {
  *merged = ReportPart();
  merged->made = true;
  for (const ReportPart& part : parts) {
    // A false return leaves merged holding the pieces joined so far.
    if (!part.made) return false;
    for (int c = 0; c < RelationshipClassCount; c++) merged->shown[c] += part.shown[c];
    merged->squares.insert(merged->squares.end(), part.squares.begin(), part.squares.end());
  }
  KeepVisible(placement, &merged->squares);
  return true;
}

std::string StreamReportJson(const ReportPart& part, const ReportPlacement& placement,
                             const ChartView& view) {
  ReportRows rows;
  for (int c = 0; c < RelationshipClassCount; c++) rows.shown[c] = part.shown[c];
  for (const ReportSquare& square : part.squares) {
    rows.classes.push_back(ClassIndex(square.record.relationship));
    rows.rows.push_back(square.row);
  }
  return ReportJson(view, placement.plot, placement.axes, nullptr, rows, false);
}

}  // namespace pelmark::batch
