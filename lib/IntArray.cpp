// IntArray: growable array of 32-bit integers.

#include "lib/IntArray.h"

#include <climits>
#include <new>

#include "lib/Growth.h"

namespace pelmark {

// Keeps ints in one owned heap block; Push has Grow make room before it writes, and count rises
// last.
IntArray::IntArray()
    : items(new int[growthStep]), capacity(growthStep), allocated(growthStep), count(0) {}

IntArray::~IntArray() { delete[] items; }

void IntArray::Grow(int n) {
  if (n <= capacity) return;
  // Keeps n + growthStep in the next step from overflowing int.
  if (n > INT_MAX - growthStep) throw std::bad_alloc();
  // For n = 5 this is 4 * (9 / 4) = 8.
  const int newCapacity = growthStep * ((n + growthStep) / growthStep);
  if (newCapacity > allocated) {
    const int newAllocated = GrownAllocation(newCapacity, allocated);
    // Allocated before the old block is freed, so a throwing new leaves the array unchanged.
    int* newItems = new int[newAllocated];
    for (int i = 0; i < count; i++) newItems[i] = items[i];
    delete[] items;
    items = newItems;
    allocated = newAllocated;
  }
  capacity = newCapacity;
}

int IntArray::Push(int value) {
  Grow(count + 1);
  items[count] = value;
  return ++count;
}

}  // namespace pelmark
