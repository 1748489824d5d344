#include "analysis/PairStore.h"

#include <cmath>

#include "lib/Check.h"

const char* const RelationshipNames[RelationshipClassCount] = {"SIB-SIB", "HALF-SIB", "PARENT",
                                                               "Unrelated", "Related"};

double IbsMean(uint32_t markers, uint32_t ibs1, uint32_t ibs2) {
  // The sum of the counts is an integer, exact in a double: the mean is the
  // one rounding of sum / markers, whatever order the markers came in.
  return static_cast<double>(uint64_t{ibs1} + 2 * uint64_t{ibs2}) / markers;
}

double IbsStdDev(uint32_t markers, uint32_t ibs1, uint32_t ibs2) {
  if (markers <= 1) return 0;
  // n S2 - S1^2 = n (n - 1) times the sample variance, computed exactly in
  // integers (at most 4 n^2 < 2^60 for n < 2^29), so the variance is one
  // correctly rounded division and does not depend on the marker order.
  const int64_t n = markers;
  const int64_t sum = int64_t{ibs1} + 2 * int64_t{ibs2};
  const int64_t sumOfSquares = int64_t{ibs1} + 4 * int64_t{ibs2};
  const int64_t scaled = n * sumOfSquares - sum * sum;
  return std::sqrt(static_cast<double>(scaled) / static_cast<double>(n * (n - 1)));
}

PairSummary PairStore::Summary(uint32_t index, double score) const {
  PELMARK_CHECK(index < records.size());
  const PairRecord& record = records[index];
  PairSummary pair;
  pair.person1 = pedigree ? pedigree->persons[record.person1] : nullptr;
  pair.person2 = pedigree ? pedigree->persons[record.person2] : nullptr;
  pair.relationship = record.relationship;
  pair.markers = static_cast<int>(record.markers);
  pair.ibs1 = static_cast<int>(record.ibs1);
  pair.ibs2 = static_cast<int>(record.ibs2);
  pair.ibs0 = pair.markers - pair.ibs1 - pair.ibs2;
  pair.ibsMean = IbsMean(record.markers, record.ibs1, record.ibs2);
  pair.ibsStdDev = IbsStdDev(record.markers, record.ibs1, record.ibs2);
  pair.outlierScore = score;
  return pair;
}

PairSummary PairStore::Ranked(int rank) const {
  PELMARK_CHECK(rank >= 0 && rank < static_cast<int>(order.size()));
  const RankedPair& entry = order[rank];
  return Summary(entry.pair, entry.score);
}

double PairStore::MeanOf(uint32_t index) const {
  const PairRecord& record = records[index];
  return IbsMean(record.markers, record.ibs1, record.ibs2);
}

double PairStore::StdDevOf(uint32_t index) const {
  const PairRecord& record = records[index];
  return IbsStdDev(record.markers, record.ibs1, record.ibs2);
}

void PairStore::AddPair(const PairRecord& record) {
  PELMARK_CHECK(records.size() < UINT32_MAX);
  order.push_back(RankedPair{0.0, static_cast<uint32_t>(records.size())});
  records.push_back(record);
}

void PairStore::ResetOrder() {
  order.resize(records.size());
  for (size_t i = 0; i < records.size(); i++) order[i] = RankedPair{0.0, static_cast<uint32_t>(i)};
}

void PairStore::Reset() {
  records = std::vector<PairRecord>();
  order = std::vector<RankedPair>();
  pedigree.reset();
  meanMin = meanMax = sdMin = sdMax = 0;
}
