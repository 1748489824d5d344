// PairStream: the pairs of a load computed a few thousand at a time and
// handed to the caller instead of stored, so a pass over every pair needs
// memory for the persons only. A pass can cover a part of the pairs (a
// shard); the parts of a PairSpace cut every pair into exactly one part.
//
// A pair's position is its place in the loop order of the pair space,
// untyped pairs included: typed pairs in position order are the analysis
// order of an in-memory run of the same pairs.
#ifndef PELMARK_ANALYSIS_PAIRSTREAM_H_
#define PELMARK_ANALYSIS_PAIRSTREAM_H_

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "analysis/GenotypeMatrix.h"
#include "analysis/PairStore.h"
#include "pedigree/Pedigree.h"

namespace pelmark {

// Which pairs are compared, row by row: row j pairs person j with later
// persons, either every person from j + 1 to an end, or a sorted list.
class PairSpace {
 public:
  // The pairs AnalysePairs compares: every two members of each family, or
  // every two persons (allPairs). REQUIRES: a prepared pedigree.
  static PairSpace OfPedigree(const Pedigree& pedigree, bool allPairs);
  // The pairs listed, by pedigree indexes in either order; a pair listed
  // twice and a person paired with itself count once and not at all.
  static PairSpace OfPairs(int persons, const std::vector<std::pair<int, int>>& pairs);
  // Each chosen person against every other person.
  static PairSpace Versus(int persons, const std::vector<int>& chosen);

  int Rows() const { return static_cast<int>(rows.size()); }
  int64_t Total() const { return total; }
  // The positions [first, second) of part k (from 1) of n equal parts.
  // REQUIRES: 1 <= k <= n.
  std::pair<int64_t, int64_t> Part(int k, int n) const;

  // The first position of row j, and the row holding a position.
  int64_t RowStart(int j) const { return rows[j].start; }
  int RowOf(int64_t position) const;
  // The pairs of row j, and the partner of its pair at offset.
  int64_t RowPairs(int j) const;
  int Partner(int j, int64_t offset) const {
    const Row& row = rows[j];
    return row.rangeEnd >= 0 ? j + 1 + static_cast<int>(offset) : columns[row.listStart + offset];
  }
  // True when row j's partners are the persons j + 1 on, one after another.
  bool IsRangeRow(int j) const { return rows[j].rangeEnd >= 0; }
  // The position of the pair of persons a < b, or -1 when the space does
  // not hold it.
  int64_t PositionOf(int a, int b) const;

 private:
  struct Row {
    int64_t start = 0;      // position of the row's first pair
    int rangeEnd = -1;      // partners j + 1 .. rangeEnd - 1; -1: a list
    int64_t listStart = 0;  // a list's partners: columns[listStart] on
    int64_t listCount = 0;
  };
  void Finish();

  std::vector<Row> rows;
  std::vector<int> columns;
  int64_t total = 0;
};

// One counted pair: its record (score 0, analysisIndex 0) and position.
struct StreamedPair {
  PairRecord record;
  int64_t position = 0;
};

// Hands over the typed pairs of one piece of a pass; worker is from 0 to
// the thread count less 1, and calls with one worker number never overlap.
using StreamedPairsVisitor =
    std::function<void(int worker, const StreamedPair* pairs, size_t count)>;

// Counts and classifies the pairs of a pair space. Sets up the classes of
// the pairs within each family once (a triangle of bytes per family); the
// pedigree, matrix and space must outlive it.
class PairStreamer {
 public:
  PairStreamer(const Pedigree& pedigree, const GenotypeMatrix& matrix, const PairSpace& space);

  // Visits every typed pair (markers typed in both) at positions
  // [begin, end), on `threads` threads (0: one per core), each exactly once,
  // in pieces of at most a few thousand pairs, in no fixed order.
  void Run(int64_t begin, int64_t end, int threads, const StreamedPairsVisitor& visit) const;

  // The class the pedigree states for persons p1 < p2.
  RelationshipClass ClassOf(int p1, int p2) const;

 private:
  const Pedigree& pedigree;
  const GenotypeMatrix& matrix;
  const PairSpace& space;
  std::vector<int> familyOf;               // by person
  std::vector<int64_t> triangleStart;      // by family
  std::vector<uint8_t> classes;            // the triangles, row after row
};

}  // namespace pelmark

#endif  // PELMARK_ANALYSIS_PAIRSTREAM_H_
