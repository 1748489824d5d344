// The registry of one pedigree's marker (and trait, affection, covariate)
// names, and the value that stands for an unknown trait or covariate.
#include "pedigree/PedigreeGlobals.h"

#include <bit>
#include <cstdint>

namespace pelmark {

const double MissingValue = std::bit_cast<double>(uint64_t{0x3266777314E45B16});

const char* const MissingValueCode = "-99.999";

int MarkerRegistry::FindOrAddMarker(const TirveshString& name) {
  int entry = markerLookup.Find(name);
  if (entry >= 0) return markerLookup.Value(entry);

  markerNames.Add(name);
  markerLookup.Set(name, markerCount);
  return markerCount++;
}

}  // namespace pelmark
