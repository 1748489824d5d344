// StreamReport: the HTML report (HtmlReport.h) of a streamed run and of
// merged shards, made without holding every pair.
//
// In the page's IBS view a square centred on the same pixel as a square of
// its own class above it is hidden whole, whichever classes are shown. So
// the topmost shown pair of each class at each centre pixel, kept while the
// pairs stream by, holds every pair that the report of all pairs shows in
// that view; those that the squares of their class above them leave
// visible are the report's pairs, exactly as there. A shard passes on only
// the pairs visible among its own (a square hidden by some squares is
// hidden by more), and merge picks again among them all. The class counts
// are of every shown pair. The kinship view needs every pair's kinship,
// which a streamed run does not work out: its report offers the IBS view
// only.
#ifndef PELMARK_BATCH_STREAMREPORT_H_
#define PELMARK_BATCH_STREAMREPORT_H_

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "analysis/ChartDrawing.h"
#include "analysis/PairEvidence.h"
#include "analysis/PairStream.h"
#include "analysis/PairSums.h"
#include "batch/HtmlReport.h"

namespace pelmark::batch {

// One pair the report may show.
struct ReportSquare {
  PairRecord record;  // counts, class and score; persons unused once the row is made
  int64_t position = 0;
  std::string row;  // ReportPairRow
};

// What the report needs of the pairs of one shard, or of every shard.
struct ReportPart {
  bool made = false;  // gathered for --html
  int64_t shown[RelationshipClassCount] = {};
  std::vector<ReportSquare> squares;  // most outlying first
};

// Where the report's squares sit, for the axis ranges of a run.
class ReportPlacement {
 public:
  ReportPlacement(const PairSums& ranges, const ChartView& view);
  const ReportPlot plot;
  const ChartAxes axes;
  const ReportProjection projection;
};

// The topmost shown pair of each class at each pixel, of the pairs one
// worker is given.
class ReportSquareKeeper {
 public:
  explicit ReportSquareKeeper(const ReportPlacement& placement);
  // A shown pair with its IBS mean and SD.
  void Offer(const StreamedPair& pair, double mean, double sd);

 private:
  friend void FinishReportPart(std::vector<ReportSquareKeeper>& keepers, const PairStore& store,
                               ReportPart* part);
  const ReportPlacement* placement;
  int64_t shown[RelationshipClassCount] = {};
  // The pairs kept, and where: for the pixels of the page (every pixel a
  // pair of the run can take) an index + 1 by class and pixel, looked up in
  // the pass over every pair; for any other pixel a map.
  std::vector<StreamedPair> kept;
  std::vector<int32_t> grid;
  std::unordered_map<int64_t, int32_t> offGrid;
  int32_t* Slot(int c, int64_t x, int64_t y);
  void Release();  // frees what it holds
};

// Joins the workers' keepers into part: the visible pairs, with their rows
// made from store's pedigree and genotypes.
void FinishReportPart(std::vector<ReportSquareKeeper>& keepers, const PairStore& store,
                      ReportPart* part);

// Joins the report pieces of every shard. False when one of them was made
// without --html.
bool MergeReportParts(const std::vector<ReportPart>& parts, const ReportPlacement& placement,
                      ReportPart* merged);

// The data JSON of the page.
std::string StreamReportJson(const ReportPart& part, const ReportPlacement& placement,
                             const ChartView& view);

}  // namespace pelmark::batch

#endif  // PELMARK_BATCH_STREAMREPORT_H_
