// ExactScaling: the exact binary value of a double scaled by an integer and
// rounded to the nearest integer, ties to even, as the library rounds when
// it writes a double as decimal text. The quick number writers of the
// lists work their digits out from it.
#ifndef PELMARK_LIB_EXACTSCALING_H_
#define PELMARK_LIB_EXACTSCALING_H_

#include <cstdint>

namespace pelmark {

// 128-bit arithmetic (a GCC extension).
__extension__ typedef unsigned __int128 WideUnsigned;

// significand / 2^shift times multiplier, rounded to the nearest integer,
// ties to even. REQUIRES: 0 <= shift < 128; significand * multiplier fits
// in 128 bits.
inline WideUnsigned ScaledAndRounded(uint64_t significand, int shift, WideUnsigned multiplier) {
  const WideUnsigned product = static_cast<WideUnsigned>(significand) * multiplier;
  WideUnsigned rounded = product >> shift;
  if (shift > 0) {
    const WideUnsigned rest = product & ((static_cast<WideUnsigned>(1) << shift) - 1);
    const WideUnsigned half = static_cast<WideUnsigned>(1) << (shift - 1);
    if (rest > half || (rest == half && (rounded & 1) != 0)) rounded++;
  }
  return rounded;
}

}  // namespace pelmark

#endif  // PELMARK_LIB_EXACTSCALING_H_
