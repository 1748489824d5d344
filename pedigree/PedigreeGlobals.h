// The pedigree codes shared by the whole program and the process-wide
// registry of marker names.
//
// The registry lives for the whole run and is never cleared: a name always
// keeps the index it was first given. Only markers are registered by this
// program; the trait, affection and covariate counts stay 0.
#ifndef PELMARK_PEDIGREE_PEDIGREEGLOBALS_H_
#define PELMARK_PEDIGREE_PEDIGREEGLOBALS_H_

#include "lib/StringArray.h"
#include "lib/StringMap.h"
#include "lib/TirveshString.h"

// Sex codes.
const int SexUnknown = 0;
const int SexMale = 1;
const int SexFemale = 2;

// Column layout codes (PedigreeDescription::columnTypes).
enum ColumnType {
  ColumnSkip = 0,
  ColumnMarker = 1,
  ColumnTrait = 2,
  ColumnAffection = 3,
  ColumnCovariate = 4,
  ColumnZygosity = 5,
  ColumnEnd = 6,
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

class PedigreeGlobals {
 public:
  static int traitCount;
  static int affectionCount;
  static int covariateCount;
  static int markerCount;

  static StringArray traitNames;
  static StringArray markerNames;
  static StringArray covariateNames;
  static StringArray affectionNames;
  static StringMap markerLookup;

  static TirveshString missingValueCode;  // "-99.999"

  // The registry index of the marker name (keys compare ignoring case);
  // registers it with the next index when it is new. A new name that sorts
  // after every registered one (the next of "0", "1", ... as a load's layout
  // registers them) costs constant time, so registering m markers is linear;
  // a known name is found by bisection.
  static int FindOrAddMarker(const TirveshString& name);
};

#endif  // PELMARK_PEDIGREE_PEDIGREEGLOBALS_H_
