// LineSource: block reads, lines found with memchr, handed out in place.

#include "lib/LineSource.h"

#include <sys/types.h>

#include <climits>
#include <cstring>

#include "lib/Error.h"

namespace pelmark {

LineSource::LineSource(FILE* stream, size_t blockSize)
    : stream(stream),
      blockSize(blockSize > 0 ? blockSize : 1),
      buffer(nullptr),
      capacity(0),
      begin(0),
      end(0),
      atEnd(stream == nullptr || std::feof(stream) || std::ferror(stream)),
      atStart(true),
      stop(StopReason::None),
      nextLineFeed(unknown),
      nextCarriageReturn(unknown),
      nextZero(unknown),
      linesEnded(0),
      afterCarriageReturn(false),
      skippedInLine(0),
      problemLine(0),
      problemColumn(0) {
  if (stream != nullptr && !std::feof(stream) && std::ferror(stream))
    stop = StopReason::ReadError;
  // One byte beyond a block holds the zero after a last line without a
  // line end.
  capacity = this->blockSize + 1;
  buffer = new char[capacity];
}

LineSource::LineSource(const char* data, size_t size)
    : LineSource(static_cast<FILE*>(nullptr), size) {
  if (size > 0) std::memcpy(buffer, data, size);
  end = size;
}

LineSource::~LineSource() {
  // Give back what was read ahead; a stream that cannot seek keeps it.
  if (stream != nullptr && end > begin)
    fseeko(stream, -static_cast<off_t>(end - begin), SEEK_CUR);
  delete[] buffer;
}

bool LineSource::Fill() {
  if (atEnd) return false;
  if (begin > 0) {
    std::memmove(buffer, buffer + begin, end - begin);
    end -= begin;
    begin = 0;
  }
  // Room for a whole block and the closing zero; a line longer than the
  // buffer doubles it, so a long line costs linear time.
  if (capacity - end < blockSize + 1) {
    size_t newCapacity = capacity * 2;
    if (newCapacity < end + blockSize + 1) newCapacity = end + blockSize + 1;
    char* larger = new char[newCapacity];
    std::memcpy(larger, buffer, end);
    delete[] buffer;
    buffer = larger;
    capacity = newCapacity;
  }
  const size_t wanted = capacity - end - 1;
  const size_t got = std::fread(buffer + end, 1, wanted, stream);
  end += got;
  if (std::ferror(stream)) stop = StopReason::ReadError;
  // A short read means the end of the input or an error: do not ask again.
  if (got < wanted) atEnd = true;
  nextLineFeed = unknown;
  nextCarriageReturn = unknown;
  nextZero = unknown;
  return got > 0;
}

size_t LineSource::NextOf(char c, size_t* cache) {
  if (*cache == unknown || *cache < begin) {
    const void* found = std::memchr(buffer + begin, c, end - begin);
    *cache = found != nullptr ? static_cast<size_t>(static_cast<const char*>(found) - buffer)
                              : none;
  }
  return *cache;
}

void LineSource::SkipByteOrderMark() {
  if (!atStart) return;
  atStart = false;
  while (end - begin < 3 && Fill()) {
  }
  if (end - begin >= 3 && std::memcmp(buffer + begin, "\xEF\xBB\xBF", 3) == 0) begin += 3;
}

void LineSource::CountLineEnd(char c, bool emptyLine) {
  // CR LF is one line end: the LF of an empty line right after a CR.
  if (!(c == '\n' && emptyLine && afterCarriageReturn)) linesEnded++;
  afterCarriageReturn = c == '\r';
}

bool LineSource::Next(char** text, int* length) {
  SkipByteOrderMark();
  if (stop != StopReason::None && stop != StopReason::ReadError) return false;
  for (;;) {
    const size_t lineFeed = NextOf('\n', &nextLineFeed);
    const size_t carriageReturn = NextOf('\r', &nextCarriageReturn);
    size_t lineEnd = lineFeed < carriageReturn ? lineFeed : carriageReturn;
    // A zero byte in this line (or in the bytes held of it so far) ends
    // the lines before any more is read.
    const size_t zero = NextOf('\0', &nextZero);
    if (zero != none && zero < lineEnd) {
      stop = StopReason::ZeroByte;
      problemLine = linesEnded + 1;
      problemColumn = skippedInLine + static_cast<int64_t>(zero - begin) + 1;
      return false;
    }
    if (lineEnd - begin > static_cast<size_t>(INT_MAX) && lineEnd != none) {
      stop = StopReason::LineTooLong;
      problemLine = linesEnded + 1;
      return false;
    }
    size_t next = lineEnd + 1;  // past the one line-end character
    if (lineEnd == none) {
      if (end - begin > static_cast<size_t>(INT_MAX)) {
        stop = StopReason::LineTooLong;
        problemLine = linesEnded + 1;
        return false;
      }
      if (!atEnd) {
        Fill();
        continue;
      }
      // The input has ended: the held bytes are a last line without a line
      // end, unless a read error cut them short.
      if (stop == StopReason::None) stop = StopReason::End;
      if (stop != StopReason::End || begin == end) return false;
      stop = StopReason::None;
      lineEnd = end;
      next = end;
    }
    const size_t start = begin;
    const size_t size = lineEnd - start;
    if (lineEnd < end) CountLineEnd(buffer[lineEnd], size == 0);
    skippedInLine = 0;
    begin = next;
    buffer[start + size] = '\0';
    *text = buffer + start;
    *length = static_cast<int>(size);
    return true;
  }
}

void LineSource::SkipBlanks() {
  SkipByteOrderMark();
  for (;;) {
    while (begin < end) {
      const char c = buffer[begin];
      if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return;
      if (c == ' ' || c == '\t') {
        afterCarriageReturn = false;
        skippedInLine++;
      } else {
        CountLineEnd(c, true);
        skippedInLine = 0;
      }
      begin++;
    }
    if (!Fill()) return;
  }
}

void ReportNoText(const LineSource& source, const char* what) {
  if (source.Stop() == LineSource::StopReason::ZeroByte)
    RaiseError("The %s holds a zero byte at line %lld, column %lld: it is not a text file", what,
               static_cast<long long>(source.ZeroLine()),
               static_cast<long long>(source.ZeroColumn()));
  if (source.Stop() == LineSource::StopReason::LineTooLong)
    RaiseError("Line %lld of the %s is longer than 2147483647 characters",
               static_cast<long long>(source.ZeroLine()), what);
}

}  // namespace pelmark
