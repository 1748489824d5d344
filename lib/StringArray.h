// StringArray: an ordered, growable list of owned TirveshStrings, with the
// tokeniser AddTokens that splits every input line into fields.
//
// A new array made for n strings holds n empty strings and has capacity
// 32 * ((n + 32) / 32); later growth doubles the capacity when a request
// reaches it. The array owns its strings. Not copyable.
#ifndef PELMARK_LIB_STRINGARRAY_H_
#define PELMARK_LIB_STRINGARRAY_H_

#include "lib/TirveshString.h"

namespace pelmark {

class StringArray {
 public:
  static const int growthStep = 32;

  explicit StringArray(int startCount = 0);
  virtual ~StringArray();
  StringArray(const StringArray&) = delete;
  StringArray& operator=(const StringArray&) = delete;

  // n < Capacity(): nothing; otherwise the capacity doubles (once for the
  // Count() + 1 that Add and AddTokens ask for; a larger n doubles until it
  // fits).
  void Grow(int n);
  // Appends a copy of s; returns the new count.
  int Add(const TirveshString& s);
  // Appends the non-empty tokens of text, split at runs of the characters in
  // separators (leading and trailing separators give nothing). Existing
  // entries stay. Returns the new count.
  int AddTokens(const TirveshString& text, const TirveshString& separators);
  // Empties the array; the slot array and the capacity stay. The strings
  // are kept, unreachable, for reuse by later AddTokens calls.
  void Clear();

  int Count() const { return count; }
  int Capacity() const { return capacity; }
  // REQUIRES: 0 <= i < Count() (not checked).
  TirveshString& operator[](int i) { return *items[i]; }
  const TirveshString& operator[](int i) const { return *items[i]; }

 private:
  // Puts text[start, start + length) into slot, reusing a spare string.
  void StoreToken(int slot, const TirveshString& text, int start, int length);

  // Slots below count hold the strings; slots from count to capacity hold
  // spare strings or nullptr.
  TirveshString** items;
  int capacity;
  int count;
};

}  // namespace pelmark

#endif  // PELMARK_LIB_STRINGARRAY_H_
