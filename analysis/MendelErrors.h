// MendelErrors: the markers at which a child's typed genotype cannot come
// from its stated parents, counted per child and per marker, for markers
// with any number of alleles.
//
// The rule at one marker: an untyped child is not tested, nor a child both
// of whose parents are untyped there. With both parents typed, the child
// needs one of its alleles from the father and the other from the mother;
// with one parent typed, the child and that parent must share an allele.
// On biallelic markers this counts what PLINK 1.9's --mendel counts per
// child. Pure functions of their inputs.
#ifndef PELMARK_ANALYSIS_MENDELERRORS_H_
#define PELMARK_ANALYSIS_MENDELERRORS_H_

#include <cstdint>
#include <vector>

#include "analysis/GenotypeMatrix.h"
#include "pedigree/Pedigree.h"

namespace pelmark {

// A child and its stated parents as rows of a GenotypeMatrix (pedigree
// indexes); -1 for a parent who is not in the file.
struct Trio {
  int child = 0;
  int father = -1;
  int mother = -1;
};

// Every person of a prepared pedigree with at least one parent in it, in
// pedigree order.
std::vector<Trio> TriosOf(const Pedigree& pedigree);

// True when the child's genotype (c1, c2) can come from the parents': one
// allele from each when both are typed, an allele shared with the typed
// one otherwise. Allele 0 is untyped; a genotype with a 0 is untyped.
// REQUIRES: the child and at least one parent typed (a tested marker).
bool MendelConsistent(uint32_t c1, uint32_t c2, uint32_t f1, uint32_t f2, uint32_t m1,
                      uint32_t m2);

struct MendelChild {
  Trio trio;
  int tested = 0;  // markers with the child and at least one parent typed
  int errors = 0;  // tested markers the parents cannot explain
};

struct MendelCounts {
  std::vector<MendelChild> children;  // in the order of the trios given
  // By marker of the matrix (its biallelic markers, then its multiallelic
  // ones): the children tested and the children in error there.
  std::vector<int> markerTested;
  std::vector<int> markerErrors;
};

// The counts of every trio over every marker of the matrix, worked out on
// `threads` threads (0: one per core); the same for any thread count.
MendelCounts CountMendelErrors(const GenotypeMatrix& matrix, const std::vector<Trio>& trios,
                               int threads = 0);

}  // namespace pelmark

#endif  // PELMARK_ANALYSIS_MENDELERRORS_H_
