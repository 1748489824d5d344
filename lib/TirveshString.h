// TirveshString: the growable 8-bit string used for every identifier, label
// and line read from a file.
//
// - Storage grows linearly: room for n characters is the smallest multiple of
//   8 strictly above n (0 -> 8, 7 -> 8, 8 -> 16). Capacity never shrinks.
// - Compare / CompareNoCase order runs of decimal digits by their length
//   first, so "9" < "10" and "007" > "7"; otherwise bytes compare as signed
//   chars ("ABC" vs "abc" gives -32). Only the sign of a result is meaningful.
// - ReadLine reads one line from a stdio stream in chunks of 128 characters
//   and consumes exactly one line-end character (LF or CR).
// Copies are deep and keep the source's capacity. Not thread-safe.
#ifndef PELMARK_LIB_TIRVESHSTRING_H_
#define PELMARK_LIB_TIRVESHSTRING_H_

#include <cstdio>

namespace pelmark {

class TirveshString {
 public:
  static const int growthStep = 8;

  // Empty string with room for `room` characters.
  explicit TirveshString(int room = 0);
  // Copy of a zero-terminated text; nullptr is taken as empty.
  TirveshString(const char* text);  // NOLINT: implicit on purpose
  TirveshString(const TirveshString& other);
  TirveshString& operator=(const TirveshString& other) { return Assign(other); }
  ~TirveshString();

  // Makes room for n characters and the terminator; no change when
  // n < Capacity().
  void Grow(int n);

  TirveshString& Assign(const TirveshString& other);
  // nullptr empties the string and keeps its capacity.
  TirveshString& Assign(const char* text);
  // The count characters at text (count >= 0, none of them a zero byte).
  TirveshString& Assign(const char* text, int count);
  // Decimal form of value ("-45", "0", "-2147483648").
  TirveshString& Assign(int value);

  TirveshString& Append(const TirveshString& other);
  // Appending '\0' changes nothing.
  TirveshString& Append(char c);

  static TirveshString Concat(const TirveshString& a, const TirveshString& b);
  static TirveshString Concat(const TirveshString& a, const char* b);

  int Compare(const TirveshString& other) const;
  int Compare(const char* other) const;
  int CompareNoCase(const TirveshString& other) const;
  int CompareNoCase(const char* other) const;

  // First index i >= start with Text()[i] == c, or -1.
  int Find(char c, int start = 0) const;

  // Up to count characters from start, clamped to the string; a negative
  // start drops the positions before 0 from the request.
  TirveshString Substring(int start, int count) const;
  // Substring(first, last - first + 1).
  TirveshString SubstringRange(int first, int last) const;

  // Makes room for n characters (when n > 0) and returns the writable buffer.
  char* BeginDirectAccess(int n);
  // Recounts the length up to the first zero byte; RaiseError
  // "BasicString - direct access overflowed buffer" when none lies within
  // the buffer.
  TirveshString& EndDirectAccess();

  // Replaces the contents with the next line of stream (without its line
  // end). A null stream leaves the string empty. At end of input the result
  // is empty and feof(stream) is set.
  TirveshString& ReadLine(FILE* stream);

  int Length() const { return length; }
  int Capacity() const { return capacity; }
  const char* Text() const { return buffer; }
  // REQUIRES: 0 <= i <= Length() (the terminator may be read).
  char operator[](int i) const { return buffer[i]; }

 private:
  char* buffer;
  int length;
  int capacity;
};

}  // namespace pelmark

#endif  // PELMARK_LIB_TIRVESHSTRING_H_
