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

#include "analysis/ChromosomeChoice.h"
#include "analysis/PlinkFileset.h"
#include "pedigree/Pedigree.h"

namespace {

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void WriteFileset(const std::string& prefix, int persons, int markers) {
  std::ofstream fam(prefix + ".fam");
  for (int p = 0; p < persons; p++) {
    // Families of five: two founders and three children.
    const int family = p / 5, member = p % 5;
    fam << "f" << family << " p" << member << " " << (member < 2 ? "0 0" : "p0 p1") << " "
        << (member == 0 ? 1 : 2) << " -9\n";
  }
  std::ofstream bim(prefix + ".bim");
  for (int m = 0; m < markers; m++) bim << 1 + m % 22 << " s" << m << " 0 " << m << " A C\n";
  std::ofstream bed(prefix + ".bed", std::ios::binary);
  bed.write("\x6c\x1b\x01", 3);
  std::mt19937_64 random(1);
  std::vector<uint64_t> row(((persons + 3) / 4 + 7) / 8);
  for (int m = 0; m < markers; m++) {
    for (uint64_t& word : row) word = random();
    bed.write(reinterpret_cast<const char*>(row.data()), (persons + 3) / 4);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int persons = argc > 2 ? std::atoi(argv[1]) : 20000;
  const int markers = argc > 2 ? std::atoi(argv[2]) : 100000;
  const std::string folder = argc > 3 ? argv[3] : "/tmp";
  const std::string prefix = folder + "/pelmark_bed_load";
  WriteFileset(prefix, persons, markers);
  const std::string cat = "cat '" + prefix + ".bed' > /dev/null";
  if (std::system(cat.c_str()) != 0) return 1;  // into the page cache

  double catBest = 1e30, loadBest = 1e30;
  for (int run = 0; run < 3; run++) {
    auto start = std::chrono::steady_clock::now();
    if (std::system(cat.c_str()) != 0) return 1;
    catBest = std::min(catBest, Seconds(start));
    start = std::chrono::steady_clock::now();
    {
      Pedigree pedigree;
      PlinkFileset fileset(prefix + ".bed");
      fileset.Open(ChromosomeChoice(), pedigree);
      GenotypeMatrix matrix = fileset.ReadGenotypes(pedigree, 0);
      if (matrix.BiallelicMarkers() != markers) return 1;
    }
    loadBest = std::min(loadBest, Seconds(start));
  }
  const double megabytes = (3.0 + double((persons + 3) / 4) * markers) / 1e6;
  std::printf("bed %d persons x %d markers, %.0f MB\n", persons, markers, megabytes);
  std::printf("cat   %.3f s\nload  %.3f s\nratio %.2f\n", catBest, loadBest, loadBest / catBest);
  if (!std::getenv("BED_LOAD_KEEP")) for (const char* ext : {".bed", ".bim", ".fam"}) std::remove((prefix + ext).c_str());
  return 0;
}
