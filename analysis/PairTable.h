// PairTable: the pair table for programs and the evidence texts of the
// details window.
//
// The table is tab-separated, one header line, identifiers as in the file
// and numbers with six decimals; the batch tool writes it with --table and
// the details window saves its rows in it. The evidence texts are the same
// values for reading on screen.
#ifndef PELMARK_ANALYSIS_PAIRTABLE_H_
#define PELMARK_ANALYSIS_PAIRTABLE_H_

#include <string>

#include "analysis/PairEvidence.h"
#include "analysis/PairStore.h"

namespace pelmark {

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

// The ten evidence texts of one pair, in the table's order (IBS0 to FLAG),
// as the details window shows them: counts as integers, shares and
// kinships with four decimals ("NA" when there is no value), the inferred
// degree's name, and "1" or "0" for the flag.
struct EvidenceRow {
  std::string text[10];
};
EvidenceRow MakeEvidenceRow(const PairEvidence& evidence);

}  // namespace pelmark

#endif  // PELMARK_ANALYSIS_PAIRTABLE_H_
