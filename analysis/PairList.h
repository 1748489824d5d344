// The pair lists the user reads and saves: the pairs under a rectangle of
// the chart, their display texts, and the pair summary file.
#ifndef PELMARK_ANALYSIS_PAIRLIST_H_
#define PELMARK_ANALYSIS_PAIRLIST_H_

#include <functional>
#include <string>
#include <vector>

#include "analysis/ChartDrawing.h"
#include "analysis/PairStore.h"
#include "lib/TirveshString.h"
#include "pedigree/Person.h"

namespace pelmark {

// Most pairs one selection lists.
const int MaxSelectedPairs = 256;

// familyId "->" personId, e.g. "12->3".
TirveshString PersonLabel(const Person& person);
// PersonLabel(person).Text() without the intermediate strings: up to the
// first zero byte of the label, as a C string reads it.
std::string PersonLabelText(const Person& person);

// The six texts of one pair as the details window and the summary file show
// them: Person 1, Person 2, Markers, IBS Mean ("0.00"), IBS StDev ("0.00"),
// Relationship.
struct PairRow {
  std::string text[6];
};
PairRow MakePairRow(const PairSummary& pair);

// The shown pairs of store under the rectangle from the press point
// (startX, startY) to the release point (x, y), in paint box pixels of the
// drawing that recorded mapping, placed as view places them (ChartPoint:
// IBS mean and SD, or kinship and IBS0 share) and inside the zoomed part
// it shows; most outlying first, at most MaxSelectedPairs. Empty when the mapping holds no chart with data.
std::vector<PairSummary> SelectPairs(const PairStore& store, const ChartView& view,
                                     const ChartMapping& mapping, int startX, int startY, int x,
                                     int y);
// The records of the pairs SelectPairs lists, in its order.
std::vector<const PairRecord*> SelectRecords(const PairStore& store, const ChartView& view,
                                             const ChartMapping& mapping, int startX,
                                             int startY, int x, int y);

// The topmost shown pair (the most outlying) inside the zoomed part whose
// square, as the drawing that recorded mapping placed it, covers pixel (x, y); null when none or
// when the mapping holds no chart with data.
const PairRecord* PairAt(const PairStore& store, const ChartView& view,
                         const ChartMapping& mapping, int x, int y);

// Calls visit for each shown pair of store, most outlying first (at most
// `limit` when limit >= 0), without gathering them.
void ForEachShownPair(const PairStore& store, const ChartView& view, int limit,
                      const std::function<void(const PairSummary&)>& visit);
// The shown pairs of the whole chart, most outlying first (at most `limit`
// when limit >= 0).
std::vector<PairSummary> ShownPairs(const PairStore& store, const ChartView& view, int limit);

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

// Hands a file's bytes over piece by piece: calls write for each piece in
// order and returns false as soon as write does (or when it cannot make
// the bytes). So a long list can be written while it is formatted,
// without holding it whole in memory.
using ByteWriter = std::function<bool(const char* data, size_t size)>;
using ByteProducer = std::function<bool(const ByteWriter& write)>;

// WriteFileAtomically with the bytes of produce.
bool WriteFileAtomically(const char* path, const ByteProducer& produce, bool* openFailed);

// Writes text into a new hidden file ".<name>.XXXXXX" in the folder of the
// regular file target, flushed to disk, with target's permissions (a new
// file's when target does not exist yet). Returns the hidden file's name,
// for the caller to rename over target; "" on failure, when nothing is
// left behind and *openFailed (when not null) tells whether the hidden
// file could not be created at all.
std::string WriteHiddenFileBeside(const std::string& target, const std::string& text,
                                  bool* openFailed);
// WriteHiddenFileBeside with the bytes of produce.
std::string WriteHiddenFileBeside(const std::string& target, const ByteProducer& produce,
                                  bool* openFailed);
// A producer of the fixed text, which must outlive it.
ByteProducer ProduceText(const std::string& text);

}  // namespace pelmark

#endif  // PELMARK_ANALYSIS_PAIRLIST_H_
