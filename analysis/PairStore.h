// The analysed pairs: relationship classes, pair summaries and the one
// program-wide PairStore that owns them together with the pedigree they
// point into and the chart's axis ranges.
#ifndef PELMARK_ANALYSIS_PAIRSTORE_H_
#define PELMARK_ANALYSIS_PAIRSTORE_H_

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

// One analysed pair. person1 comes before person2 in the pedigree's order.
struct PairSummary {
  Person* person1 = nullptr;  // not owned
  Person* person2 = nullptr;  // not owned
  int relationship = Unrelated;
  int markers = 0;  // markers typed in both, at least 1
  double ibsMean = 0;
  double ibsStdDev = 0;
  double outlierScore = 0;
};

class PairStore {
 public:
  PairStore() = default;
  ~PairStore();
  PairStore(const PairStore&) = delete;
  PairStore& operator=(const PairStore&) = delete;

  // Makes room for capacity pair pointers; never shrinks.
  void ReservePairs(int capacity);
  // Appends a copy of pair as a record owned by the store and returns it.
  // The records live in chunks the store allocates, so that millions of
  // pairs do not cost one heap allocation each. Grows the pointer array
  // when it is full (the analysis reserves enough beforehand).
  PairSummary* AddPair(const PairSummary& pair);
  // Destroys every stored pair; the array and its capacity stay.
  // Only records made by AddPair are owned and destroyed.
  void ClearPairs();
  // Clears the pairs and destroys the current pedigree (back to the start
  // state, ranges included).
  void Reset();

  PairSummary** pairs = nullptr;
  int pairCount = 0;
  int pairCapacity = 0;
  Pedigree* currentPedigree = nullptr;  // owned
  double meanMin = 0, meanMax = 0, sdMin = 0, sdMax = 0;

 private:
  // Record storage for AddPair: chunks of growing size, the last one
  // filled up to chunkUsed of its chunkSize records.
  std::vector<std::unique_ptr<PairSummary[]>> chunks;
  int chunkSize = 0;
  int chunkUsed = 0;
};

// The program's one pair store.
extern PairStore pairStore;

#endif  // PELMARK_ANALYSIS_PAIRSTORE_H_
