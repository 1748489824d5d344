// The analysed pairs of one load: the pedigree they come from, one compact
// record per pair and the chart's axis ranges. The desktop program and the batch tool each own their PairStore;
// the core keeps none.
//
// A stored pair costs 32 bytes: the two persons' indexes, the IBS counts,
// the class, its place in the analysis order and its score. IBS mean and
// standard deviation are derived from the integer counts whenever they are
// asked for, always to the same doubles.
#ifndef PELMARK_ANALYSIS_PAIRSTORE_H_
#define PELMARK_ANALYSIS_PAIRSTORE_H_

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "analysis/GenotypeMatrix.h"
#include "pedigree/Pedigree.h"
#include "pedigree/Person.h"

namespace pelmark {

// The relationship the pedigree states for a pair. The classes are numbered
// from 0 in this order (the number is what part files and the report's
// data hold); ClassIndex gives a class's place in per-class arrays and
// ClassAt the class at a place.
enum class RelationshipClass : uint32_t {
  SibPair = 0,
  HalfSibPair = 1,
  ParentOffspring = 2,
  Unrelated = 3,
  OtherRelative = 4,
};
inline constexpr int RelationshipClassCount = 5;

constexpr int ClassIndex(RelationshipClass c) { return static_cast<int>(c); }
// REQUIRES: 0 <= index < RelationshipClassCount.
constexpr RelationshipClass ClassAt(int index) { return static_cast<RelationshipClass>(index); }
// True for the five classes (a record's 3-bit field could hold 5 to 7).
constexpr bool IsKnownClass(RelationshipClass c) {
  return static_cast<uint32_t>(c) < static_cast<uint32_t>(RelationshipClassCount);
}

// Display names by class number: "SIB-SIB", "HALF-SIB", "PARENT",
// "Unrelated", "Related".
extern const char* const RelationshipNames[RelationshipClassCount];

// The display name of the class; "" for a value that is no class.
inline const char* RelationshipName(RelationshipClass c) {
  return IsKnownClass(c) ? RelationshipNames[ClassIndex(c)] : "";
}

// Most markers one pair can count (the record's marker field has 29 bits).
const int64_t MaxPairMarkers = (int64_t{1} << 29) - 1;

// One analysed pair as stored: persons by pedigree index, person1 first in
// the pedigree's order, the markers typed in both split by IBS count, the
// pair's place in the analysis order and its outlier score.
struct PairRecord {
  uint32_t person1 = 0;
  uint32_t person2 = 0;
  uint32_t ibs1 = 0;  // markers with IBS 1
  uint32_t ibs2 = 0;  // markers with IBS 2
  uint32_t markers : 29 = 0;  // markers typed in both (IBS 0 + 1 + 2)
  RelationshipClass relationship : 3 = RelationshipClass::SibPair;
  uint32_t analysisIndex = 0;  // position in the analysis order
  double score = 0;            // 0 until scored
};
static_assert(sizeof(PairRecord) == 32, "a stored pair is 32 bytes");

// IBS mean of a pair with these counts: (ibs1 + 2 ibs2) / markers. Inline,
// as is the SD: scoring and ordering work them out for millions of pairs.
inline double IbsMean(uint32_t markers, uint32_t ibs1, uint32_t ibs2) {
  // The sum of the counts is an integer, exact in a double: the mean is the
  // one rounding of sum / markers, whatever order the markers came in.
  return static_cast<double>(uint64_t{ibs1} + 2 * uint64_t{ibs2}) / markers;
}
// Sample standard deviation of the pair's IBS counts (0 for one marker),
// from the exact integer sums: sqrt((n S2 - S1^2) / (n (n - 1))).
inline double IbsStdDev(uint32_t markers, uint32_t ibs1, uint32_t ibs2) {
  if (markers <= 1) return 0;
  // n S2 - S1^2 = n (n - 1) times the sample variance, computed exactly in
  // integers (at most n^2), so the variance is one correctly rounded
  // division (exact operands up to 94 million markers) and does not depend
  // on the marker order.
  const int64_t n = markers;
  const int64_t sum = int64_t{ibs1} + 2 * int64_t{ibs2};
  const int64_t sumOfSquares = int64_t{ibs1} + 4 * int64_t{ibs2};
  const int64_t scaled = n * sumOfSquares - sum * sum;
  return std::sqrt(static_cast<double>(scaled) / static_cast<double>(n * (n - 1)));
}
inline double IbsMean(const PairRecord& r) { return IbsMean(r.markers, r.ibs1, r.ibs2); }
inline double IbsStdDev(const PairRecord& r) { return IbsStdDev(r.markers, r.ibs1, r.ibs2); }
// The IBS means and SDs of records[0, n), the same doubles as IbsMean and
// IbsStdDev give, worked out eight pairs at a time where the processor can
// (scoring works them out for every stored pair, and on one pair at a time
// waits on the divider).
void IbsMeansAndDeviations(const PairRecord* records, size_t n, double* means,
                           double* deviations);
// Calls visit(record, mean, sd) on each of records[0, n) in turn, with the
// pair's IBS mean and SD worked out a block at a time by
// IbsMeansAndDeviations.
template <typename Record, typename Visit>
void VisitWithMoments(Record* records, int64_t n, const Visit& visit) {
  const int64_t block = 256;
  double means[block], deviations[block];
  for (int64_t first = 0; first < n; first += block) {
    const int64_t count = n - first < block ? n - first : block;
    IbsMeansAndDeviations(records + first, static_cast<size_t>(count), means, deviations);
    for (int64_t i = 0; i < count; i++) visit(records[first + i], means[i], deviations[i]);
  }
}

// One pair as the lists, the chart and the files show it. A value: the
// person pointers point into the pedigree of the store it came from.
struct PairSummary {
  const Person* person1 = nullptr;
  const Person* person2 = nullptr;
  RelationshipClass relationship = RelationshipClass::Unrelated;
  int markers = 0;  // markers typed in both, at least 1
  int ibs0 = 0, ibs1 = 0, ibs2 = 0;
  double ibsMean = 0;
  double ibsStdDev = 0;
  double outlierScore = 0;
};

// count zeroed records, their memory asked for in huge pages (a large
// load fills hundreds of megabytes of them at once) and first touched on
// `threads` threads (0: one per core).
std::vector<PairRecord> NewPairRecords(size_t count, int threads);

class PairStore {
 public:
  PairStore() = default;
  PairStore(const PairStore&) = delete;
  PairStore& operator=(const PairStore&) = delete;
  PairStore(PairStore&&) = default;
  PairStore& operator=(PairStore&&) = default;

  // The number of stored pairs.
  int Count() const { return static_cast<int>(records.size()); }

  // The pair at position rank of the stored order (after scoring, 0 is the
  // least outlying). REQUIRES: 0 <= rank < Count().
  PairSummary Ranked(int rank) const;
  // The summary of one record of this store.
  PairSummary Summary(const PairRecord& record) const;

  // IBS mean and standard deviation of the pair at position rank.
  double MeanOf(int rank) const { return IbsMean(records[rank]); }
  double StdDevOf(int rank) const { return IbsStdDev(records[rank]); }

  // Appends a record as the next pair of the analysis order, score 0
  // (tests and small callers; the analysis fills the records directly).
  void AddPair(const PairRecord& record);
  // Drops the pairs and the pedigree: back to the start state, ranges
  // included.
  void Reset();

  std::unique_ptr<Pedigree> pedigree;  // the persons the records index
  // The genotypes the pairs were counted from (null in stores made by
  // AddPair), kept for the evidence of listed pairs (PairEvidence.h).
  std::unique_ptr<GenotypeMatrix> genotypes;
  // The pairs: in analysis order after the analysis, in scored order (most
  // outlying last) after scoring. Kept in the order they are read in, so
  // drawing and listing millions of pairs walks memory front to back.
  std::vector<PairRecord> records;
  double meanMin = 0, meanMax = 0, sdMin = 0, sdMax = 0;
};

}  // namespace pelmark

#endif  // PELMARK_ANALYSIS_PAIRSTORE_H_
