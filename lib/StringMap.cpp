// StringMap: parallel sorted arrays of keys and values, searched by
// bisection under CompareNoCase.

#include "lib/StringMap.h"

#include <climits>
#include <cstring>
#include <new>

namespace pelmark {

namespace {

int CapacityFor(int n) {
  if (n < 0) n = 0;
  if (n > INT_MAX - StringMap::growthStep) throw std::bad_alloc();
  return StringMap::growthStep * ((n + StringMap::growthStep) / StringMap::growthStep);
}

}  // namespace

StringMap::StringMap(int startSize)
    : keys(nullptr),
      values(nullptr),
      count(0),
      capacity(CapacityFor(startSize)),
      allocated(capacity) {
  keys = new TirveshString*[allocated];
  values = new int[allocated];
}

StringMap::~StringMap() {
  for (int i = 0; i < count; i++) delete keys[i];
  delete[] keys;
  delete[] values;
}

void StringMap::Grow(int n) {
  if (n < capacity) return;
  const int newCapacity = CapacityFor(n);
  if (newCapacity <= allocated) {
    capacity = newCapacity;
    return;
  }
  // The arrays at least double, so that growing one entry at a time (the
  // registry adds a million marker names this way) stays linear overall.
  const int newAllocated = allocated > INT_MAX / 2 || newCapacity > 2 * allocated
                               ? newCapacity
                               : 2 * allocated;
  TirveshString** newKeys = new TirveshString*[newAllocated];
  int* newValues = new int[newAllocated];
  std::memcpy(newKeys, keys, sizeof(TirveshString*) * static_cast<size_t>(count));
  std::memcpy(newValues, values, sizeof(int) * static_cast<size_t>(count));
  delete[] keys;
  delete[] values;
  keys = newKeys;
  values = newValues;
  capacity = newCapacity;
  allocated = newAllocated;
}

int StringMap::Locate(const TirveshString& key, bool* found) const {
  *found = false;
  if (count == 0) return 0;
  // A key past the last one needs no search: names registered in order
  // take this path every time.
  const int last = key.CompareNoCase(*keys[count - 1]);
  if (last >= 0) {
    *found = last == 0;
    return last == 0 ? count - 1 : count;
  }
  // The first entry not below key, within [0, count - 1).
  int lo = 0;
  int hi = count - 1;
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    const int c = key.CompareNoCase(*keys[mid]);
    if (c == 0) {
      *found = true;
      return mid;
    }
    if (c < 0) {
      hi = mid;
    } else {
      lo = mid + 1;
    }
  }
  return lo;
}

int StringMap::Set(const TirveshString& key, int value) {
  bool found = false;
  const int position = Locate(key, &found);
  if (found) {
    values[position] = value;
    return position;
  }
  Grow(count + 1);
  TirveshString* stored = new TirveshString(key);
  const size_t moved = static_cast<size_t>(count - position);
  std::memmove(keys + position + 1, keys + position, sizeof(TirveshString*) * moved);
  std::memmove(values + position + 1, values + position, sizeof(int) * moved);
  keys[position] = stored;
  values[position] = value;
  count++;
  return position;
}

int StringMap::Find(const TirveshString& key) const {
  bool found = false;
  const int position = Locate(key, &found);
  return found ? position : -1;
}

}  // namespace pelmark
