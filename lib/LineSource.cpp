// LineSource: block reads, lines found with memchr, handed out in place.

#include "lib/LineSource.h"

#include <sys/types.h>

#include <climits>
#include <cstring>
#include <new>

namespace {

// The chunk size of TirveshString::ReadLine, whose zero-byte rule this
// source reproduces.
const size_t readLineChunk = 128;

}  // namespace

LineSource::LineSource(FILE* stream, size_t blockSize)
    : stream(stream),
      blockSize(blockSize > 0 ? blockSize : 1),
      buffer(nullptr),
      capacity(0),
      begin(0),
      end(0),
      atEnd(stream == nullptr || std::feof(stream) || std::ferror(stream)),
      failed(stream != nullptr && !std::feof(stream) && std::ferror(stream)),
      nextLineFeed(unknown),
      nextCarriageReturn(unknown),
      nextZero(unknown) {
  // One byte beyond a block holds the zero after a last line without a
  // line end.
  capacity = this->blockSize + 1;
  buffer = new char[capacity];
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
  // buffer doubles it.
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
  if (std::ferror(stream)) failed = true;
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

size_t LineSource::DropAfterZeros(size_t start, size_t length) {
  size_t kept = 0;
  for (size_t chunk = 0; chunk < length; chunk += readLineChunk) {
    const size_t size = length - chunk < readLineChunk ? length - chunk : readLineChunk;
    const void* zero = std::memchr(buffer + start + chunk, '\0', size);
    const size_t taken =
        zero != nullptr ? static_cast<size_t>(static_cast<const char*>(zero) -
                                              (buffer + start + chunk))
                        : size;
    std::memmove(buffer + start + kept, buffer + start + chunk, taken);
    kept += taken;
  }
  return kept;
}

bool LineSource::Next(char** text, int* length) {
  for (;;) {
    const size_t lineFeed = NextOf('\n', &nextLineFeed);
    const size_t carriageReturn = NextOf('\r', &nextCarriageReturn);
    size_t lineEnd = lineFeed < carriageReturn ? lineFeed : carriageReturn;
    size_t next = lineEnd + 1;  // past the one line-end character
    if (lineEnd == none) {
      if (!atEnd) {
        Fill();
        continue;
      }
      // The input has ended: the held bytes are a last line without a line
      // end, unless a read error cut them short.
      if (failed || begin == end) return false;
      lineEnd = end;
      next = end;
    }
    const size_t start = begin;
    size_t size = lineEnd - start;
    const size_t zero = NextOf('\0', &nextZero);
    if (zero != none && zero < lineEnd) size = DropAfterZeros(start, size);
    begin = next;
    if (size > static_cast<size_t>(INT_MAX)) throw std::bad_alloc();
    buffer[start + size] = '\0';
    *text = buffer + start;
    *length = static_cast<int>(size);
    return true;
  }
}

void LineSource::SkipBlanks() {
  for (;;) {
    while (begin < end) {
      const char c = buffer[begin];
      if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return;
      begin++;
    }
    if (!Fill()) return;
  }
}
