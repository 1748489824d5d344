// The process-wide registry of marker (and trait, affection, covariate)
// names, and the value that stands for an unknown trait or covariate.
#include "pedigree/PedigreeGlobals.h"

#include <bit>
#include <cstdint>

const double MissingValue = std::bit_cast<double>(uint64_t{0x3266777314E45B16});

int PedigreeGlobals::traitCount = 0;
int PedigreeGlobals::affectionCount = 0;
int PedigreeGlobals::covariateCount = 0;
int PedigreeGlobals::markerCount = 0;

StringArray PedigreeGlobals::traitNames;
StringArray PedigreeGlobals::markerNames;
StringArray PedigreeGlobals::covariateNames;
StringArray PedigreeGlobals::affectionNames;
StringMap PedigreeGlobals::markerLookup;

TirveshString PedigreeGlobals::missingValueCode("-99.999");

int PedigreeGlobals::FindOrAddMarker(const TirveshString& name) {
  int entry = markerLookup.Find(name);
  if (entry >= 0) return markerLookup.Value(entry);

  markerNames.Add(name);
  markerLookup.Set(name, markerCount);
  return markerCount++;
}
