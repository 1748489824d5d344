#include "analysis/PedigreeProbe.h"

#include <climits>
#include <cstdint>
#include <cstdio>

#include "lib/LineSource.h"

namespace pelmark {

namespace {

// Tokens of a line split at runs of spaces, tabs and slashes.
int64_t CountTokens(const char* line, int length) {
  int64_t tokens = 0;
  bool inToken = false;
  for (int i = 0; i < length; i++) {
    const char c = line[i];
    const bool separator = c == ' ' || c == '\t' || c == '/';
    if (!separator && !inToken) tokens++;
    inToken = !separator;
  }
  return tokens;
}

bool Probe(LineSource& lines, int* dataColumns, std::string* problem) {
  // Pass over lines without tokens until the first one that has some.
  char* line = nullptr;
  int length = 0;
  int64_t tokens = 0;
  while (tokens == 0 && lines.Next(&line, &length)) tokens = CountTokens(line, length);
  if (tokens == 0) {
    if (problem != nullptr) {
      char text[160];
      if (lines.Stop() == LineSource::StopReason::ZeroByte) {
        std::snprintf(text, sizeof(text), "line %lld, column %lld holds a zero byte: it is not a "
                      "text file", static_cast<long long>(lines.ZeroLine()),
                      static_cast<long long>(lines.ZeroColumn()));
        *problem = text;
      } else if (lines.Stop() == LineSource::StopReason::LineTooLong) {
        std::snprintf(text, sizeof(text), "line %lld is longer than 2147483647 characters",
                      static_cast<long long>(lines.ZeroLine()));
        *problem = text;
      }
    }
    return false;
  }
  if (tokens < 7) return false;
  *dataColumns = static_cast<int>(tokens - 5);
  return true;
}

}  // namespace

bool ProbePedigreeFile(const char* path, int* dataColumns, std::string* problem) {
  FILE* input = fopen(path, "r");
  if (input == nullptr) return false;
  // A read error (a folder opened as a file, say) ends the lines too.
  bool accepted = false;
  {
    // Only the first line with a token is wanted: reads of 64 KiB, not the
    // megabyte a whole-file reader takes (which the system must first
    // supply as fresh memory, a few milliseconds at every run).
    LineSource lines(input, size_t{64} << 10);
    accepted = Probe(lines, dataColumns, problem);
  }
  fclose(input);
  return accepted;
}

bool ProbePedigreeText(const char* data, size_t size, int* dataColumns, std::string* problem) {
  LineSource lines(data, size);
  return Probe(lines, dataColumns, problem);
}

int LoadedMarkerCount(int dataColumns, int skipFirst, int skipLast) {
  // In 64 bits so that absurd skip counts cannot overflow; C++ division
  // truncates toward zero (7 / 2 = 3, -3 / 2 = -1).
  int64_t remaining = int64_t{dataColumns} - skipFirst - skipLast;
  int64_t markers = remaining / 2;
  if (markers > INT_MAX) return INT_MAX;
  if (markers < INT_MIN) return INT_MIN;
  return static_cast<int>(markers);
}

}  // namespace pelmark
