// A family of a prepared pedigree and the ordering of its members.
#include "pedigree/Family.h"

#include "lib/Error.h"
#include "pedigree/Pedigree.h"

namespace pelmark {

namespace {

bool IsPlaced(const Person* p) { return p->familyOrder >= 0; }

}  // namespace

Family::Family(Pedigree* pedigree, int first, int last, int familyIndex)
    : pedigree(pedigree),
      familyId(pedigree->persons[first]->familyId),
      familyIndex(familyIndex),
      first(first),
      last(last),
      memberCount(last - first + 1),
      founderCount(0),
      memberOrder(new int[last - first + 1]) {
  Person** persons = pedigree->persons;

  // Founders first, in pedigree order.
  for (int i = first; i <= last; i++) {
    Person* p = persons[i];
    if (p->hasBothParents) {
      p->familyOrder = -1;
      continue;
    }
    p->familyOrder = founderCount;
    memberOrder[founderCount++] = i;
  }

  // Then, sweep by sweep, everyone whose parents are both placed. A person
  // placed earlier in a sweep already counts for those after it.
  int next = founderCount;
  while (next < memberCount) {
    int placedBefore = next;
    for (int j = first; j <= last; j++) {
      Person* p = persons[j];
      if (IsPlaced(p) || !IsPlaced(p->father) || !IsPlaced(p->mother)) continue;
      p->familyOrder = next;
      memberOrder[next++] = j;
    }
    if (next == placedBefore) {
      // RaiseError unwinds to the caller, who may go on: the destructor of a half-made family does not run.
      delete[] memberOrder;
      memberOrder = nullptr;
      RaiseError("The structure of family %s requires\nan individual to be his own ancestor.\n",
                 familyId.Text());
    }
  }
}

Family::~Family() { delete[] memberOrder; }

}  // namespace pelmark
