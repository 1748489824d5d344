// PairTexts: the batch tool's two lists of pairs as text.
//
// The summary is the details window's pair summary file, byte for byte:
// its header line, then one PairSummaryLine of MakePairRow per pair. The
// table is for programs: tab-separated, one header line, identifiers as in
// the file and numbers with six decimals.
#ifndef PELMARK_BATCH_PAIRTEXTS_H_
#define PELMARK_BATCH_PAIRTEXTS_H_

#include <string>
#include <vector>

#include "analysis/PairEvidence.h"
#include "analysis/PairStore.h"

// The table's header line (with its line feed).
std::string PairTableHeader();
// Appends the table line of pair to *text: FID1, IID1, FID2, IID2,
// MARKERS, IBS_MEAN, IBS_SD, RELATIONSHIP (the class's display name),
// SCORE, then the pair's evidence: IBS0, IBS1, IBS2, KIN_MARKERS, HETHET,
// IBS0_SHARE, KINSHIP, EXPECTED_KINSHIP (six decimals, "nan" when there is
// no value), INFERRED (DegreeName) and FLAG (1 or 0), tab-separated.
void AppendPairTableLine(const PairSummary& pair, const PairEvidence& evidence,
                         std::string* text);

// value with exactly six decimals and '.' as the separator, whatever the
// locale.
std::string FormatSixDecimals(double value);

#endif  // PELMARK_BATCH_PAIRTEXTS_H_
