// IntArray: a growable array of 32-bit integers (holds the pedigree file's
// column layout).
//
// Starts with capacity 4; a request for n values beyond the capacity gives
// capacity 4 * ((n + 4) / 4). A request equal to the capacity fits. The
// storage behind the capacity at least doubles, so n pushes cost O(n). Indexing
// is not checked. Not copyable.
#ifndef PELMARK_LIB_INTARRAY_H_
#define PELMARK_LIB_INTARRAY_H_

namespace pelmark {

class IntArray {
 public:
  static const int growthStep = 4;

  IntArray();
  ~IntArray();
  IntArray(const IntArray&) = delete;
  IntArray& operator=(const IntArray&) = delete;

  void Grow(int n);
  // Appends value; returns the new count.
  int Push(int value);

  int Count() const { return count; }
  int Capacity() const { return capacity; }
  // REQUIRES: 0 <= i < Count() (not checked).
  int& operator[](int i) { return items[i]; }
  int operator[](int i) const { return items[i]; }

 private:
  int* items;
  int capacity;   // the capacity promised by the growth rule
  int allocated;  // the length of items, at least capacity; at least doubles
  int count;
};

}  // namespace pelmark

#endif  // PELMARK_LIB_INTARRAY_H_
