// Fuzz target: the Linkage reader with the probe and the preparation.
//
// Input: one options byte (bits 0-1 the columns skipped first, bits 2-3
// those skipped last), then the text of a pedigree file. The probe counts
// the columns as the Load command does; the reader then reads and prepares
// the pedigree, and the persons are checked against what the reader
// promises.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "analysis/GenotypeMatrix.h"
#include "analysis/PairAnalysis.h"
#include "analysis/PedigreeProbe.h"
#include "fuzz/FuzzSupport.h"
#include "pedigree/Family.h"
#include "pedigree/Pedigree.h"

using namespace pelmark;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const FuzzInput input = SplitOptions(data, size);
  int dataColumns = 0;
  if (!ProbePedigreeText(input.rest.data(), input.rest.size(), &dataColumns)) return 0;
  const int skipFirst = input.options & 3;
  const int skipLast = (input.options >> 2) & 3;
  const int markers = LoadedMarkerCount(dataColumns, skipFirst, skipLast);
  if (markers <= 0) return 0;
  {
    Pedigree pedigree;
    BuildLoadLayout(pedigree, skipFirst, markers);
    if (pedigree.ReadText(input.rest.data(), input.rest.size())) return 0;
    // Prepared: sorted, every family a run of persons, parents in the
    // child's family.
    for (int i = 0; i < pedigree.personCount; i++) {
      const Person& person = *pedigree.persons[i];
      if (person.pedigreeIndex != i) std::abort();
      if (i > 0 && Pedigree::ComparePersons(&pedigree.persons[i - 1], &pedigree.persons[i]) >= 0)
        std::abort();
      if ((person.father == nullptr) != (person.mother == nullptr)) std::abort();
    }
    int covered = 0;
    for (int f = 0; f < pedigree.familyCount; f++) {
      const Family& family = *pedigree.families[f];
      if (family.first != covered || family.last < family.first) std::abort();
      covered = family.last + 1;
    }
    if (covered != pedigree.personCount) std::abort();
  }
  return 0;
}
