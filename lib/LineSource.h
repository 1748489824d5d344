// LineSource: the lines of a stdio stream or of bytes in memory, read in
// large blocks and handed out in place, for readers that go through big
// text files line by line.
//
// Lines are split exactly as TirveshString::ReadLine splits them: each LF or
// CR ends a line (so CR LF gives the line, then an empty one) and the last
// line needs no line end. Unlike ReadLine, no empty line is handed out at
// the end of the input. A UTF-8 byte-order mark at the very start of the
// input is passed over. A null stream, or one whose end-of-file indicator
// is already set, gives no lines.
//
// The lines end early, and Stop() tells why, when the input cannot be text:
// a zero byte (found as soon as it is read, so that a device that gives
// only zeros is refused after one block; ZeroLine() and ZeroColumn() say
// where it stands), or a line of more than INT_MAX characters. A read error
// of the stream ends the lines after the last complete one (at once when
// the error indicator is already set). Lines count as a reader counts
// them: LF, CR and CR LF each end one.
//
// Time and memory are linear in the input: the buffer doubles to hold a
// long line. When the source is destroyed, the bytes it read ahead but did
// not hand out are given back by seeking the stream back (where the stream
// can seek), so the stream stands where a line-by-line reader would have
// left it. Not copyable.
#ifndef PELMARK_LIB_LINESOURCE_H_
#define PELMARK_LIB_LINESOURCE_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace pelmark {

class LineSource {
 public:
  static const size_t defaultBlockSize = size_t{1} << 20;

  // Why the lines ended.
  enum class StopReason { None, End, ReadError, ZeroByte, LineTooLong };

  // The stream is not owned. blockSize (at least 1) is how much one read
  // asks for; the buffer grows beyond it to hold a longer line.
  explicit LineSource(FILE* stream, size_t blockSize = defaultBlockSize);
  // The lines of size bytes at data (copied; data need not stay).
  LineSource(const char* data, size_t size);
  ~LineSource();
  LineSource(const LineSource&) = delete;
  LineSource& operator=(const LineSource&) = delete;

  // The next line: *text points at its characters, followed by a zero byte
  // in place of the line end; *length counts them. The text may be changed
  // by the caller and stays valid until the next call. Returns false when
  // no line is left or the input cannot be read as text (see Stop()).
  bool Next(char** text, int* length);
  // Passes over the spaces, tabs, LFs and CRs that come next.
  void SkipBlanks();
  // A read error of the stream ended the lines.
  bool ReadFailed() const { return stop == StopReason::ReadError; }
  // Why Next last returned false (None while lines are left).
  StopReason Stop() const { return stop; }
  // The line (from 1) and column (from 1) of the zero byte that ended the
  // lines; the line of the line too long.
  int64_t ZeroLine() const { return problemLine; }
  int64_t ZeroColumn() const { return problemColumn; }

 private:
  // Moves the unread bytes to the front and appends the next block of the
  // stream. False when nothing more can come (end of input or an error).
  bool Fill();
  // Position of the next byte equal to c at or after begin, or `none` when
  // the held bytes have none; *cache remembers the answer until begin
  // passes it or Fill moves the bytes.
  size_t NextOf(char c, size_t* cache);
  // Passes over a byte-order mark at the start of the input.
  void SkipByteOrderMark();
  // Counts the line end c that ends a line handed out or skipped.
  void CountLineEnd(char c, bool emptyLine);

  static const size_t unknown = static_cast<size_t>(-1);
  static const size_t none = static_cast<size_t>(-2);

  FILE* stream;
  size_t blockSize;
  char* buffer;
  size_t capacity;
  size_t begin;  // first byte not yet handed out
  size_t end;    // bytes held
  bool atEnd;    // the stream has nothing more to give
  bool atStart;  // nothing handed out or skipped yet
  StopReason stop;
  size_t nextLineFeed;
  size_t nextCarriageReturn;
  size_t nextZero;
  int64_t linesEnded;   // line ends passed so far
  bool afterCarriageReturn;  // the last line end passed was a CR
  int64_t skippedInLine;     // blanks of the current line SkipBlanks passed
  int64_t problemLine;
  int64_t problemColumn;
};

// Raises an Error (RaiseError) when the lines of source stopped
// because the input is no text (a zero byte: "The <what> holds a zero byte
// at line L, column C: it is not a text file"; or a line too long).
// Returns otherwise.
void ReportNoText(const LineSource& source, const char* what);

}  // namespace pelmark

#endif  // PELMARK_LIB_LINESOURCE_H_
