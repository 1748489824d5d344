// FamilySimulation: the stated structure of one generated family and the
// true genotypes of its members, with the departures from the stated
// pedigree that planted problems need. Internal to the generator.
#ifndef PELMARK_TOOLS_GENERATOR_FAMILYSIMULATION_H_
#define PELMARK_TOOLS_GENERATOR_FAMILYSIMULATION_H_

#include <cstdint>
#include <vector>

#include "tools/generator/PedigreeGenerator.h"

// Purposes of the random streams (see StreamSeed).
enum StreamPurpose : uint64_t {
  MarkerStream = 1,
  PlanStream = 2,
  StructureStream = 3,
  GenotypeStream = 4,
  OutputStream = 5,
};

// A member as the file states it. Parents are member indexes, -1 for a
// founder. Members are listed so that parents come before their children;
// members 0 (male) and 1 (female) are the founding couple.
struct StatedMember {
  int father = -1;
  int mother = -1;
  int sex = 1;
};

// Allele a (from 1) of a marker is drawn when a uniform number falls below
// cumulative[a - 1]; the last entry is 1.
struct MarkerFrequencies {
  std::vector<double> cumulative;
};

// Where the truth departs from the stated family.
struct FamilyTruth {
  bool sibFounders = false;   // members 0 and 1 share two hidden parents
  int falseFatherChild = -1;  // this child's father is a hidden man
  int unrelatedChild = -1;    // this child descends from two hidden parents
};

// Per-marker allele frequencies of a run (2 alleles, or 3 to 8 for the
// multi-allelic share).
std::vector<MarkerFrequencies> DrawMarkerFrequencies(const GeneratorOptions& options);

// The stated members of family familyIndex (from 0). With needSibship the
// founding couple has at least two children.
std::vector<StatedMember> BuildFamilyStructure(const GeneratorOptions& options, int familyIndex,
                                               bool needSibship);

// Indexes of the children of the founding couple, in member order.
std::vector<int> CoupleChildren(const std::vector<StatedMember>& members);

// True genotypes, two alleles per marker per member, member-major:
// alleles[(member * markerCount + marker) * 2 + k].
std::vector<uint8_t> SimulateGenotypes(const GeneratorOptions& options, int familyIndex,
                                       const std::vector<StatedMember>& members,
                                       const std::vector<MarkerFrequencies>& markers,
                                       const FamilyTruth& truth);

#endif  // PELMARK_TOOLS_GENERATOR_FAMILYSIMULATION_H_
