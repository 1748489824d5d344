// Kinship: the kinship coefficients of every pair of members of one family,
// computed front to back along the family's memberOrder (monozygotic twins
// included). One Kinship is reused for every family of a load. Not copyable.
#ifndef PELMARK_PEDIGREE_KINSHIP_H_
#define PELMARK_PEDIGREE_KINSHIP_H_

#include "lib/MathMatrix.h"
#include "pedigree/Family.h"
#include "pedigree/Person.h"

namespace pelmark {

class Kinship {
 public:
  Kinship() = default;
  Kinship(const Kinship&) = delete;
  Kinship& operator=(const Kinship&) = delete;

  // Computes the coefficients of family's members. REQUIRES: a family of a
  // prepared pedigree.
  void Setup(Family& family);
  // REQUIRES: a and b are members of the family of the last Setup (checked in
  // every build type: anything else stops the program).
  double Coefficient(const Person& a, const Person& b) const;

  Matrix matrix;             // row/column r: the member with familyOrder r
  Family* family = nullptr;  // not owned
};

}  // namespace pelmark

#endif  // PELMARK_PEDIGREE_KINSHIP_H_
