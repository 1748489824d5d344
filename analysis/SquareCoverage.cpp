/*
 * Tests and marks squares up to 64 pixels at a time. CoverUnlessHidden looks first at the
 * remembered centres, then has RowCovered check row after row until one has a gap, and only then
 * lets CoverRow mark them all. Answers depend on the order of calls, so squares must come topmost
 * first.
 */
#include "analysis/SquareCoverage.h"

#include <cstddef>

#include "lib/Check.h"

namespace pelmark {

SquareCoverage::SquareCoverage(int left, int top, int right, int bottom, int half)
    : left(left),
      top(top),
      width(right > left ? right - left : 0),
      height(bottom > top ? bottom - top : 0),
      half(half),
      wordsPerRow(width / 64 + 2) {
  PELMARK_CHECK(half >= 1);
  bits.assign(size_t(wordsPerRow) * height, 0);
  seen.assign((size_t(width) * height + 63) / 64, 0);
}

namespace {

// Mask of the low n bits, n from 1 to 64.
uint64_t LowBits(int n) { return n == 64 ? ~uint64_t{0} : (uint64_t{1} << n) - 1; }

}  // namespace

bool SquareCoverage::RowCovered(int y, int x0) const {
  for (int x = x0; x < x0 + 2 * half; x += 64) {
    // The last step may be narrower than a word: with half 40, the 80 pixels take masks of 64 and
    // 16 bits.
    const uint64_t mask = LowBits(x0 + 2 * half - x < 64 ? x0 + 2 * half - x : 64);
    if ((RowBits(y, x) & mask) != mask) return false;
  }
  return true;
}

void SquareCoverage::CoverRow(int y, int x0) {
  for (int x = x0; x < x0 + 2 * half; x += 64) {
    SetRowBits(y, x, LowBits(x0 + 2 * half - x < 64 ? x0 + 2 * half - x : 64));
  }
}

uint64_t SquareCoverage::RowBits(int y, int x0) const {
  const uint64_t* row = &bits[size_t(y) * wordsPerRow];
  const int w = x0 / 64, shift = x0 % 64;
  // Shifting a 64-bit word by 64 is undefined, so an aligned start is handled apart.
  if (shift == 0) return row[w];
  return (row[w] >> shift) | (row[w + 1] << (64 - shift));
}

void SquareCoverage::SetRowBits(int y, int x0, uint64_t mask) {
  uint64_t* row = &bits[size_t(y) * wordsPerRow];
  const int w = x0 / 64, shift = x0 % 64;
  row[w] |= mask << shift;
  if (shift != 0) row[w + 1] |= mask >> (64 - shift);
}

bool SquareCoverage::CoverUnlessHidden(int x, int y) {
  const int x0 = x - half - left, y0 = y - half - top;
  // Keeps every index below in range: with half 3 and width 10, x - left may run from 3 to 7.
  if (x0 < 0 || y0 < 0 || x0 + 2 * half > width || y0 + 2 * half > height) return true;
  // A square centred where one was before is hidden: that one is covered
  // now, whether it was drawn or hidden itself.
  const size_t centre = size_t(y - top) * width + (x - left);
  uint64_t& seenWord = seen[centre / 64];
  const uint64_t seenBit = uint64_t{1} << (centre % 64);
  if (seenWord & seenBit) return false;
  // Set before the test, since both outcomes leave this square covered.
  seenWord |= seenBit;

  bool hidden = true;
  for (int row = y0; row < y0 + 2 * half && hidden; row++) hidden = RowCovered(row, x0);
  if (hidden) return false;
  for (int row = y0; row < y0 + 2 * half; row++) CoverRow(row, x0);
  return true;
}

}  // namespace pelmark
