// Construction of a pedigree and the lookups over its sorted persons and
// families.
#include "pedigree/Pedigree.h"

#include "lib/Sort.h"

namespace pelmark {

namespace {

// Sets up an empty pedigree, frees what it owns and finds persons and families by bisection over
// arrays of pointers. Both lookups return nullptr on a miss and rely on the arrays already being
// in CompareNoCase order, so sorting has to come first.
const int initialPersonCapacity = 10000;

// The key FindPerson searches for: the two identifiers, not a whole Person,
// so that a lookup allocates nothing.
struct PersonKey {
  const TirveshString* familyId;
  const TirveshString* personId;
};

// Must rank identifiers exactly as ComparePersons does, or the bisection would turn into the wrong
// half. Here left is the bare key, while right points to an array slot.
int ComparePersonKey(const void* left, const void* right) {
  const PersonKey* key = static_cast<const PersonKey*>(left);
  const Person* person = *static_cast<Person* const*>(right);
  int result = key->familyId->CompareNoCase(person->familyId);
  if (result != 0) return result;
  return key->personId->CompareNoCase(person->personId);
}

int CompareFamilyKey(const void* left, const void* right) {
  const TirveshString* familyId = static_cast<const TirveshString*>(left);
  const Family* family = *static_cast<Family* const*>(right);
  return familyId->CompareNoCase(family->familyId);
}

}  // namespace

Pedigree::Pedigree()
    : personCapacity(initialPersonCapacity),
      personCount(0),
      persons(new Person*[initialPersonCapacity]),
      familyCount(0),
      families(nullptr) {}

// genotypeStore is a member, so its blocks outlive this body and still exist while the persons are
// deleted.
Pedigree::~Pedigree() {
  for (int i = 0; i < familyCount; i++) delete families[i];
  delete[] families;
  for (int i = 0; i < personCount; i++) delete persons[i];
  delete[] persons;
}

void Pedigree::ReleaseGenotypes() {
  // Persons drop their arrays before the store frees the blocks behind them, so none keeps a
  // dangling pointer.
  for (int i = 0; i < personCount; i++) persons[i]->ReleaseGenotypes();
  genotypeStore.Release();
}

int Pedigree::ComparePersons(const void* left, const void* right) {
  const Person* a = *static_cast<Person* const*>(left);
  const Person* b = *static_cast<Person* const*>(right);
  // The person decides only within one family. Longer digit runs order last, so family "9" comes
  // before "10".
  int result = a->familyId.CompareNoCase(b->familyId);
  if (result != 0) return result;
  return a->personId.CompareNoCase(b->personId);
}

Person* Pedigree::FindPerson(const TirveshString& familyId, const TirveshString& personId,
                             int n) {
  // Without this test, n = -1 would become 4294967295 in the cast below and the search would leave
  // the array.
  if (n <= 0) return nullptr;
  PersonKey key = {&familyId, &personId};
  void* slot = BinarySearch(&key, persons, static_cast<uint32_t>(n), sizeof(Person*),
                            ComparePersonKey);
  return slot == nullptr ? nullptr : *static_cast<Person**>(slot);
}

Family* Pedigree::FindFamily(const TirveshString& familyId) {
  // A new pedigree has a null families array, which must not reach the search.
  if (familyCount <= 0) return nullptr;
  void* slot = BinarySearch(&familyId, families, static_cast<uint32_t>(familyCount),
                            sizeof(Family*), CompareFamilyKey);
  return slot == nullptr ? nullptr : *static_cast<Family**>(slot);
}

}  // namespace pelmark
