#include "analysis/PedigreeProbe.h"

#include <climits>
#include <cstdint>
#include <cstdio>

#include "lib/StringArray.h"
#include "lib/TirveshString.h"

bool ProbePedigreeFile(const char* path, int* dataColumns) {
  FILE* input = fopen(path, "r");
  if (input == nullptr) return false;

  // Pass over lines without tokens until the first one that has some. A read
  // error (a folder opened as a file, say) sets no end-of-file indicator, so
  // it ends the search too instead of spinning forever.
  StringArray tokens;
  TirveshString line;
  const TirveshString separators(" \t/");
  do {
    line.ReadLine(input);
    tokens.AddTokens(line, separators);
  } while (tokens.Count() == 0 && !feof(input) && !ferror(input));
  fclose(input);

  if (tokens.Count() < 7) return false;
  *dataColumns = tokens.Count() - 5;
  return true;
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
