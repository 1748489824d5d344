// IntArray: growable array of 32-bit integers.

#include "lib/IntArray.h"

#include <climits>
#include <new>

IntArray::IntArray() : items(new int[growthStep]), capacity(growthStep), count(0) {}

IntArray::~IntArray() { delete[] items; }

void IntArray::Grow(int n) {
  if (n <= capacity) return;
  if (n > INT_MAX - growthStep) throw std::bad_alloc();
  const int newCapacity = growthStep * ((n + growthStep) / growthStep);
  int* newItems = new int[newCapacity];
  for (int i = 0; i < count; i++) newItems[i] = items[i];
  delete[] items;
  items = newItems;
  capacity = newCapacity;
}

int IntArray::Push(int value) {
  Grow(count + 1);
  items[count] = value;
  return ++count;
}
