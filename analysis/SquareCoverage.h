// SquareCoverage: which pixels of a region the squares drawn so far cover,
// so that millions of equal squares can be drawn topmost first, skipping
// every square that the squares above it already hide completely.
//
// Squares span [x - half, x + half) by [y - half, y + half), as
// Canvas::Rectangle paints them. A square reaching outside the region is
// never taken as hidden and marks nothing. Memory: two bits per pixel.
#ifndef PELMARK_ANALYSIS_SQUARECOVERAGE_H_
#define PELMARK_ANALYSIS_SQUARECOVERAGE_H_

#include <cstdint>
#include <vector>

namespace pelmark {

class SquareCoverage {
 public:
  // The region [left, right) by [top, bottom); squares of half size half
  // (at least 1).
  SquareCoverage(int left, int top, int right, int bottom, int half);

  // Returns false when the square centred at (x, y) is hidden: every pixel
  // of it is covered. Otherwise marks its pixels covered and returns true.
  bool CoverUnlessHidden(int x, int y);

 private:
  // True when the 2 half pixels of row y from x0 on are covered; CoverRow
  // marks them (both relative to the region).
  bool RowCovered(int y, int x0) const;
  void CoverRow(int y, int x0);
  // Bits of pixels x0 to x0 + 63 of row y, relative to the region.
  uint64_t RowBits(int y, int x0) const;
  void SetRowBits(int y, int x0, uint64_t mask);

  int left, top, width, height, half;
  int wordsPerRow;              // one more than the row needs, for shifts
  std::vector<uint64_t> bits;   // row by row; bit i of word w: pixel 64 w + i
  std::vector<uint64_t> seen;   // by pixel: a square was centred there before
};

}  // namespace pelmark

#endif  // PELMARK_ANALYSIS_SQUARECOVERAGE_H_
