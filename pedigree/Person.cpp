// One individual of a pedigree.
#include "pedigree/Person.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace pelmark {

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

// As Enlarge, for the genotypes. An untyped pair is all zero bits, so the
// new array comes from calloc; the old one is freed only when owned.
void EnlargeGenotypes(AllelePair*& array, int& length, int newLength, bool& owned) {
  if (newLength <= length) return;
  void* larger = std::calloc(static_cast<size_t>(newLength), sizeof(AllelePair));
  if (larger == nullptr) throw std::bad_alloc();
  if (length > 0) std::memcpy(larger, array, sizeof(AllelePair) * static_cast<size_t>(length));
  if (owned) std::free(array);
  array = static_cast<AllelePair*>(larger);
  length = newLength;
  owned = true;
}

}  // namespace

Person::Person(const MarkerRegistry& registry) : Person(registry, registry.markerCount) {}

Person::Person(const MarkerRegistry& registry, int genotypeCount)
    : Person(registry, nullptr, 0) {
  EnlargeGenotypes(genotypes, genotypeSlots, genotypeCount, ownsGenotypes);
}

Person::Person(const MarkerRegistry& registry, AllelePair* storage, int genotypeCount)
    : sex(Sex::Unknown),
      zygosity(0),
      pedigreeIndex(-1),
      familyOrder(-1),
      genotypes(storage),
      traits(nullptr),
      affections(nullptr),
      covariates(nullptr),
      father(nullptr),
      mother(nullptr),
      hasBothParents(false),
      genotypeSlots(storage != nullptr && genotypeCount > 0 ? genotypeCount : 0),
      traitSlots(0),
      affectionSlots(0),
      covariateSlots(0),
      ownsGenotypes(false) {
  Enlarge(traits, traitSlots, registry.traitCount, MissingValue);
  Enlarge(affections, affectionSlots, registry.affectionCount, 0);
  Enlarge(covariates, covariateSlots, registry.covariateCount, MissingValue);
}

Person::~Person() {
  if (ownsGenotypes) std::free(genotypes);
  delete[] traits;
  delete[] affections;
  delete[] covariates;
}

void Person::ReleaseGenotypes() {
  if (ownsGenotypes) std::free(genotypes);
  genotypes = nullptr;
  genotypeSlots = 0;
  ownsGenotypes = false;
}

void Person::CoverRegistry(const MarkerRegistry& registry) {
  EnlargeGenotypes(genotypes, genotypeSlots, registry.markerCount, ownsGenotypes);
  Enlarge(traits, traitSlots, registry.traitCount, MissingValue);
  Enlarge(affections, affectionSlots, registry.affectionCount, 0);
  Enlarge(covariates, covariateSlots, registry.covariateCount, MissingValue);
}

}  // namespace pelmark
