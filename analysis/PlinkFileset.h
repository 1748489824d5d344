// PlinkFileset: reads a PLINK binary fileset (.bed, .bim, .fam) into a
// pedigree and the packed genotype matrix.
//
// The .fam is read by the pedigree reader as a Linkage file's first five
// columns (family, individual, father, mother, sex; the phenotype and any
// further column ignored), so it gets the same preparation, checks and
// messages. The .bim gives each marker's chromosome. The .bed (SNP-major,
// magic bytes 6c 1b 01) must hold exactly the markers of the .bim for the
// persons of the .fam; its genotypes go straight into the matrix's bit
// planes, the persons in the prepared pedigree's order. Every problem raises
// an Error (RaiseError) naming the file (and line where there is
// one).
#ifndef PELMARK_ANALYSIS_PLINKFILESET_H_
#define PELMARK_ANALYSIS_PLINKFILESET_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/ChromosomeChoice.h"
#include "analysis/GenotypeMatrix.h"
#include "analysis/Progress.h"
#include "lib/LineSource.h"
#include "pedigree/Pedigree.h"

namespace pelmark {

class PlinkFileset {
 public:
  // The fileset named by path: its .bed path, or the prefix.
  explicit PlinkFileset(const std::string& path);

  const std::string& BedPath() const { return bed; }
  const std::string& BimPath() const { return bim; }
  const std::string& FamPath() const { return fam; }

  // Reads the .fam into pedigree (new and empty) and the .bim, keeps the
  // markers on the chosen chromosomes, and checks the .bed's magic bytes
  // and size.
  void Open(const ChromosomeChoice& chromosomes, Pedigree& pedigree);
  // As Open, on the three files' contents in memory (messages still name
  // the paths). The bed bytes must stay until ReadGenotypes has run.
  void OpenInMemory(std::string_view famText, std::string_view bimText, std::string_view bedBytes,
                    const ChromosomeChoice& chromosomes, Pedigree& pedigree);

  // The markers Open kept.
  int ChosenMarkers() const { return static_cast<int>(chosen.size()); }

  // The genotypes of the kept markers for every person of the pedigree
  // Open filled; asks progress (when given) whether to stop between blocks
  // of markers. REQUIRES: Open has run.
  GenotypeMatrix ReadGenotypes(const Pedigree& pedigree, int threads,
                               ProgressSink* progress = nullptr) const;

 private:
  // Reads the .fam's text into pedigree and notes each line's person.
  void ReadFam(std::string_view text, Pedigree& pedigree);
  // Reads the .bim's lines: counts the markers, keeps the chosen ones.
  void ReadBim(LineSource& lines, const ChromosomeChoice& chromosomes);
  // Checks the .bed's first magicBytes bytes (at most 3) and its size.
  void CheckBed(const unsigned char* magic, long long magicBytes, long long size,
                const Pedigree& pedigree) const;

  std::string bed, bim, fam;
  const uint8_t* bedInMemory = nullptr;  // OpenInMemory's .bed bytes
  int markers = 0;                  // lines of the .bim
  std::vector<int> chosen;          // .bim line index of each kept marker
  std::vector<int> rowOfFamLine;    // pedigree index of each .fam person
};

}  // namespace pelmark

#endif  // PELMARK_ANALYSIS_PLINKFILESET_H_
