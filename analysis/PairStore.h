// The analysed pairs of one load: the pedigree they come from, one compact
// record per pair in analysis order, the scored order and the chart's axis
// ranges. The desktop program and the batch tool each own their PairStore;
// the core keeps none.
//
// A stored pair costs 32 bytes: a 20-byte record (the two persons' indexes,
// the IBS counts, the class) and a 12-byte entry of the scored order (score
// and record index). IBS mean and standard deviation are derived from the
// integer counts whenever they are asked for, always to the same doubles.
#ifndef PELMARK_ANALYSIS_PAIRSTORE_H_
#define PELMARK_ANALYSIS_PAIRSTORE_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "pedigree/Pedigree.h"
#include "pedigree/Person.h"

enum RelationshipClass {
  SibPair = 0,
  HalfSibPair = 1,
  ParentOffspring = 2,
  Unrelated = 3,
  OtherRelative = 4,
};
const int RelationshipClassCount = 5;

// Display names by class code: "SIB-SIB", "HALF-SIB", "PARENT",
// "Unrelated", "Related".
extern const char* const RelationshipNames[RelationshipClassCount];

// Most markers one pair can count (the record's marker field has 29 bits).
const int64_t MaxPairMarkers = (int64_t{1} << 29) - 1;

// One analysed pair as stored: persons by pedigree index, person1 first in
// the pedigree's order, and the markers typed in both split by IBS count.
struct PairRecord {
  uint32_t person1 = 0;
  uint32_t person2 = 0;
  uint32_t ibs1 = 0;  // markers with IBS 1
  uint32_t ibs2 = 0;  // markers with IBS 2
  uint32_t markers : 29 = 0;      // markers typed in both (IBS 0 + 1 + 2)
  uint32_t relationship : 3 = 0;  // RelationshipClass
};
static_assert(sizeof(PairRecord) == 20, "a stored pair record is 20 bytes");

// One entry of the scored order: the pair's score and its record's index.
// Packed to 12 bytes, as it is the other half of a stored pair's cost.
#pragma pack(push, 4)
struct RankedPair {
  double score;
  uint32_t pair;
};
#pragma pack(pop)
static_assert(sizeof(RankedPair) == 12, "a scored order entry is 12 bytes");

// IBS mean of a pair with these counts: (ibs1 + 2 ibs2) / markers.
double IbsMean(uint32_t markers, uint32_t ibs1, uint32_t ibs2);
// Sample standard deviation of the pair's IBS counts (0 for one marker),
// from the exact integer sums: sqrt((n S2 - S1^2) / (n (n - 1))).
double IbsStdDev(uint32_t markers, uint32_t ibs1, uint32_t ibs2);

// One pair as the lists, the chart and the files show it. A value: the
// person pointers point into the pedigree of the store it came from.
struct PairSummary {
  const Person* person1 = nullptr;
  const Person* person2 = nullptr;
  int relationship = Unrelated;
  int markers = 0;  // markers typed in both, at least 1
  int ibs0 = 0, ibs1 = 0, ibs2 = 0;
  double ibsMean = 0;
  double ibsStdDev = 0;
  double outlierScore = 0;
};

class PairStore {
 public:
  PairStore() = default;
  PairStore(const PairStore&) = delete;
  PairStore& operator=(const PairStore&) = delete;
  PairStore(PairStore&&) = default;
  PairStore& operator=(PairStore&&) = default;

  // The number of stored pairs.
  int Count() const { return static_cast<int>(records.size()); }

  // The pair at position rank of the scored order (0: least outlying).
  // Before the first scoring the order is the analysis order with score 0.
  // REQUIRES: 0 <= rank < Count().
  PairSummary Ranked(int rank) const;
  // The pair of record index (analysis order) with the given score.
  PairSummary Summary(uint32_t index, double score) const;

  // IBS mean and standard deviation of the record at index.
  double MeanOf(uint32_t index) const;
  double StdDevOf(uint32_t index) const;

  // Appends a record (tests and small callers; the analysis fills the
  // records directly) and its entry in the scored order, with score 0.
  void AddPair(const PairRecord& record);
  // Makes the scored order the analysis order, every score 0.
  void ResetOrder();
  // Drops the pairs and the pedigree: back to the start state, ranges
  // included.
  void Reset();

  std::unique_ptr<Pedigree> pedigree;  // the persons the records index
  std::vector<PairRecord> records;     // analysis order
  std::vector<RankedPair> order;       // scored order, most outlying last
  double meanMin = 0, meanMax = 0, sdMin = 0, sdMax = 0;
};

#endif  // PELMARK_ANALYSIS_PAIRSTORE_H_
