// The pair lists the user reads and saves: the pairs under a rectangle of
// the chart, their display texts, and the pair summary file.
#ifndef PELMARK_ANALYSIS_PAIRLIST_H_
#define PELMARK_ANALYSIS_PAIRLIST_H_

#include <string>
#include <vector>

#include "analysis/ChartDrawing.h"
#include "analysis/PairStore.h"
#include "lib/TirveshString.h"
#include "pedigree/Person.h"

// Most pairs one selection lists.
const int MaxSelectedPairs = 256;

// familyId "->" personId, e.g. "12->3".
TirveshString PersonLabel(const Person& person);

// The six texts of one pair as the details window and the summary file show
// them: Person 1, Person 2, Markers, IBS Mean ("0.00"), IBS StDev ("0.00"),
// Relationship.
struct PairRow {
  std::string text[6];
};
PairRow MakePairRow(const PairSummary& pair);

// The shown pairs under the rectangle from the press point (startX, startY)
// to the release point (x, y), in paint box pixels of the drawing that
// recorded mapping; most outlying first, at most MaxSelectedPairs. Empty
// when the mapping holds no chart with data.
std::vector<const PairSummary*> SelectPairs(const ChartView& view, const ChartMapping& mapping,
                                            int startX, int startY, int x, int y);

// The shown pairs of the whole chart, most outlying first (at most `limit`
// when limit >= 0).
std::vector<const PairSummary*> ShownPairs(const ChartView& view, int limit);

// One line of the pair summary file: "%10s %10s %10s %10s %10s %15s\n".
std::string PairSummaryLine(const std::string text[6]);
// The header line of the file.
std::string PairSummaryHeader();

// Writes header and rows to path. The text goes to a temporary file in the
// same folder that replaces path only when everything was written, so a
// failure never leaves a half-written file in place of a good one.
// Returns false (and leaves any earlier file at path untouched) when the
// file cannot be opened, written or closed; *openFailed tells which.
bool WritePairSummaryFile(const char* path, const std::vector<PairRow>& rows, bool* openFailed);

// Writes text to path the same safe way. Returns false on any failure;
// *openFailed (when not null) is true when the file or its temporary
// could not be created, false when writing, flushing or the final rename
// failed. An earlier file is replaced without asking and keeps its
// permissions; a new file gets 0666 less the umask. A symbolic link is
// followed (its target is replaced). A path that is not a regular file (a
// device or pipe) is written in place; a directory fails to open.
bool WriteFileAtomically(const char* path, const std::string& text, bool* openFailed);

// Writes text into a new hidden file ".<name>.XXXXXX" in the folder of the
// regular file target, flushed to disk, with target's permissions (a new
// file's when target does not exist yet). Returns the hidden file's name,
// for the caller to rename over target; "" on failure, when nothing is
// left behind and *openFailed (when not null) tells whether the hidden
// file could not be created at all.
std::string WriteHiddenFileBeside(const std::string& target, const std::string& text,
                                  bool* openFailed);

#endif  // PELMARK_ANALYSIS_PAIRLIST_H_
