// QuickSort and BinarySearch over arrays of fixed-width plain-data elements
// (in Pelmark always arrays of pointers), driven by a CompareFunction.
//
// QuickSort is in place, not stable and not recursive: it keeps its pending
// ranges on an explicit stack of 128 entries and always defers the larger
// side, so sorted, reversed and all-equal inputs take O(n log n)
// comparisons. It raises an Error (RaiseError) "Out of memory in QuickSort
// routine" or "Out of Stack in QuickSort routine".
#ifndef PELMARK_LIB_SORT_H_
#define PELMARK_LIB_SORT_H_

#include <cstdint>

namespace pelmark {

// Negative when *left orders before *right, 0 when equal, positive after.
// For BinarySearch, left is the caller's key record.
typedef int (*CompareFunction)(const void* left, const void* right);

// Sorts count elements of width bytes at base ascending.
void QuickSort(void* base, uint32_t count, uint32_t width, CompareFunction compare);

// As QuickSort; returns the greatest number of pending ranges held at once.
int QuickSortDepth(void* base, uint32_t count, uint32_t width, CompareFunction compare);

// Address of an element that compares equal to key, or nullptr. The array
// must be sorted in the order compare gives.
void* BinarySearch(const void* key, const void* base, uint32_t count, uint32_t width,
                   CompareFunction compare);

}  // namespace pelmark

#endif  // PELMARK_LIB_SORT_H_
