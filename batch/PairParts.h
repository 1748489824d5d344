// PairParts: what a streamed run keeps of its pairs, and the two small
// files that carry it between the steps of a sharded run.
//
// A sums file holds the class sums and axis ranges of one shard (or of
// all shards, merged); a part file holds what the outputs need from one
// shard: the kept pairs with their finished list lines, and the chart's
// squares, the topmost shown pair at each pixel of the chart. Both are
// text, with every number written exactly (sums as fixed-point words,
// doubles in hexadecimal), and both carry a key naming the input and the
// pair space, so the pieces of different runs are not mixed.
#ifndef PELMARK_BATCH_PAIRPARTS_H_
#define PELMARK_BATCH_PAIRPARTS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/ChartDrawing.h"
#include "analysis/PairOrder.h"
#include "analysis/PairStore.h"
#include "analysis/PairSums.h"
#include "batch/PersonParts.h"
#include "batch/StreamReport.h"
#include "drawing/ChartFormat.h"

namespace pelmark::batch {

// The sums of shard `shard` of `shards`; shard 0: of every shard.
struct SumsFile {
  std::string key;
  int shard = 0, shards = 1;
  PairSums sums;
};

// One pair of the lists with its place in the order and its lines.
struct KeptPair {
  PairRecord record;  // counts, class and score; analysisIndex unused
  int64_t position = 0;
  bool flagged = false;
  std::string family1, family2;        // for --family
  std::string tableLine, summaryLine;  // with their line feeds
};

// The topmost shown pair at one pixel of the chart.
struct ChartSquare {
  PairRecord record;  // counts, class and score; persons and analysisIndex unused
  int64_t position = 0;
};

// The chart a part's squares were picked for.
struct ChartGeometry {
  bool known = false;  // false: no chart could be laid out (no data)
  ChartFormat format = ChartFormat::Png;
  int width = 0, height = 0;
  ChartMapping mapping;
};

// What the outputs need of the pairs of one shard, or of every shard.
struct PairPart {
  std::string key;
  int shard = 0, shards = 1;  // shard 0: every shard
  std::string title;          // the default chart title: the input's file name
  PairSums ranges;            // only the pair count and axis ranges are used
  ChartGeometry geometry;
  std::vector<KeptPair> kept;        // most outlying first
  std::vector<ChartSquare> squares;  // least outlying first
  PersonPart people;                 // for the persons and Mendel lists
  ReportPart report;                 // for the HTML report
};

std::string SumsFileText(const SumsFile& file);
// Reads a sums file; "" or the problem with it.
std::string ReadSumsFile(const std::string& path, SumsFile* file);
// Adds the sums of every shard; "" or what is wrong (a shard missing or
// given twice, files of different runs).
std::string MergeSumsFiles(const std::vector<SumsFile>& files, SumsFile* merged);

std::string PartFileText(const PairPart& part);
std::string ReadPartFile(const std::string& path, PairPart* part);
// Joins the parts of every shard into one, kept pairs and squares in
// order (the persons pieces are joined by MergePersonParts); "" or what is
// wrong.
std::string MergeParts(std::vector<PairPart>& parts, PairPart* merged);

}  // namespace pelmark::batch

#endif  // PELMARK_BATCH_PAIRPARTS_H_
