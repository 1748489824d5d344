// Fuzz target: a VCF or BCF file through htslib with its pedigree file,
// into the genotype matrix, then the pair step.
//
// Input: one options byte (bit 0 all pairs, bit 1 a haploid call as two
// copies, bit 2 every chromosome), then the pedigree text, a line "=====",
// and the VCF (or BCF, or bgzipped) bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "analysis/PairAnalysis.h"
#include "analysis/VcfGenotypes.h"
#include "fuzz/FuzzSupport.h"
#include "lib/Error.h"

using namespace pelmark;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const FuzzInput input = SplitOptions(data, size);
  const std::vector<std::string_view> files = SplitFiles(input.rest, 2);
  VcfReadOptions options;
  options.threads = 1;
  options.haploidAsHomozygous = (input.options & 2) != 0;
  if ((input.options & 4) != 0) {
    std::string error;
    ChromosomeChoice::Parse("1-30,X,Y,MT,chrX,scaffold_1", &options.chromosomes, &error);
  }
  // The readers are steps inside a load: their errors come back as a value
  // through CatchErrors.
  const ErrorOutcome refused = CatchErrors([&] {
    PairStore store;
    store.pedigree = std::make_unique<Pedigree>();
    GenotypeMatrix matrix = ReadVcfGenotypesInMemory(files[1], files[0], options, *store.pedigree);
    CheckPairBound(store.pedigree->personCount, PairBound(*store.pedigree, true), 1 << 20, true);
    AnalysePairs(matrix, (input.options & 1) != 0, 1, store);
  });
  if (refused && refused->message.empty()) std::abort();  // every refusal says why
  return 0;
}
