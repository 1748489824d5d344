// bed-load [PERSONS MARKERS [FOLDER]]: the load time of a PLINK .bed next
// to `cat` of the same file. Writes a fileset of random genotypes (default
// 20 000 persons x 100 000 markers, a 500 MB .bed) into FOLDER (default
// /tmp), reads it once to have it cached, then prints the best of three
// runs of `cat FILE > /dev/null` and of the fileset load (the .fam through
// the pedigree reader, the .bim, the .bed into the genotype matrix), with
// the ratio. Removes the files at the end.
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "analysis/ChromosomeChoice.h"
#include "analysis/PlinkFileset.h"
#include "pedigree/Pedigree.h"

using namespace pelmark;

int main(int argc, char** argv) {
  const int persons = argc > 2 ? std::atoi(argv[1]) : 20000;
  const int markers = argc > 2 ? std::atoi(argv[2]) : 100000;
  const std::string folder = argc > 3 ? argv[3] : "/tmp";
  const std::string prefix = folder + "/pelmark_bed_load";
  WriteRandomFileset(prefix, persons, markers, 1);
  const std::string cat = "cat '" + prefix + ".bed' > /dev/null";
  if (std::system(cat.c_str()) != 0) return 1;  // into the page cache

  double catBest = 1e30, loadBest = 1e30;
  for (int run = 0; run < 3; run++) {
    auto start = std::chrono::steady_clock::now();
    if (std::system(cat.c_str()) != 0) return 1;
    catBest = std::min(catBest, SecondsSince(start));
    start = std::chrono::steady_clock::now();
    {
      Pedigree pedigree;
      PlinkFileset fileset(prefix + ".bed");
      fileset.Open(ChromosomeChoice(), pedigree);
      GenotypeMatrix matrix = fileset.ReadGenotypes(pedigree, 0);
      if (matrix.BiallelicMarkers() != markers) return 1;
    }
    loadBest = std::min(loadBest, SecondsSince(start));
  }
  const double megabytes = (3.0 + double((persons + 3) / 4) * markers) / 1e6;
  std::printf("bed %d persons x %d markers, %.0f MB\n", persons, markers, megabytes);
  std::printf("cat   %.3f s\nload  %.3f s\nratio %.2f\n", catBest, loadBest, loadBest / catBest);
  if (!std::getenv("BED_LOAD_KEEP")) for (const char* ext : {".bed", ".bim", ".fam"}) std::remove((prefix + ext).c_str());
  return 0;
}
