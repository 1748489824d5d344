// StringMap: a table from string keys to 32-bit values, kept in two parallel
// arrays sorted by TirveshString::CompareNoCase and searched by bisection.
//
// Keys equal ignoring case are one entry; the stored key keeps the spelling
// of its first insertion. The map owns copies of its keys; values are plain
// integers. Capacity is 8 * ((n + 8) / 8) for a request of n entries; the
// arrays behind it grow geometrically, so adding n keys copies O(n) entries
// in all. A key that sorts after every stored key (names "0", "1", ... added
// in order) is found missing and appended in constant time; any other new
// key moves the entries after it up by one. Not copyable.
#ifndef PELMARK_LIB_STRINGMAP_H_
#define PELMARK_LIB_STRINGMAP_H_

#include "lib/TirveshString.h"

namespace pelmark {

class StringMap {
 public:
  static const int growthStep = 8;

  explicit StringMap(int startSize = 0);
  virtual ~StringMap();
  StringMap(const StringMap&) = delete;
  StringMap& operator=(const StringMap&) = delete;

  // n < Capacity(): nothing; otherwise the capacity becomes 8 * ((n + 8) / 8).
  void Grow(int n);
  // Inserts key with value, or replaces the value of the entry whose key
  // equals it ignoring case. Returns the entry's index.
  int Set(const TirveshString& key, int value);
  // Index of the entry whose key equals key ignoring case, or -1.
  int Find(const TirveshString& key) const;

  int Count() const { return count; }
  int Capacity() const { return capacity; }
  // REQUIRES: 0 <= i < Count() (not checked).
  const TirveshString& Key(int i) const { return *keys[i]; }
  int Value(int i) const { return values[i]; }

 private:
  // Where key is or belongs: the index of the entry equal to it (and
  // *found = true), or the index at which inserting it keeps the order.
  int Locate(const TirveshString& key, bool* found) const;

  TirveshString** keys;
  int* values;
  int count;
  int capacity;   // the capacity promised by the growth rule
  int allocated;  // the length of the two arrays, at least capacity
};

}  // namespace pelmark

#endif  // PELMARK_LIB_STRINGMAP_H_
