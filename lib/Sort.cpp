// QuickSort with an explicit range stack, and BinarySearch.

#include "lib/Sort.h"

#include <cstdlib>
#include <cstring>

#include "lib/Error.h"

namespace pelmark {

namespace {

// Entries of the range stack; entry 0 is never filled, so 127 pending
// ranges fit.
const int kStackSize = 128;

struct Range {
  uint32_t lo;
  uint32_t hi;
};

// The array being sorted, with the scratch element used for swaps.
class SortArray {
 public:
  SortArray(void* base, uint32_t width, CompareFunction compare, char* scratch)
      : base_(static_cast<char*>(base)), width_(width), compare_(compare), scratch_(scratch) {}

  char* At(uint32_t k) const { return base_ + static_cast<size_t>(k) * width_; }

  int Compare(uint32_t left, uint32_t right) const { return compare_(At(left), At(right)); }

  void Swap(uint32_t x, uint32_t y) const {
    if (x == y) return;
    std::memcpy(scratch_, At(x), width_);
    std::memcpy(At(x), At(y), width_);
    std::memcpy(At(y), scratch_, width_);
  }

  // Partitions [lo, hi] (hi > lo) around a pivot and returns the pivot's
  // final position. Nine or more elements take the median of the first,
  // middle and last as pivot; fewer take the last element.
  uint32_t Partition(uint32_t lo, uint32_t hi) const {
    uint32_t p;
    uint32_t i;
    uint32_t j;
    if (hi - lo > 7) {
      const uint32_t mid = lo + (hi - lo) / 2;
      if (Compare(mid, lo) < 0) Swap(mid, lo);
      if (Compare(hi, lo) < 0) Swap(hi, lo);
      if (Compare(hi, mid) < 0) Swap(hi, mid);
      Swap(mid, hi - 1);
      p = hi - 1;
      i = lo + 1;
      j = hi - 2;
    } else {
      p = hi;
      i = lo;
      j = hi - 1;
    }
    for (;;) {
      while (i < hi && Compare(i, p) < 0) i++;
      while (j > lo && Compare(p, j) < 0) j--;
      if (i >= j) break;
      // Elements equal to the pivot stop both scans and are exchanged, which
      // keeps runs of equal keys splitting near their middle.
      Swap(i, j);
      if (i < hi) i++;
      if (j > lo) j--;
    }
    Swap(p, i);
    return i;
  }

 private:
  char* base_;
  uint32_t width_;
  CompareFunction compare_;
  char* scratch_;
};

}  // namespace

int QuickSortDepth(void* base, uint32_t count, uint32_t width, CompareFunction compare) {
  if (count < 2) return 0;

  Range* stack = static_cast<Range*>(std::malloc(kStackSize * sizeof(Range)));
  char* scratch = static_cast<char*>(std::malloc(width > 0 ? width : 1));
  if (stack == nullptr || scratch == nullptr) {
    std::free(stack);
    std::free(scratch);
    RaiseError("Out of memory in QuickSort routine");
  }

  const SortArray array(base, width, compare, scratch);
  int depth = 0;
  int maxDepth = 0;
  auto push = [&](uint32_t lo, uint32_t hi) {
    depth++;
    if (depth >= kStackSize) RaiseError("Out of Stack in QuickSort routine");
    stack[depth].lo = lo;
    stack[depth].hi = hi;
    if (depth > maxDepth) maxDepth = depth;
  };

  uint32_t lo = 0;
  uint32_t hi = count - 1;
  for (;;) {
    while (hi > lo) {
      const uint32_t i = array.Partition(lo, hi);
      // Defer the larger side and go on with the smaller. When the smaller
      // side is empty the deferred range is popped at once (this also keeps
      // the unsigned bounds from passing below lo).
      if (i - lo > hi - i) {
        push(lo, i - 1);
        if (hi == i) break;
        lo = i + 1;
      } else {
        push(i + 1, hi);
        if (i == lo) break;
        hi = i - 1;
      }
    }
    if (depth == 0) break;
    lo = stack[depth].lo;
    hi = stack[depth].hi;
    depth--;
  }

  std::free(stack);
  std::free(scratch);
  return maxDepth;
}

void QuickSort(void* base, uint32_t count, uint32_t width, CompareFunction compare) {
  QuickSortDepth(base, count, width, compare);
}

void* BinarySearch(const void* key, const void* base, uint32_t count, uint32_t width,
                   CompareFunction compare) {
  if (count == 0) return nullptr;
  const char* array = static_cast<const char*>(base);
  int64_t lo = 0;
  int64_t hi = static_cast<int64_t>(count) - 1;
  while (lo <= hi) {
    const int64_t mid = (lo + hi) / 2;
    const char* element = array + static_cast<size_t>(mid) * width;
    const int c = compare(key, element);
    if (c == 0) return const_cast<char*>(element);
    if (c < 0) {
      hi = mid - 1;
    } else {
      lo = mid + 1;
    }
  }
  return nullptr;
}

}  // namespace pelmark
