// How the growable arrays of lib/ size their storage.
#ifndef PELMARK_LIB_GROWTH_H_
#define PELMARK_LIB_GROWTH_H_

#include <climits>

namespace pelmark {

// The storage to allocate for at least `needed` items when `allocated` are
// held now: at least double, so that adding items one by one costs linear
// time overall, but never past what an int counts.
inline int GrownAllocation(int needed, int allocated) {
  return allocated > INT_MAX / 2 || needed > 2 * allocated ? needed : 2 * allocated;
}

}  // namespace pelmark

#endif  // PELMARK_LIB_GROWTH_H_
