// The HTML report of streamed runs and merged shards.
#include "batch/StreamReport.h"

#include <algorithm>
#include <memory>

#include "analysis/PairOrder.h"
#include "batch/StreamChart.h"

namespace {

ChartAxes AxesOf(const PairSums& ranges, const ChartView& view) {
  return ReportAxes(RangesStore(ranges), view, nullptr);
}

// Keeps the squares their class's squares above them leave visible, most
// outlying first, as ReportedPairs does in the IBS view.
void KeepVisible(const ReportPlacement& placement, std::vector<ReportSquare>* squares) {
  std::sort(squares->begin(), squares->end(), [](const ReportSquare& a, const ReportSquare& b) {
    return OrdersBefore(b.record, b.position, a.record, a.position);
  });
  const int half = ReportSquareHalf(placement.plot);
  std::unique_ptr<SquareCoverage> cover[RelationshipClassCount];
  for (auto& c : cover) c = placement.projection.NewCoverage(half);
  std::vector<ReportSquare> visible;
  for (ReportSquare& square : *squares) {
    const PairRecord& r = square.record;
    if (cover[r.relationship]->CoverUnlessHidden(placement.projection.X(IbsMean(r)),
                                                 placement.projection.Y(IbsStdDev(r)))) {
      visible.push_back(std::move(square));
    }
  }
  *squares = std::move(visible);
}

}  // namespace

ReportPlacement::ReportPlacement(const PairSums& ranges, const ChartView& view)
    : plot(), axes(AxesOf(ranges, view)), projection(axes, plot) {}

void ReportSquareKeeper::Offer(const StreamedPair& pair, double mean, double sd) {
  const int c = pair.record.relationship;
  shown[c]++;
  const int64_t x = placement->projection.X(mean), y = placement->projection.Y(sd);
  // Pixels lie within a few thousand of the plot; 21 bits each is room.
  const int64_t key = (int64_t{c} << 44) | ((x + (1 << 20)) << 22) | (y + (1 << 20));
  auto [slot, added] = top.try_emplace(key, pair);
  if (!added && OrdersBefore(slot->second.record, slot->second.position, pair.record,
                             pair.position)) {
    slot->second = pair;
  }
}

void FinishReportPart(std::vector<ReportSquareKeeper>& keepers, const PairStore& store,
                      ReportPart* part) {
  part->made = true;
  if (keepers.empty()) return;
  ReportSquareKeeper& all = keepers[0];
  for (size_t k = 1; k < keepers.size(); k++) {
    ReportSquareKeeper& keeper = keepers[k];
    for (int c = 0; c < RelationshipClassCount; c++) all.shown[c] += keeper.shown[c];
    for (const auto& [key, pair] : keeper.top) {
      auto [slot, added] = all.top.try_emplace(key, pair);
      if (!added && OrdersBefore(slot->second.record, slot->second.position, pair.record,
                                 pair.position)) {
        slot->second = pair;
      }
    }
    keeper.top.clear();
  }
  for (int c = 0; c < RelationshipClassCount; c++) part->shown[c] = all.shown[c];
  part->squares.clear();
  for (const auto& [key, pair] : all.top) part->squares.push_back({pair.record, pair.position, ""});
  all.top.clear();
  KeepVisible(*all.placement, &part->squares);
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
    rows.classes.push_back(square.record.relationship);
    rows.rows.push_back(square.row);
  }
  return ReportJson(view, placement.plot, placement.axes, nullptr, rows, false);
}
