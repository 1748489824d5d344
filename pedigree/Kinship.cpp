// Kinship coefficients within one family.
#include "pedigree/Kinship.h"

#include "lib/Check.h"
#include "pedigree/Pedigree.h"

namespace pelmark {

namespace {

// q is p's monozygotic co-twin: the same odd zygosity code and the same
// parents.
bool IsMonozygoticCoTwin(const Person& p, const Person& q) {
  return p.zygosity % 2 != 0 && q.zygosity == p.zygosity && q.father == p.father &&
         q.mother == p.mother;
}

}  // namespace

void Kinship::Setup(Family& family) {
  const int founders = family.founderCount;
  const int members = family.memberCount;
  Person** persons = family.pedigree->persons;
  matrix.SetDimensions(members, members);

  // Founders are unrelated and not inbred.
  for (int r = 0; r < founders; r++) {
    for (int c = 0; c < founders; c++) matrix[r][c] = 0.0;
    matrix[r][r] = 0.5;
  }

  // Every other member after both of its parents, along memberOrder.
  for (int n = founders; n < members; n++) {
    const Person& p = *persons[family.memberOrder[n]];
    const int f = p.father->familyOrder;
    const int m = p.mother->familyOrder;
    const double self = 0.5 * matrix[f][m] + 0.5;
    for (int j = 0; j < n; j++) {
      const Person& q = *persons[family.memberOrder[j]];
      double value = IsMonozygoticCoTwin(p, q) ? self : (matrix[m][j] + matrix[f][j]) * 0.5;
      matrix[n][j] = value;
      matrix[j][n] = value;
    }
    matrix[n][n] = self;
  }

  this->family = &family;
}

double Kinship::Coefficient(const Person& a, const Person& b) const {
  PELMARK_CHECK(family != nullptr);
  PELMARK_CHECK(a.pedigreeIndex >= family->first && a.pedigreeIndex <= family->last);
  PELMARK_CHECK(b.pedigreeIndex >= family->first && b.pedigreeIndex <= family->last);
  return matrix[a.familyOrder][b.familyOrder];
}

}  // namespace pelmark
