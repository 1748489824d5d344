// PairTexts: the batch tool's two lists of pairs as text.
//
// The summary is the details window's pair summary file, byte for byte:
// its header line, then one PairSummaryLine of MakePairRow per pair. The
// table is for programs: tab-separated, one header line, identifiers as in
// the file and numbers with six decimals.
#ifndef PELMARK_BATCH_PAIRTEXTS_H_
#define PELMARK_BATCH_PAIRTEXTS_H_

// PairTableHeader, AppendPairTableLine and FormatSixDecimals: the table's
// texts, shared with the details window.
#include "analysis/PairTable.h"

#endif  // PELMARK_BATCH_PAIRTEXTS_H_
