// TestPairs: fills the program's pair store for chart and pair list tests
// and empties it again when it goes out of scope.
//
// Pairs name persons owned here, or persons of a small pedigree read from
// text that becomes the store's current pedigree (for the family filter).
// Header-only; used by the core tests.
#ifndef PELMARK_TESTS_SUPPORT_TESTPAIRS_H_
#define PELMARK_TESTS_SUPPORT_TESTPAIRS_H_

#include <cstdio>
#include <memory>
#include <vector>

#include "analysis/PairStore.h"
#include "pedigree/Pedigree.h"
#include "pedigree/Person.h"

class TestPairs {
 public:
  TestPairs() {
    pairStore.Reset();
    first_ = MakePerson("1", "1");
    second_ = MakePerson("1", "2");
  }
  ~TestPairs() { pairStore.Reset(); }
  TestPairs(const TestPairs&) = delete;
  TestPairs& operator=(const TestPairs&) = delete;

  // A person outside any pedigree, owned by this object.
  Person* MakePerson(const char* familyId, const char* personId) {
    persons_.push_back(std::make_unique<Person>());
    Person* person = persons_.back().get();
    person->familyId = familyId;
    person->personId = personId;
    return person;
  }

  // Reads lines of family, person, father, mother and sex (no data columns)
  // into a new pedigree that becomes pairStore.currentPedigree.
  Pedigree* LoadPedigree(const char* lines) {
    Pedigree* pedigree = new Pedigree;
    pedigree->columns.columnTypes.Push(ColumnEnd);
    delete pairStore.currentPedigree;
    pairStore.currentPedigree = pedigree;
    FILE* file = std::tmpfile();
    std::fputs(lines, file);
    std::rewind(file);
    pedigree->ReadFile(file);
    std::fclose(file);
    return pedigree;
  }

  // A person of the current pedigree.
  Person* Find(const char* familyId, const char* personId) {
    Pedigree* pedigree = pairStore.currentPedigree;
    return pedigree->FindPerson(familyId, personId, pedigree->personCount);
  }

  // Appends a pair; without persons it names two persons of family "1".
  PairSummary* Add(double mean, double sd, int relationship = SibPair, int markers = 100,
                   Person* person1 = nullptr, Person* person2 = nullptr) {
    PairSummary pair;
    pair.person1 = person1 != nullptr ? person1 : first_;
    pair.person2 = person2 != nullptr ? person2 : second_;
    pair.relationship = relationship;
    pair.markers = markers;
    pair.ibsMean = mean;
    pair.ibsStdDev = sd;
    return pairStore.AddPair(pair);
  }

  void SetRanges(double meanMin, double meanMax, double sdMin, double sdMax) {
    pairStore.meanMin = meanMin;
    pairStore.meanMax = meanMax;
    pairStore.sdMin = sdMin;
    pairStore.sdMax = sdMax;
  }

 private:
  std::vector<std::unique_ptr<Person>> persons_;
  Person* first_;
  Person* second_;
};

#endif  // PELMARK_TESTS_SUPPORT_TESTPAIRS_H_
