// PedigreeDescription: the layout of a pedigree file's data columns (the
// columns after family, individual, father, mother and sex).
//
// columnTypes holds one ColumnType per data column followed by one
// ColumnType::End that columnCount does not count; columnIndexes holds the
// registry index of each column's marker (0 for other types). Not copyable.
#ifndef PELMARK_PEDIGREE_PEDIGREEDESCRIPTION_H_
#define PELMARK_PEDIGREE_PEDIGREEDESCRIPTION_H_

#include <vector>

#include "lib/IntArray.h"
#include "pedigree/PedigreeGlobals.h"

namespace pelmark {

class PedigreeDescription {
 public:
  PedigreeDescription() = default;
  PedigreeDescription(const PedigreeDescription&) = delete;
  PedigreeDescription& operator=(const PedigreeDescription&) = delete;

  // Tokens a data line must at least hold: 5, plus 2 per ColumnType::Marker
  // and 1 per other type among the first columnCount columns.
  int LineTokenCount() const;

  int columnCount = 0;
  std::vector<ColumnType> columnTypes;
  IntArray columnIndexes;
};

}  // namespace pelmark

#endif  // PELMARK_PEDIGREE_PEDIGREEDESCRIPTION_H_
