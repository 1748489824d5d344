// One individual of a pedigree.
#include "pedigree/Person.h"

#include <algorithm>

namespace {

// Copies the old entries into a new array of newLength, fills the rest with
// empty, and replaces the old array. Lengths never shrink.
template <typename T>
void Enlarge(T*& array, int& length, int newLength, const T& empty) {
  if (newLength <= length) return;
  T* larger = new T[newLength];
  std::copy(array, array + length, larger);
  std::fill(larger + length, larger + newLength, empty);
  delete[] array;
  array = larger;
  length = newLength;
}

}  // namespace

Person::Person() : Person(markerCount) {}

Person::Person(int genotypeCount)
    : sex(0),
      zygosity(0),
      pedigreeIndex(-1),
      familyOrder(-1),
      genotypes(nullptr),
      traits(nullptr),
      affections(nullptr),
      covariates(nullptr),
      father(nullptr),
      mother(nullptr),
      hasBothParents(false),
      genotypeSlots(0),
      traitSlots(0),
      affectionSlots(0),
      covariateSlots(0) {
  Enlarge(genotypes, genotypeSlots, genotypeCount, AllelePair());
  Enlarge(traits, traitSlots, traitCount, MissingValue);
  Enlarge(affections, affectionSlots, affectionCount, 0);
  Enlarge(covariates, covariateSlots, covariateCount, MissingValue);
}

Person::~Person() {
  delete[] genotypes;
  delete[] traits;
  delete[] affections;
  delete[] covariates;
}

void Person::CoverRegistry() {
  Enlarge(genotypes, genotypeSlots, markerCount, AllelePair());
  Enlarge(traits, traitSlots, traitCount, MissingValue);
  Enlarge(affections, affectionSlots, affectionCount, 0);
  Enlarge(covariates, covariateSlots, covariateCount, MissingValue);
}
