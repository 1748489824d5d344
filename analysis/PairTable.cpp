// The pair table and the evidence texts.
#include "analysis/PairTable.h"

#include <charconv>
#include <cmath>

#include "analysis/ChartDrawing.h"

namespace pelmark {

// Turns one pair and its evidence into text, either as a tab-separated line of 19 columns or as
// ten separate evidence texts. The header, the line writer and the evidence row each spell out the
// column order on their own, so a column that is added or moved must change in each place that
// holds it. The functions keep no state between calls.
std::string PairTableHeader() {
  return "FID1\tIID1\tFID2\tIID2\tMARKERS\tIBS_MEAN\tIBS_SD\tRELATIONSHIP\tSCORE\t"
         "IBS0\tIBS1\tIBS2\tKIN_MARKERS\tHETHET\tIBS0_SHARE\tKINSHIP\tEXPECTED_KINSHIP\t"
         "INFERRED\tFLAG\n";
}

std::string FormatSixDecimals(double value) {
  // Room for any finite double: the longest takes a sign, 309 digits, the point and 6 decimals,
  // 317 characters.
  char text[512];
  std::to_chars_result result =
      std::to_chars(text, text + sizeof(text), value, std::chars_format::fixed, 6);
  if (result.ec != std::errc()) return "nan";
  // to_chars writes no terminating zero, so the end of the text comes from result.ptr.
  return std::string(text, result.ptr);
}

void AppendPairTableLine(const PairSummary& pair, const PairEvidence& evidence,
                         std::string* text) {
  const char* relationship = RelationshipName(pair.relationship);
  *text += pair.person1->familyId.Text();
  *text += '\t';
  *text += pair.person1->personId.Text();
  *text += '\t';
  *text += pair.person2->familyId.Text();
  *text += '\t';
  *text += pair.person2->personId.Text();
  *text += '\t';
  *text += std::to_string(pair.markers);
  *text += '\t';
  *text += FormatSixDecimals(pair.ibsMean);
  *text += '\t';
  *text += FormatSixDecimals(pair.ibsStdDev);
  *text += '\t';
  *text += relationship;
  *text += '\t';
  *text += FormatSixDecimals(pair.outlierScore);
  for (uint32_t count : {evidence.ibs.ibs0, evidence.ibs.ibs1, evidence.ibs.ibs2,
                         evidence.kin.markers}) {
    *text += '\t';
    *text += std::to_string(count);
  }
  for (double value : {evidence.hethetShare, evidence.ibs0Share, evidence.kinship,
                       evidence.expectedKinship}) {
    *text += '\t';
    *text += FormatSixDecimals(value);
  }
  *text += '\t';
  *text += DegreeName(evidence.inferred);
  *text += evidence.flagged ? "\t1\n" : "\t0\n";
}

EvidenceRow MakeEvidenceRow(const PairEvidence& evidence) {
  EvidenceRow row;
  int column = 0;
  for (uint32_t count : {evidence.ibs.ibs0, evidence.ibs.ibs1, evidence.ibs.ibs2,
                         evidence.kin.markers}) {
    row.text[column++] = std::to_string(count);
  }
  for (double value : {evidence.hethetShare, evidence.ibs0Share, evidence.kinship,
                       evidence.expectedKinship}) {
    row.text[column++] = std::isnan(value) ? "NA" : FormatFixed(value, 4).Text();
  }
  // Four counts and four values have filled text[0] to text[7], so column is 8 here and the flag
  // takes text[9], the last slot.
  row.text[column++] = DegreeName(evidence.inferred);
  row.text[column] = evidence.flagged ? "1" : "0";
  return row;
}

}  // namespace pelmark
