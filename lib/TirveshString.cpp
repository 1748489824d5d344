// TirveshString: linear growth, digit-aware comparison, chunked line reader.

#include "lib/TirveshString.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <new>

#include "lib/Error.h"

namespace pelmark {

namespace {

// Bytes to allocate for n characters and the terminator: the smallest
// multiple of growthStep strictly above n. A size past the 32-bit range is
// reported like any other allocation failure.
int CapacityFor(int n) {
  if (n < 0) n = 0;
  const int64_t step = TirveshString::growthStep;
  const int64_t room = step * ((static_cast<int64_t>(n) + step) / step);
  if (room > INT_MAX) throw std::bad_alloc();
  return static_cast<int>(room);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

char UpperCase(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

char Unchanged(char c) { return c; }

// Three-way comparison of the zero-terminated texts a and b. Characters are
// mapped through fold before they are compared; at the first difference a
// longer run of digits orders last, otherwise the folded characters are
// subtracted as signed bytes.
int CompareTexts(const char* a, const char* b, char (*fold)(char)) {
  if (b == nullptr) b = "";
  int i = 0;
  while (fold(a[i]) == fold(b[i])) {
    if (a[i] == '\0') return 0;
    i++;
  }
  int j = i;
  while (IsDigit(a[j]) && IsDigit(b[j])) j++;
  if (IsDigit(a[j])) return 1;
  if (IsDigit(b[j])) return -1;
  return static_cast<signed char>(fold(a[i])) - static_cast<signed char>(fold(b[i]));
}

}  // namespace

TirveshString::TirveshString(int room)
    : buffer(nullptr), length(0), capacity(CapacityFor(room)) {
  buffer = new char[capacity];
  buffer[0] = '\0';
}

TirveshString::TirveshString(const char* text) : TirveshString(0) { Assign(text); }

TirveshString::TirveshString(const TirveshString& other)
    : buffer(new char[other.capacity]), length(other.length), capacity(other.capacity) {
  std::memcpy(buffer, other.buffer, length + 1);
}

TirveshString::~TirveshString() { delete[] buffer; }

void TirveshString::Grow(int n) {
  if (n < capacity) return;
  const int newCapacity = CapacityFor(n);
  char* newBuffer = new char[newCapacity];
  std::memcpy(newBuffer, buffer, length + 1);
  delete[] buffer;
  buffer = newBuffer;
  capacity = newCapacity;
}

TirveshString& TirveshString::Assign(const TirveshString& other) {
  if (&other == this) return *this;
  Grow(other.length);
  std::memcpy(buffer, other.buffer, other.length + 1);
  length = other.length;
  return *this;
}

TirveshString& TirveshString::Assign(const char* text) {
  if (text == nullptr) {
    length = 0;
    buffer[0] = '\0';
    return *this;
  }
  const size_t textLength = std::strlen(text);
  if (textLength > static_cast<size_t>(INT_MAX)) throw std::bad_alloc();
  const int n = static_cast<int>(textLength);
  // The text may lie inside this buffer; Grow then keeps the buffer (n is
  // below the capacity), and memmove copies the overlapping bytes safely.
  Grow(n);
  std::memmove(buffer, text, n + 1);
  length = n;
  return *this;
}

TirveshString& TirveshString::Assign(const char* text, int count) {
  // As for Assign(const char*), the text may lie inside this buffer.
  Grow(count);
  std::memmove(buffer, text, count);
  buffer[count] = '\0';
  length = count;
  return *this;
}

TirveshString& TirveshString::Assign(int value) {
  length = 0;
  buffer[0] = '\0';
  // The magnitude is taken in unsigned arithmetic so that INT_MIN works.
  unsigned int magnitude = value < 0 ? 0u - static_cast<unsigned int>(value)
                                     : static_cast<unsigned int>(value);
  char digits[16];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) Append('-');
  while (count > 0) Append(digits[--count]);
  return *this;
}

TirveshString& TirveshString::Append(const TirveshString& other) {
  const int otherLength = other.length;
  if (static_cast<int64_t>(length) + otherLength > INT_MAX) throw std::bad_alloc();
  Grow(length + otherLength);
  // Read other.buffer only after Grow: other may be this string.
  std::memcpy(buffer + length, other.buffer, otherLength);
  length += otherLength;
  buffer[length] = '\0';
  return *this;
}

TirveshString& TirveshString::Append(char c) {
  if (c == '\0') return *this;
  if (length == INT_MAX) throw std::bad_alloc();
  Grow(length + 1);
  buffer[length++] = c;
  buffer[length] = '\0';
  return *this;
}

TirveshString TirveshString::Concat(const TirveshString& a, const TirveshString& b) {
  TirveshString result(a.length + b.length);
  result.Append(a);
  result.Append(b);
  return result;
}

TirveshString TirveshString::Concat(const TirveshString& a, const char* b) {
  const TirveshString tail(b);
  return Concat(a, tail);
}

int TirveshString::Compare(const TirveshString& other) const {
  return CompareTexts(buffer, other.buffer, Unchanged);
}

int TirveshString::Compare(const char* other) const {
  return CompareTexts(buffer, other, Unchanged);
}

int TirveshString::CompareNoCase(const TirveshString& other) const {
  return CompareTexts(buffer, other.buffer, UpperCase);
}

int TirveshString::CompareNoCase(const char* other) const {
  return CompareTexts(buffer, other, UpperCase);
}

int TirveshString::Find(char c, int start) const {
  if (start < 0) start = 0;
  for (int i = start; i < length; i++) {
    if (buffer[i] == c) return i;
  }
  return -1;
}

TirveshString TirveshString::Substring(int start, int count) const {
  int64_t first = start;
  int64_t wanted = count;
  if (first < 0) {
    wanted += first;
    first = 0;
  }
  int64_t taken = length - first;
  if (wanted < taken) taken = wanted;
  if (taken <= 0) return TirveshString();
  TirveshString result(static_cast<int>(taken));
  std::memcpy(result.buffer, buffer + first, taken);
  result.length = static_cast<int>(taken);
  result.buffer[taken] = '\0';
  return result;
}

TirveshString TirveshString::SubstringRange(int first, int last) const {
  const int64_t count = static_cast<int64_t>(last) - first + 1;
  if (count <= 0) return TirveshString();
  return Substring(first, count > INT_MAX ? INT_MAX : static_cast<int>(count));
}

char* TirveshString::BeginDirectAccess(int n) {
  if (n > 0) Grow(n);
  return buffer;
}

TirveshString& TirveshString::EndDirectAccess() {
  const void* end = std::memchr(buffer, '\0', capacity);
  if (end == nullptr) RaiseError("BasicString - direct access overflowed buffer");
  length = static_cast<int>(static_cast<const char*>(end) - buffer);
  return *this;
}

TirveshString& TirveshString::ReadLine(FILE* stream) {
  length = 0;
  buffer[0] = '\0';
  if (stream == nullptr) return *this;

  char lineEnd[2] = {'\0', '\0'};
  int chunkLimit = 0;
  while (lineEnd[0] != '\n' && lineEnd[0] != '\r') {
    // Each chunk adds at most 128 characters to a length below the previous
    // limit, so room for chunkLimit characters and a terminator suffices.
    chunkLimit += 128;
    char* text = BeginDirectAccess(chunkLimit) + length;
    const int converted = std::fscanf(stream, "%128[^\n\r]%1[\n\r]", text, lineEnd);
    // Only the new chunk is counted: a long line is not rescanned from its
    // start after every chunk. The terminator stays at text[0] when
    // nothing was read.
    length += static_cast<int>(std::strlen(text));
    if (converted == 0) {
      // The line ends at once: consume its single line-end character.
      if (std::fscanf(stream, "%1[\n\r]", lineEnd) != 1) lineEnd[0] = '\0';
      break;
    }
    if (converted == EOF) break;
  }
  return *this;
}

}  // namespace pelmark
