// Family: a run of persons with the same family identifier in a prepared
// pedigree, with its members ordered founders first and every other member
// after both of its parents.
//
// Constructing a family orders its members and sets their familyOrder; a
// parent cycle raises an Error (RaiseError)
// ("The structure of family %s requires\nan individual to be his own
// ancestor.\n"). Not copyable.
#ifndef PELMARK_PEDIGREE_FAMILY_H_
#define PELMARK_PEDIGREE_FAMILY_H_

#include "lib/TirveshString.h"

namespace pelmark {

class Pedigree;

class Family {
 public:
  // REQUIRES: persons first..last of pedigree are prepared (sorted, linked).
  Family(Pedigree* pedigree, int first, int last, int familyIndex);
  ~Family();
  Family(const Family&) = delete;
  Family& operator=(const Family&) = delete;

  Pedigree* pedigree;  // not owned
  TirveshString familyId;
  int familyIndex;
  int first;  // index of the first member in pedigree->persons
  int last;   // index of the last member (inclusive)
  int memberCount;
  int founderCount;
  int* memberOrder;  // memberCount indexes into pedigree->persons
};

}  // namespace pelmark

#endif  // PELMARK_PEDIGREE_FAMILY_H_
