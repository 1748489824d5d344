#include "analysis/PairClassifier.h"

#include <string_view>
#include <unordered_map>

#include "analysis/PairStore.h"

namespace pelmark {

namespace {

// Gives each distinct string (compared with case) its own number. It keeps
// views of the texts it is given, which must outlive it; a text it has seen
// before costs no allocation.
class Interner {
 public:
  int Number(const TirveshString& text) {
    // Up to the first zero byte, as identifiers compare.
    auto [it, added] =
        numbers.try_emplace(std::string_view(text.Text()), static_cast<int>(numbers.size()));
    return it->second;
  }

 private:
  std::unordered_map<std::string_view, int> numbers;
};

}  // namespace

PairClassifier::PairClassifier(const Pedigree& pedigree) : pedigree(pedigree) {
  Interner families, identifiers;
  keys.resize(pedigree.personCount);
  for (int i = 0; i < pedigree.personCount; i++) {
    const Person& p = *pedigree.persons[i];
    PersonKeys& k = keys[i];
    k.family = families.Number(p.familyId);
    k.person = identifiers.Number(p.personId);
    k.father = identifiers.Number(p.fatherId);
    k.mother = identifiers.Number(p.motherId);
    k.linkedFather = p.father != nullptr ? p.father->pedigreeIndex : -1;
    k.linkedMother = p.mother != nullptr ? p.mother->pedigreeIndex : -1;
    k.hasBothParents = p.hasBothParents;
  }
}

RelationshipClass PairClassifier::Classify(int p1, int p2, const Kinship& kinship) const {
  using enum RelationshipClass;
  const PersonKeys& a = keys[p1];
  const PersonKeys& b = keys[p2];
  if (a.family != b.family) return Unrelated;
  if (a.father == b.person || a.mother == b.person) return ParentOffspring;
  if (b.father == a.person || b.mother == a.person) return ParentOffspring;
  // Sibs share the linked parents; only p1 needs both parents, so a founder
  // as p1 is never a sib or half-sib.
  if (a.hasBothParents) {
    bool sameFather = b.linkedFather == a.linkedFather;
    bool sameMother = b.linkedMother == a.linkedMother;
    if (sameFather && sameMother) return SibPair;
    if (sameFather != sameMother) return HalfSibPair;
  }
  if (kinship.Coefficient(*pedigree.persons[p1], *pedigree.persons[p2]) > 0) return OtherRelative;
  return Unrelated;
}

}  // namespace pelmark
