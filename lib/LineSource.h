// LineSource: the lines of a stdio stream, read in large blocks and handed
// out in place, for readers that go through big text files line by line.
//
// Lines are split exactly as TirveshString::ReadLine splits them: each LF or
// CR ends a line (so CR LF gives the line, then an empty one), the last line
// needs no line end, and a zero byte drops the rest of its 128-character
// chunk of the line (ReadLine reads lines in such chunks and counts each one
// up to its first zero). Unlike ReadLine, no empty line is handed out at the
// end of the input. A null stream, or one whose end-of-file indicator is
// already set, gives no lines.
//
// A read error of the stream ends the lines after the last complete one
// (at once when the error indicator is already set); ReadFailed() then
// tells it. When the source is destroyed, the bytes it
// read ahead but did not hand out are given back by seeking the stream back
// (where the stream can seek), so the stream stands where a line-by-line
// reader would have left it. Not copyable.
#ifndef PELMARK_LIB_LINESOURCE_H_
#define PELMARK_LIB_LINESOURCE_H_

#include <cstddef>
#include <cstdio>

class LineSource {
 public:
  static const size_t defaultBlockSize = size_t{1} << 20;

  // The stream is not owned. blockSize (at least 1) is how much one read
  // asks for; the buffer grows beyond it to hold a longer line.
  explicit LineSource(FILE* stream, size_t blockSize = defaultBlockSize);
  ~LineSource();
  LineSource(const LineSource&) = delete;
  LineSource& operator=(const LineSource&) = delete;

  // The next line: *text points at its characters, followed by a zero byte
  // in place of the line end; *length counts them. The text may be changed
  // by the caller and stays valid until the next call. Returns false when
  // no line is left. A line of more than INT_MAX characters throws
  // std::bad_alloc, as TirveshString does.
  bool Next(char** text, int* length);
  // Passes over the spaces, tabs, LFs and CRs that come next.
  void SkipBlanks();
  // A read error of the stream ended the lines.
  bool ReadFailed() const { return failed; }

 private:
  // Moves the unread bytes to the front and appends the next block of the
  // stream. False when nothing more can come (end of input or an error).
  bool Fill();
  // Position of the next byte equal to c at or after begin, or `none` when
  // the held bytes have none; *cache remembers the answer until begin
  // passes it or Fill moves the bytes.
  size_t NextOf(char c, size_t* cache);
  // Applies ReadLine's zero-byte rule to the line at [start, start + length)
  // and returns the new length.
  size_t DropAfterZeros(size_t start, size_t length);

  static const size_t unknown = static_cast<size_t>(-1);
  static const size_t none = static_cast<size_t>(-2);

  FILE* stream;
  size_t blockSize;
  char* buffer;
  size_t capacity;
  size_t begin;  // first byte not yet handed out
  size_t end;    // bytes held
  bool atEnd;    // the stream has nothing more to give
  bool failed;
  size_t nextLineFeed;
  size_t nextCarriageReturn;
  size_t nextZero;
};

#endif  // PELMARK_LIB_LINESOURCE_H_
