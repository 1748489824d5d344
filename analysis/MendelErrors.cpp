// Mendel errors of every child: 64 biallelic markers a word on the bit
// planes, the multiallelic ones on their allele codes.
#include "analysis/MendelErrors.h"

#include <algorithm>

#include "analysis/ParallelWork.h"
#include "pedigree/Person.h"

namespace pelmark {

namespace {

bool IsTyped(uint32_t a1, uint32_t a2) { return a1 != 0 && a2 != 0; }

bool Carries(uint32_t allele, uint32_t p1, uint32_t p2) { return allele == p1 || allele == p2; }

// The planes of one person at one word, or those of an untyped person for
// a parent who is not in the file.
struct Word {
  uint64_t a = 0;
  uint64_t b = ~uint64_t{0};
};

Word WordOf(const GenotypeMatrix& matrix, int person, int w) {
  if (person < 0) return Word();
  const uint64_t* planes = matrix.Planes(person);
  return {planes[w], planes[matrix.Words() + w]};
}

// Tested and error bits of one word. A parent's "carries" bits are set for
// an allele it has, and for both alleles where it is untyped, so an
// untyped parent explains anything and the one-parent rule falls out of
// the two-parent one. (A=0 B=1 is untyped; copies of the second allele
// are A + B otherwise.)
void CheckWord(Word c, Word f, Word m, uint64_t* tested, uint64_t* errors) {
  const uint64_t childTyped = c.a | ~c.b;
  const uint64_t fatherTyped = f.a | ~f.b;
  const uint64_t motherTyped = m.a | ~m.b;
  const uint64_t f0 = ~f.a | ~f.b, f1 = f.a | f.b;
  const uint64_t m0 = ~m.a | ~m.b, m1 = m.a | m.b;
  const uint64_t childHom0 = ~c.a & ~c.b, childHom1 = c.a & c.b, childHet = c.a & ~c.b;
  const uint64_t explained = (childHom0 & f0 & m0) | (childHom1 & f1 & m1) |
                             (childHet & ((f0 & m1) | (f1 & m0)));
  *tested = childTyped & (fatherTyped | motherTyped);
  *errors = *tested & ~explained;
}

void AddBits(uint64_t bits, int firstMarker, std::vector<int>& counts) {
  while (bits != 0) {
    counts[static_cast<size_t>(firstMarker + __builtin_ctzll(bits))]++;
    bits &= bits - 1;
  }
}

// The codes of a person at one multiallelic marker (0, 0 for a parent not
// in the file).
void CodesOf(const GenotypeMatrix& matrix, int person, int marker, uint32_t* a1, uint32_t* a2) {
  *a1 = *a2 = 0;
  if (person < 0) return;
  const int markers = matrix.MultiallelicMarkers();
  if (matrix.HasByteCodes()) {
    *a1 = matrix.ByteCodes(person)[marker];
    *a2 = matrix.ByteCodes(person)[markers + marker];
  } else {
    *a1 = matrix.WideCodes(person)[marker];
    *a2 = matrix.WideCodes(person)[markers + marker];
  }
}

// Checks one trio over every marker, adding to its counts and to the
// per-marker counts given.
void CheckTrio(const GenotypeMatrix& matrix, MendelChild& child, std::vector<int>& markerTested,
               std::vector<int>& markerErrors) {
  const Trio& trio = child.trio;
  for (int w = 0; w < matrix.Words(); w++) {
    uint64_t tested = 0, errors = 0;
    CheckWord(WordOf(matrix, trio.child, w), WordOf(matrix, trio.father, w),
              WordOf(matrix, trio.mother, w), &tested, &errors);
    child.tested += __builtin_popcountll(tested);
    child.errors += __builtin_popcountll(errors);
    AddBits(tested, w * 64, markerTested);
    AddBits(errors, w * 64, markerErrors);
  }
  const int biallelic = matrix.BiallelicMarkers();
  for (int m = 0; m < matrix.MultiallelicMarkers(); m++) {
    uint32_t c1, c2, f1, f2, m1, m2;
    CodesOf(matrix, trio.child, m, &c1, &c2);
    CodesOf(matrix, trio.father, m, &f1, &f2);
    CodesOf(matrix, trio.mother, m, &m1, &m2);
    if (!IsTyped(c1, c2) || (!IsTyped(f1, f2) && !IsTyped(m1, m2))) continue;
    child.tested++;
    markerTested[static_cast<size_t>(biallelic + m)]++;
    if (!MendelConsistent(c1, c2, f1, f2, m1, m2)) {
      child.errors++;
      markerErrors[static_cast<size_t>(biallelic + m)]++;
    }
  }
}

}  // namespace

std::vector<Trio> TriosOf(const Pedigree& pedigree) {
  std::vector<Trio> trios;
  for (int i = 0; i < pedigree.personCount; i++) {
    const Person& person = *pedigree.persons[i];
    if (person.father == nullptr && person.mother == nullptr) continue;
    trios.push_back({i, person.father != nullptr ? person.father->pedigreeIndex : -1,
                     person.mother != nullptr ? person.mother->pedigreeIndex : -1});
  }
  return trios;
}

bool MendelConsistent(uint32_t c1, uint32_t c2, uint32_t f1, uint32_t f2, uint32_t m1,
                      uint32_t m2) {
  const bool fatherTyped = IsTyped(f1, f2);
  const bool motherTyped = IsTyped(m1, m2);
  auto fromFather = [&](uint32_t allele) { return !fatherTyped || Carries(allele, f1, f2); };
  auto fromMother = [&](uint32_t allele) { return !motherTyped || Carries(allele, m1, m2); };
  return (fromFather(c1) && fromMother(c2)) || (fromFather(c2) && fromMother(c1));
}

MendelCounts CountMendelErrors(const GenotypeMatrix& matrix, const std::vector<Trio>& trios,
                               int threads) {
  MendelCounts counts;
  const size_t markers = size_t(matrix.BiallelicMarkers()) + size_t(matrix.MultiallelicMarkers());
  counts.children.resize(trios.size());
  for (size_t i = 0; i < trios.size(); i++) counts.children[i].trio = trios[i];
  // Each task takes a run of trios and counts its markers apart; the
  // integer sums do not depend on how the trios were shared out.
  const int tasks = static_cast<int>(std::min<size_t>(ThreadCount(threads), trios.size()));
  std::vector<std::vector<int>> tested(tasks, std::vector<int>(markers));
  std::vector<std::vector<int>> errors(tasks, std::vector<int>(markers));
  if (tasks > 0) RunTasks(tasks, tasks, [&](int64_t t) {
    const size_t begin = trios.size() * size_t(t) / size_t(tasks);
    const size_t end = trios.size() * size_t(t + 1) / size_t(tasks);
    for (size_t i = begin; i < end; i++) {
      CheckTrio(matrix, counts.children[i], tested[t], errors[t]);
    }
  });
  counts.markerTested.assign(markers, 0);
  counts.markerErrors.assign(markers, 0);
  for (int t = 0; t < tasks; t++) {
    for (size_t m = 0; m < markers; m++) {
      counts.markerTested[m] += tested[t][m];
      counts.markerErrors[m] += errors[t][m];
    }
  }
  return counts;
}

}  // namespace pelmark
