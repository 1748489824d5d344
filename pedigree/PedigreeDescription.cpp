// The column layout of a pedigree file.
#include "pedigree/PedigreeDescription.h"

namespace pelmark {

int PedigreeDescription::LineTokenCount() const {
  int tokens = 5;
  for (int c = 0; c < columnCount && c < static_cast<int>(columnTypes.size()); c++)
    tokens += columnTypes[c] == ColumnType::Marker ? 2 : 1;
  return tokens;
}

}  // namespace pelmark
