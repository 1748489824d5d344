// The pedigree codes shared by the whole program, and the registry of one
// pedigree's marker names.
//
// Each Pedigree owns its registry: two pedigrees loaded at once never share
// or mix their names. Within a registry a name always keeps the index it was
// first given. Only markers are registered by this program; the trait,
// affection and covariate counts stay 0 unless a caller registers names.
#ifndef PELMARK_PEDIGREE_PEDIGREEGLOBALS_H_
#define PELMARK_PEDIGREE_PEDIGREEGLOBALS_H_

#include "lib/StringArray.h"
#include "lib/StringMap.h"
#include "lib/TirveshString.h"

namespace pelmark {

// The sex a pedigree file states for a person (codes 0, 1, 2 in the file).
enum class Sex {
  Unknown = 0,
  Male = 1,
  Female = 2,
};

// What a data column of a pedigree file holds (PedigreeDescription): a
// column to pass over, a marker (two allele tokens), a trait, an affection
// status, a covariate or the zygosity; End closes the layout.
enum class ColumnType {
  Skip = 0,
  Marker = 1,
  Trait = 2,
  Affection = 3,
  Covariate = 4,
  Zygosity = 5,
  End = 6,
};

// The genotype of one person at one marker. Allele 0 means untyped; a marker
// is typed when both alleles are nonzero.
struct AllelePair {
  int allele1 = 0;
  int allele2 = 0;

  bool IsTyped() const { return allele1 != 0 && allele2 != 0; }
};

// An unknown trait or covariate (bit pattern 0x3266777314E45B16).
extern const double MissingValue;
// The token that stands for an unknown trait or covariate in a file.
extern const char* const MissingValueCode;  // "-99.999"

// The names of one pedigree's data columns by registry index. Not copyable.
class MarkerRegistry {
 public:
  MarkerRegistry() = default;
  MarkerRegistry(const MarkerRegistry&) = delete;
  MarkerRegistry& operator=(const MarkerRegistry&) = delete;

  int traitCount = 0;
  int affectionCount = 0;
  int covariateCount = 0;
  int markerCount = 0;

  StringArray traitNames;
  StringArray markerNames;
  StringArray covariateNames;
  StringArray affectionNames;
  StringMap markerLookup;

  // The registry index of the marker name (keys compare ignoring case);
  // registers it with the next index when it is new. A new name that sorts
  // after every registered one (the next of "0", "1", ... as a load's layout
  // registers them) costs constant time, so registering m markers is linear;
  // a known name is found by bisection.
  int FindOrAddMarker(const TirveshString& name);
};

}  // namespace pelmark

#endif  // PELMARK_PEDIGREE_PEDIGREEGLOBALS_H_
