/*
 * Numbers the pairs of a comparison row by row, then counts and classifies any span of those
 * numbers on several threads. The three PairSpace builders fill the rows and end with Finish,
 * which gives each row its first position; lookups rely on that. The PairStreamer constructor
 * classifies all pairs within families beforehand, so Run only reads shared tables. Run cuts its
 * span into blocks, which workers draw from one counter, and each worker passes its typed pairs to
 * the visitor through its own buffer.
 */
#include "analysis/PairStream.h"

#include <algorithm>
#include <atomic>

#include "analysis/IbsKernel.h"
#include "analysis/PairClassifier.h"
#include "analysis/ParallelWork.h"
#include "lib/Check.h"
#include "pedigree/Family.h"
#include "pedigree/Kinship.h"

namespace pelmark {

namespace {

// A run of whole or partial rows, the unit of work of one thread: the
// positions [begin, end) within rows first..last.
struct PairBlock {
  // Rows include last, while positions exclude end. Blocks are cut at row ends, so a partial row
  // occurs only at the start or end of a pass.
  int first = 0, last = 0;
  int64_t begin = 0, end = 0;
};

// Pairs handed over at once.
const size_t PieceSize = 4096;

}  // namespace

PairSpace PairSpace::OfPedigree(const Pedigree& pedigree, bool allPairs) {
  const int n = pedigree.personCount;
  PairSpace space;
  space.rows.resize(n);
  int next = 0;
  for (int f = 0; f < pedigree.familyCount; f++) {
    const Family& family = *pedigree.families[f];
    // The families follow each other in person order, so row order is the
    // analysis loop order.
    PELMARK_CHECK(family.first == next);
    // A family of persons 3 to 5 gets rangeEnd 6: row 3 pairs with 4 and 5, row 4 with 5, and row
    // 5 with nobody.
    for (int j = family.first; j <= family.last; j++) {
      space.rows[j].rangeEnd = allPairs ? n : family.last + 1;
    }
    next = family.last + 1;
  }
  // A person outside the families would keep an empty list row and silently drop out of the
  // comparison.
  PELMARK_CHECK(next == n);
  space.Finish();
  return space;
}

PairSpace PairSpace::OfPairs(int persons, const std::vector<std::pair<int, int>>& pairs) {
  std::vector<std::pair<int, int>> sorted;
  sorted.reserve(pairs.size());
  for (auto [a, b] : pairs) {
    PELMARK_CHECK(a >= 0 && b >= 0 && a < persons && b < persons);
    if (a != b) sorted.emplace_back(std::min(a, b), std::max(a, b));
  }
  // Sorting puts each row's partners side by side and ascending in columns, which PositionOf's
  // binary search needs. The pairs (5,2), (2,5), (2,3) and (4,4) become (2,3) and (2,5), both in
  // row 2.
  std::sort(sorted.begin(), sorted.end());
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  PairSpace space;
  space.rows.resize(persons);
  for (const auto& [a, b] : sorted) {
    Row& row = space.rows[a];
    if (row.listCount == 0) row.listStart = static_cast<int64_t>(space.columns.size());
    row.listCount++;
    space.columns.push_back(b);
  }
  space.Finish();
  return space;
}

// The lower index of a pair owns it, so a pair of two chosen persons appears once. With 5 persons
// and 1 and 3 chosen, row 0 lists 1 and 3, row 1 ranges over 2 to 4, row 2 lists 3 and row 3 has
// 4: 7 pairs.
PairSpace PairSpace::Versus(int persons, const std::vector<int>& chosen) {
  PairSpace space;
  space.rows.resize(persons);
  space.columns = chosen;
  std::sort(space.columns.begin(), space.columns.end());
  space.columns.erase(std::unique(space.columns.begin(), space.columns.end()),
                      space.columns.end());
  std::vector<char> isChosen(persons, 0);
  for (int p : space.columns) {
    PELMARK_CHECK(p >= 0 && p < persons);
    isChosen[p] = 1;
  }
  // A chosen person's row holds every later person; any other row the
  // chosen persons after it.
  for (int j = 0; j < persons; j++) {
    Row& row = space.rows[j];
    if (isChosen[j]) {
      row.rangeEnd = persons;
      continue;
    }
    // The lists are not copied: each is a tail of the one sorted columns array.
    auto after = std::upper_bound(space.columns.begin(), space.columns.end(), j);
    row.listStart = after - space.columns.begin();
    row.listCount = space.columns.end() - after;
  }
  space.Finish();
  return space;
}

// Running totals over the rows, so it must come after they are filled. An empty row has the same
// start as the row after it.
void PairSpace::Finish() {
  total = 0;
  for (int j = 0; j < Rows(); j++) {
    rows[j].start = total;
    total += RowPairs(j);
  }
}

int64_t PairSpace::RowPairs(int j) const {
  const Row& row = rows[j];
  return row.rangeEnd >= 0 ? std::max(0, row.rangeEnd - j - 1) : row.listCount;
}

int64_t PairSpace::PositionOf(int a, int b) const {
  if (a < 0 || b <= a || b >= Rows()) return -1;
  const Row& row = rows[a];
  if (row.rangeEnd >= 0) return b < row.rangeEnd ? row.start + (b - a - 1) : -1;
  const auto first = columns.begin() + row.listStart, last = first + row.listCount;
  // The list is ascending, so the offset of the match is also its place in the row.
  const auto found = std::lower_bound(first, last, b);
  return found != last && *found == b ? row.start + (found - first) : -1;
}

std::pair<int64_t, int64_t> PairSpace::Part(int k, int n) const {
  PELMARK_CHECK(n >= 1 && k >= 1 && k <= n);
  // floor(total * k / n) without the product, which could overflow.
  const int64_t quotient = total / n, remainder = total % n;
  // With total 10 and n 3 the boundaries are 0, 3, 6 and 10. One part's end is the next one's
  // start, so no position is lost or shared.
  auto boundary = [&](int64_t i) { return quotient * i + remainder * i / n; };
  return {boundary(k - 1), boundary(k)};
}

int PairSpace::RowOf(int64_t position) const {
  // Finds the first row starting after position and steps back one. With starts 0, 3, 3, 5,
  // position 3 gives row 2, passing over the empty row 1.
  auto after = std::upper_bound(rows.begin(), rows.end(), position,
                                [](int64_t p, const Row& row) { return p < row.start; });
  return static_cast<int>(after - rows.begin()) - 1;
}

PairStreamer::PairStreamer(const Pedigree& pedigree, const GenotypeMatrix& matrix,
                           const PairSpace& space)
    : pedigree(pedigree), matrix(matrix), space(space) {
  familyOf.assign(pedigree.personCount, -1);
  triangleStart.resize(pedigree.familyCount);
  int64_t size = 0;
  for (int f = 0; f < pedigree.familyCount; f++) {
    const Family& family = *pedigree.families[f];
    for (int j = family.first; j <= family.last; j++) familyOf[j] = f;
    // A family of m persons takes m (m - 1) / 2 bytes from here on, one per pair.
    triangleStart[f] = size;
    const int64_t m = family.last - family.first + 1;
    size += m * (m - 1) / 2;
  }
  classes.resize(static_cast<size_t>(size));
  PairClassifier classifier(pedigree);
  Kinship kinship;
  for (int f = 0; f < pedigree.familyCount; f++) {
    Family& family = *pedigree.families[f];
    // A family of one has no pairs, so its triangle is empty.
    if (family.last == family.first) continue;
    kinship.Setup(family);
    int64_t at = triangleStart[f];
    // This order fixes the layout that the index formula in ClassOf assumes; change both together.
    for (int j = family.first; j <= family.last; j++) {
      for (int k = j + 1; k <= family.last; k++) {
        classes[at++] = static_cast<uint8_t>(ClassIndex(classifier.Classify(j, k, kinship)));
      }
    }
  }
}

RelationshipClass PairStreamer::ClassOf(int p1, int p2) const {
  const int f = familyOf[p1];
  if (f != familyOf[p2]) return RelationshipClass::Unrelated;
  const Family& family = *pedigree.families[f];
  const int64_t m = family.last - family.first + 1;
  const int64_t a = p1 - family.first, b = p2 - family.first;
  // The rows before a hold a (2m - a - 1) / 2 pairs. For m = 4, a = 1, b = 2 that is 3, plus
  // offset 0: the fourth byte, after (0,1), (0,2) and (0,3). The formula holds only for p1 < p2.
  return ClassAt(classes[triangleStart[f] + a * (2 * m - a - 1) / 2 + (b - a - 1)]);
}

void PairStreamer::Run(int64_t begin, int64_t end, int threads,
                       const StreamedPairsVisitor& visit) const {
  begin = std::max<int64_t>(begin, 0);
  end = std::min(end, space.Total());
  if (begin >= end) return;
  const int threadCount = ThreadCount(threads);

  // Blocks of at most 32 rows and about equal pair counts, as the pair
  // step cuts them, so the rows' planes stay in cache while the columns
  // stream past them.
  const int64_t target = std::max<int64_t>(4096, (end - begin) / (int64_t{threadCount} * 64) + 1);
  // The target aims at about 64 blocks per thread, so workers that finish early find more to take:
  // 10 million pairs on 8 threads give 19532 pairs a block.
  std::vector<PairBlock> blocks;
  PairBlock block;
  block.first = space.RowOf(begin);
  block.begin = begin;
  // Needs no row bound: end is at most the total, so some row reaches it and breaks the loop.
  for (int j = block.first;; j++) {
    const int64_t rowEnd = std::min(end, space.RowStart(j) + space.RowPairs(j));
    const bool lastRow = rowEnd >= end;
    if (rowEnd - block.begin >= target || j - block.first + 1 == 32 || lastRow) {
      block.last = j;
      block.end = rowEnd;
      // A run of empty rows makes no block.
      if (block.end > block.begin) blocks.push_back(block);
      if (lastRow) break;
      block.first = j + 1;
      block.begin = rowEnd;
    }
  }

  std::atomic<size_t> next{0};
  // One task per worker, so the task number can serve as the worker number, and calls bearing the
  // same number follow one another.
  RunTasks(threadCount, threadCount, [&](int64_t worker) {
    const IbsCounter counter;
    std::vector<StreamedPair> piece;
    // The tile path tests the size only after a whole tile, which can add 32 rows of 128 columns
    // to a nearly full piece; the extra room avoids reallocation.
    piece.reserve(PieceSize + 32 * 128);
    auto flush = [&] {
      // The buffer is reused after the call, so the visitor must copy what it wants to keep.
      if (!piece.empty()) visit(static_cast<int>(worker), piece.data(), piece.size());
      piece.clear();
    };
    auto add = [&](int j, int k, int64_t position) {
      IbsCounts counts = counter.Count(matrix, j, k);
      // Without a shared marker the IBS mean would divide by zero. The pair's position stays
      // unused, leaving a gap in the sequence.
      if (counts.Markers() == 0) return;
      StreamedPair pair;
      pair.record.person1 = static_cast<uint32_t>(j);
      pair.record.person2 = static_cast<uint32_t>(k);
      pair.record.ibs1 = counts.ibs1;
      pair.record.ibs2 = counts.ibs2;
      pair.record.markers = counts.Markers();
      pair.record.relationship = ClassOf(j, k);
      pair.position = position;
      piece.push_back(pair);
    };
    for (size_t b = next++; b < blocks.size(); b = next++) {
      const PairBlock& blk = blocks[b];
      bool ranges = true;
      // One list row sends the whole block down the pair-by-pair path, since tiles need
      // consecutive partners.
      for (int j = blk.first; j <= blk.last; j++) ranges = ranges && space.IsRangeRow(j);
      // Offsets [low, high) of each row inside the block.
      auto low = [&](int j) { return std::max<int64_t>(0, blk.begin - space.RowStart(j)); };
      // For a row starting at position 100 with 50 pairs, a block over [120, 140) gives offsets 20
      // to 40.
      auto high = [&](int j) {
        return std::min(space.RowPairs(j), blk.end - space.RowStart(j));
      };
      if (!ranges) {
        for (int j = blk.first; j <= blk.last; j++) {
          for (int64_t o = low(j); o < high(j); o++) {
            add(j, space.Partner(j, o), space.RowStart(j) + o);
            if (piece.size() >= PieceSize) flush();
          }
        }
        continue;
      }
      // Rows of consecutive partners: the columns a tile at a time, so each
      // tile's planes are read from cache by every row of the block.
      const int tileColumns = 128;
      // Columns are person indexes: offset o of row j is person j + 1 + o. The span covers the
      // partners of every row in the block.
      int64_t columnsBegin = INT64_MAX, columnsEnd = 0;
      for (int j = blk.first; j <= blk.last; j++) {
        if (high(j) <= low(j)) continue;
        columnsBegin = std::min(columnsBegin, j + 1 + low(j));
        columnsEnd = std::max(columnsEnd, j + 1 + high(j));
      }
      for (int64_t tile = columnsBegin; tile < columnsEnd; tile += tileColumns) {
        const int64_t tileEnd = std::min(tile + tileColumns, columnsEnd);
        for (int j = blk.first; j <= blk.last; j++) {
          // Rows start at different columns and may be cut by the block, so each takes only its
          // own share of the tile, possibly none.
          const int64_t kBegin = std::max(tile, j + 1 + low(j));
          const int64_t kEnd = std::min(tileEnd, j + 1 + high(j));
          for (int64_t k = kBegin; k < kEnd; k++) {
            add(j, static_cast<int>(k), space.RowStart(j) + (k - j - 1));
          }
        }
        if (piece.size() >= PieceSize) flush();
      }
    }
    // The buffer carries over from block to block, so the last pairs are handed over only here.
    flush();
  });
}

}  // namespace pelmark
