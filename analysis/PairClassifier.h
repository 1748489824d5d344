// PairClassifier: the relationship the pedigree states for two persons,
// worked out from integers computed once per load instead of identifier
// strings compared in the pair loop.
//
// The rules: persons whose family identifiers differ (compared with case)
// are Unrelated; one named as the other's father or mother (identifiers
// compared with case) is ParentOffspring; when the earlier person has both
// parents, the same linked father and mother make a SibPair, one of the
// two a HalfSibPair; a kinship coefficient above 0 makes OtherRelative;
// anything else is Unrelated.
#ifndef PELMARK_ANALYSIS_PAIRCLASSIFIER_H_
#define PELMARK_ANALYSIS_PAIRCLASSIFIER_H_

#include <vector>

#include "analysis/PairStore.h"
#include "pedigree/Kinship.h"
#include "pedigree/Pedigree.h"

namespace pelmark {

class PairClassifier {
 public:
  // Keys of every person of a prepared pedigree. The pedigree must outlive
  // the classifier.
  explicit PairClassifier(const Pedigree& pedigree);

  // True when persons p1 and p2 (pedigree indexes) have equal family
  // identifiers, compared with case.
  bool SameFamilyId(int p1, int p2) const { return keys[p1].family == keys[p2].family; }

  // The class of p1 and p2, p1 first in person order. kinship holds the
  // family last set up, which contains both persons whenever their family
  // identifiers are equal.
  RelationshipClass Classify(int p1, int p2, const Kinship& kinship) const;

 private:
  // Identifiers as numbers: equal numbers for strings equal with case.
  struct PersonKeys {
    int family = 0;
    int person = 0;
    int father = 0;  // the father's identifier as written
    int mother = 0;
    int linkedFather = -1;  // pedigree index of the linked parent, -1: none
    int linkedMother = -1;
    bool hasBothParents = false;
  };

  const Pedigree& pedigree;
  std::vector<PersonKeys> keys;
};

}  // namespace pelmark

#endif  // PELMARK_ANALYSIS_PAIRCLASSIFIER_H_
