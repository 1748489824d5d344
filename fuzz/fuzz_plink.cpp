// Fuzz target: a PLINK binary fileset (.fam, .bim, .bed) into the pedigree
// and the genotype matrix, then the pair step.
//
// Input: one options byte (bit 0 all pairs, bit 1 every chromosome rather
// than the autosomes), then the .fam text, a line "=====", the .bim text,
// a line "=====", and the .bed bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "analysis/PairAnalysis.h"
#include "analysis/PlinkFileset.h"
#include "fuzz/FuzzSupport.h"
#include "lib/Error.h"

using namespace pelmark;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const FuzzInput input = SplitOptions(data, size);
  const std::vector<std::string_view> files = SplitFiles(input.rest, 3);
  ChromosomeChoice chromosomes;
  if ((input.options & 2) != 0) {
    std::string error;
    ChromosomeChoice::Parse("1-26,X,Y,XY,MT,chrZ", &chromosomes, &error);
  }
  // The readers are steps inside a load: their errors come back as a value
  // through CatchErrors.
  const ErrorOutcome refused = CatchErrors([&] {
    PairStore store;
    store.pedigree = std::make_unique<Pedigree>();
    PlinkFileset fileset("fuzz.bed");
    fileset.OpenInMemory(files[0], files[1], files[2], chromosomes, *store.pedigree);
    CheckPairBound(store.pedigree->personCount, PairBound(*store.pedigree, true), 1 << 20, true);
    GenotypeMatrix matrix = fileset.ReadGenotypes(*store.pedigree, 1);
    AnalysePairs(matrix, (input.options & 1) != 0, 1, store);
  });
  if (refused && refused->message.empty()) std::abort();  // every refusal says why
  return 0;
}
