// Person: one individual of a pedigree, as read from one line of the file.
//
// The trait, affection and covariate arrays are sized from the counts of
// the registry (its pedigree's) when the person is constructed. The genotype
// array is sized from the registry too, or, for a person the reader makes,
// from the markers its
// pedigree's layout uses, so that the memory of a load does not depend on
// wider loads made before it; the reader's persons keep their genotypes in
// their pedigree's storage. The arrays are only ever enlarged, by
// CoverRegistry, when a later read into the same pedigree merges into the
// person. The parent pointers do not own. Not copyable.
#ifndef PELMARK_PEDIGREE_PERSON_H_
#define PELMARK_PEDIGREE_PERSON_H_

#include "lib/TirveshString.h"
#include "pedigree/PedigreeGlobals.h"

namespace pelmark {

class Person {
 public:
  // Genotypes for every marker of registry.
  explicit Person(const MarkerRegistry& registry);
  // Genotypes for markers 0 .. genotypeCount - 1 (none when genotypeCount
  // <= 0).
  Person(const MarkerRegistry& registry, int genotypeCount);
  // The same, in storage the person does not own: zero-filled room for
  // genotypeCount pairs that outlives the person (the reader takes it from
  // its pedigree's arena). CoverRegistry moves the genotypes into an array
  // of the person's own.
  Person(const MarkerRegistry& registry, AllelePair* storage, int genotypeCount);
  ~Person();
  Person(const Person&) = delete;
  Person& operator=(const Person&) = delete;

  // Enlarges the four arrays to the registry's current counts; new entries
  // are empty (untyped, unknown). Held values are kept. Nothing happens when
  // the arrays already cover the registry.
  void CoverRegistry(const MarkerRegistry& registry);
  // Drops the genotypes (no slots left), freeing them when owned.
  void ReleaseGenotypes();

  TirveshString familyId;
  TirveshString personId;
  TirveshString motherId;
  TirveshString fatherId;
  Sex sex;
  int zygosity;
  int pedigreeIndex;  // position in the sorted pedigree; -1 until prepared
  int familyOrder;    // position in its family's memberOrder; -1 until built

  AllelePair* genotypes;  // genotypeSlots entries
  double* traits;         // traitCount entries
  int* affections;        // affectionCount entries
  double* covariates;     // covariateCount entries

  Person* father;  // not owned; null when not found in the family
  Person* mother;  // not owned
  bool hasBothParents;

  // Lengths of the four arrays above.
  int genotypeSlots;
  int traitSlots;
  int affectionSlots;
  int covariateSlots;

 private:
  bool ownsGenotypes;  // genotypes was allocated here and is freed here
};

}  // namespace pelmark

#endif  // PELMARK_PEDIGREE_PERSON_H_
