// TestPairs: a PairStore filled by hand for chart, pair list and scoring
// tests.
//
// The store keeps IBS counts, not points, so Add takes the point a pair
// should lie at (IBS mean, IBS standard deviation) and its marker count and
// stores the counts of that many markers that come closest: the mean
// nearest the given one, then the largest deviation not above the given
// one (the smallest there is when all are above), so that a deviation on a
// pixel's edge keeps its pixel. A point the counts can hit is hit exactly,
// any other is missed by about 1/markers; AddExact checks the point was hit.
//
// A pair names two persons of the store's pedigree: given ones (for the
// family filter, from a small pedigree read by LoadPedigree), or by default
// two persons of family "1" that no earlier pair named together, so that
// every listed pair can be told by its persons (Indexes).
// Header-only; used by the core tests.
#ifndef PELMARK_TESTS_SUPPORT_TESTPAIRS_H_
#define PELMARK_TESTS_SUPPORT_TESTPAIRS_H_

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "analysis/PairStore.h"
#include "pedigree/Pedigree.h"
#include "pedigree/Person.h"

class TestPairs {
 public:
  TestPairs() = default;
  TestPairs(const TestPairs&) = delete;
  TestPairs& operator=(const TestPairs&) = delete;

  // Reads lines of family, person, father, mother and sex (no data columns)
  // into a new pedigree that becomes the store's pedigree. Call it before
  // adding pairs.
  void LoadPedigree(const char* lines) {
    store.pedigree = std::make_unique<pelmark::Pedigree>();
    store.pedigree->columns.columnTypes.push_back(pelmark::ColumnType::End);
    FILE* file = std::tmpfile();
    std::fputs(lines, file);
    std::rewind(file);
    const pelmark::ErrorOutcome failure = store.pedigree->ReadFile(file);
    std::fclose(file);
    pelmark::RaiseIfError(failure);
  }

  // A person of the store's pedigree.
  const pelmark::Person* Find(const char* familyId, const char* personId) {
    return store.pedigree->FindPerson(familyId, personId, store.pedigree->personCount);
  }

  // Appends a pair near (mean, sd) and returns its analysis index (its
  // position until the store is scored). Without
  // persons it names the next two persons of family "1" not yet paired.
  uint32_t Add(double mean, double sd,
               pelmark::RelationshipClass relationship = pelmark::RelationshipClass::SibPair,
               int markers = 10000, const pelmark::Person* person1 = nullptr,
               const pelmark::Person* person2 = nullptr) {
    pelmark::PairRecord record = CountsNear(mean, sd, markers);
    record.relationship = relationship;
    if (person1 == nullptr) {
      NextDefaultPersons(&record);
    } else {
      record.person1 = static_cast<uint32_t>(person1->pedigreeIndex);
      record.person2 = static_cast<uint32_t>(person2->pedigreeIndex);
    }
    store.AddPair(record);
    return static_cast<uint32_t>(store.Count() - 1);
  }

  // Add for a point the counts of `markers` markers hit exactly.
  uint32_t AddExact(double mean, double sd, pelmark::RelationshipClass relationship, int markers) {
    uint32_t index = Add(mean, sd, relationship, markers);
    EXPECT_NEAR(store.MeanOf(index), mean, 1e-12) << "no " << markers << " markers have this mean";
    EXPECT_NEAR(store.StdDevOf(index), sd, 1e-12)
        << "no " << markers << " markers with mean " << mean << " have this deviation";
    return index;
  }

  void SetRanges(double meanMin, double meanMax, double sdMin, double sdMax) {
    store.meanMin = meanMin;
    store.meanMax = meanMax;
    store.sdMin = sdMin;
    store.sdMax = sdMax;
  }

  // The analysis indexes of listed pairs, found by their persons.
  std::vector<uint32_t> Indexes(const std::vector<pelmark::PairSummary>& pairs) const {
    std::vector<uint32_t> indexes;
    for (const pelmark::PairSummary& pair : pairs) {
      uint32_t found = UINT32_MAX;
      for (const pelmark::PairRecord& record : store.records) {
        if (static_cast<int>(record.person1) == pair.person1->pedigreeIndex &&
            static_cast<int>(record.person2) == pair.person2->pedigreeIndex) {
          found = record.analysisIndex;
        }
      }
      indexes.push_back(found);
    }
    return indexes;
  }

  pelmark::PairStore store;

 private:
  // Persons of the default pedigree: enough for 435 pairs.
  static const int DefaultPersons = 30;

  static pelmark::PairRecord CountsNear(double mean, double sd, int markers) {
    const int64_t n = markers;
    int64_t sum = std::llround(mean * n);  // ibs1 + 2 ibs2
    sum = sum < 0 ? 0 : (sum > 2 * n ? 2 * n : sum);
    // With the sum fixed, the deviation grows with ibs2 (ibs1 = sum -
    // 2 ibs2, ibs0 = n - ibs1 - ibs2 >= 0).
    const int64_t lowest = sum > n ? sum - n : 0;
    int64_t ibs2 = lowest;
    for (int64_t c = lowest; c <= sum / 2; c++) {
      if (pelmark::IbsStdDev(static_cast<uint32_t>(n), static_cast<uint32_t>(sum - 2 * c),
                             static_cast<uint32_t>(c)) <= sd) {
        ibs2 = c;
      }
    }
    pelmark::PairRecord record;
    record.markers = static_cast<uint32_t>(n);
    record.ibs1 = static_cast<uint32_t>(sum - 2 * ibs2);
    record.ibs2 = static_cast<uint32_t>(ibs2);
    return record;
  }

  void NextDefaultPersons(pelmark::PairRecord* record) {
    if (store.pedigree == nullptr) {
      std::string lines;
      for (int p = 1; p <= DefaultPersons; p++) lines += "1 " + std::to_string(p) + " 0 0 1\n";
      LoadPedigree(lines.c_str());
    }
    ASSERT_LT(second_, store.pedigree->personCount) << "out of default persons";
    record->person1 = static_cast<uint32_t>(first_);
    record->person2 = static_cast<uint32_t>(second_);
    if (++second_ == store.pedigree->personCount) {
      first_++;
      second_ = first_ + 1;
    }
  }

  int first_ = 0;
  int second_ = 1;
};

#endif  // PELMARK_TESTS_SUPPORT_TESTPAIRS_H_
