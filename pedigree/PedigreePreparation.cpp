// Preparation of a pedigree after reading: sort the persons, reject
// duplicates, link parents within each family, build the families.
#include "lib/Error.h"
#include "lib/Sort.h"
#include "pedigree/Pedigree.h"

namespace pelmark {

// Later steps rely on the sort: duplicates and family members must be neighbours. PrepareOrRaise
// raises on the first problem, and Prepare turns that into an outcome. The reader calls
// PrepareOrRaise directly, inside its own CatchErrors.
ErrorOutcome Pedigree::Prepare() {
  return CatchErrors([&] { PrepareOrRaise(); });
}

void Pedigree::PrepareOrRaise() {
  QuickSort(persons, static_cast<uint32_t>(personCount), sizeof(Person*), ComparePersons);

  // Equal persons are adjacent after the sort, so comparing neighbours is enough.
  for (int i = 1; i < personCount; i++)
    if (ComparePersons(&persons[i - 1], &persons[i]) == 0)
      RaiseError("Family %s: Person %s is duplicated", persons[i]->familyId.Text(),
                 persons[i]->personId.Text());

  for (int i = 0; i < personCount; i++) {
    Person* p = persons[i];
    p->pedigreeIndex = i;
    p->father = FindPerson(p->familyId, p->fatherId, personCount);
    p->mother = FindPerson(p->familyId, p->motherId, personCount);
    p->hasBothParents = p->father != nullptr && p->mother != nullptr;
    // Past this check a person has both parents or neither; an id not found in the family counts
    // as missing.
    if (!p->hasBothParents && (p->father != nullptr || p->mother != nullptr))
      RaiseError("Only one parent available for Person %s in Family %s", p->personId.Text(),
                 p->familyId.Text());
  }

  BuildFamilies();
}

void Pedigree::BuildFamilies() {
  for (int i = 0; i < familyCount; i++) delete families[i];
  delete[] families;
  // Each family holds at least one person, so personCount slots suffice.
  families = new Family*[personCount];
  familyCount = 0;

  int first = 0;
  while (first < personCount) {
    int last = first;
    // Case is ignored: family ids A, a, B give the ranges 0-1 and 2-2.
    while (last + 1 < personCount &&
           persons[last + 1]->familyId.CompareNoCase(persons[first]->familyId) == 0)
      last++;
    families[familyCount] = new Family(this, first, last, familyCount);
    familyCount++;
    first = last + 1;
  }
}

}  // namespace pelmark
