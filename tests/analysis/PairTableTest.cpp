// The evidence texts of the details window: counts, four decimals, "NA"
// where there is no value, the degree's name and the flag.
#include <gtest/gtest.h>

#include <cmath>

#include "analysis/PairTable.h"

using namespace pelmark;

namespace {

TEST(EvidenceRow, ShowsTheTableValuesForReading) {
  PairEvidence evidence;
  evidence.ibs.ibs0 = 3;
  evidence.ibs.ibs1 = 100;
  evidence.ibs.ibs2 = 138;
  evidence.kin.markers = 230;
  evidence.hethetShare = 0.13625;
  evidence.ibs0Share = 3.0 / 230;
  evidence.kinship = -0.04444449;
  evidence.expectedKinship = 0.25;
  evidence.inferred = Degree::FullSib;
  evidence.flagged = true;
  const EvidenceRow row = MakeEvidenceRow(evidence);
  const char* const expected[] = {"3",       "100",    "138",    "230",      "0.1363",
                                  "0.0130",  "-0.0444", "0.2500", "full-sib", "1"};
  for (int i = 0; i < 10; i++) EXPECT_EQ(row.text[i], expected[i]) << i;

  // No kinship markers: no shares, no kinship, no inferred degree.
  PairEvidence none;
  none.hethetShare = none.ibs0Share = none.kinship = std::nan("");
  none.inferred = Degree::Unknown;
  const EvidenceRow empty = MakeEvidenceRow(none);
  for (int i : {4, 5, 6, 8}) EXPECT_EQ(empty.text[i], "NA") << i;
  EXPECT_EQ(empty.text[7], "0.0000");
  EXPECT_EQ(empty.text[9], "0");
}

}  // namespace
