// StringMap: parallel sorted arrays of keys and values, searched by
// bisection under CompareNoCase.

#include "lib/StringMap.h"

#include <climits>
#include <new>

namespace {

int CapacityFor(int n) {
  if (n < 0) n = 0;
  if (n > INT_MAX - StringMap::growthStep) throw std::bad_alloc();
  return StringMap::growthStep * ((n + StringMap::growthStep) / StringMap::growthStep);
}

}  // namespace

StringMap::StringMap(int startSize)
    : keys(nullptr), values(nullptr), count(0), capacity(CapacityFor(startSize)) {
  keys = new TirveshString*[capacity];
  values = new int[capacity];
}

StringMap::~StringMap() {
  for (int i = 0; i < count; i++) delete keys[i];
  delete[] keys;
  delete[] values;
}

void StringMap::Grow(int n) {
  if (n < capacity) return;
  const int newCapacity = CapacityFor(n);
  TirveshString** newKeys = new TirveshString*[newCapacity];
  int* newValues = new int[newCapacity];
  for (int i = 0; i < count; i++) {
    newKeys[i] = keys[i];
    newValues[i] = values[i];
  }
  delete[] keys;
  delete[] values;
  keys = newKeys;
  values = newValues;
  capacity = newCapacity;
}

int StringMap::Bisect(const TirveshString& key, int* lastCompare) const {
  int lo = 0;
  int hi = count - 1;
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    const int c = key.CompareNoCase(*keys[mid]);
    if (c == 0) {
      *lastCompare = 0;
      return mid;
    }
    if (c < 0) {
      hi = mid - 1;
    } else {
      lo = mid + 1;
    }
  }
  *lastCompare = key.CompareNoCase(*keys[lo]);
  return lo;
}

int StringMap::Set(const TirveshString& key, int value) {
  int position = 0;
  if (count > 0) {
    int lastCompare = 0;
    position = Bisect(key, &lastCompare);
    if (lastCompare == 0) {
      values[position] = value;
      return position;
    }
    if (lastCompare > 0) position++;
  }
  Grow(count + 1);
  for (int i = count; i > position; i--) {
    keys[i] = keys[i - 1];
    values[i] = values[i - 1];
  }
  keys[position] = new TirveshString(key);
  values[position] = value;
  count++;
  return position;
}

int StringMap::Find(const TirveshString& key) const {
  if (count == 0) return -1;
  int lastCompare = 0;
  const int position = Bisect(key, &lastCompare);
  return lastCompare == 0 ? position : -1;
}
