// Preparation: sorting, duplicates, parent links, families and the member
// order; the lookups and the marker registry of the pedigree model.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pedigree/Pedigree.h"
#include "tests/pedigree/PedigreeTestSupport.h"
#include "tests/support/ErrorMessage.h"

using namespace pelmark;

using pedigree_test::Find;
using pedigree_test::ReadWithMarkers;
using testing::AnyOf;
using testing::ElementsAreArray;
using testing::HasSubstr;

namespace {

// Reads a pedigree without data columns.
void ReadPlain(Pedigree& pedigree, const std::string& text) {
  // With a marker count of 0 each line needs just its five leading fields: family, person, father,
  // mother and sex.
  ReadWithMarkers(pedigree, 0, text);
}

// memberOrder holds indexes into pedigree.persons, not person identifiers. Copying memberCount of
// them into a vector lets a matcher compare the whole order at once.
std::vector<int> MemberOrder(const Family& family) {
  return std::vector<int>(family.memberOrder, family.memberOrder + family.memberCount);
}

// Person identifiers of the pedigree in sorted order.
std::vector<std::string> PersonIds(const Pedigree& pedigree) {
  // The walk follows the persons array itself, so the result shows the order that preparation left
  // there, with each identifier in its stored spelling.
  std::vector<std::string> ids;
  for (int i = 0; i < pedigree.personCount; i++)
    ids.push_back(std::string(pedigree.persons[i]->familyId.Text()) + ":" +
                  pedigree.persons[i]->personId.Text());
  return ids;
}

// What every prepared pedigree promises: families cover the persons in
// order without gaps, memberOrder and familyOrder agree, and every child
// comes after both of its parents.
void ExpectPreparedInvariants(const Pedigree& pedigree) {
  // next is the index at which the following family has to begin. Comparing it with first and then
  // setting it to last + 1 catches a gap as well as an overlap. The comparison after the loop
  // catches persons left behind the last family, and with no family at all it demands a
  // personCount of 0.
  int next = 0;
  for (int f = 0; f < pedigree.familyCount; f++) {
    const Family& family = *pedigree.families[f];
    EXPECT_EQ(family.familyIndex, f);
    EXPECT_EQ(family.first, next);
    EXPECT_EQ(family.memberCount, family.last - family.first + 1);
    next = family.last + 1;
    for (int i = family.first; i <= family.last; i++) {
      const Person& p = *pedigree.persons[i];
      EXPECT_EQ(p.pedigreeIndex, i);
      // These two are ASSERTs because familyOrder is the subscript into memberOrder just below,
      // and a value outside the range would read past the array. They leave only this helper; the
      // calling test goes on.
      ASSERT_GE(p.familyOrder, 0);
      ASSERT_LT(p.familyOrder, family.memberCount);
      EXPECT_EQ(family.memberOrder[p.familyOrder], i);
      // Comparing two truth values checks both directions: a founder placed at or after
      // founderCount fails, and so does a child placed before it.
      EXPECT_EQ(p.familyOrder < family.founderCount, !p.hasBothParents);
      // A founder's parent pointers may be null, so they are followed only under this condition.
      if (p.hasBothParents) {
        EXPECT_LT(p.father->familyOrder, p.familyOrder);
        EXPECT_LT(p.mother->familyOrder, p.familyOrder);
      }
    }
  }
  EXPECT_EQ(next, pedigree.personCount);
}

}  // namespace

TEST(PedigreePreparation, ChildListedBeforeItsParents) {
  Pedigree pedigree;
  // The text names the father before the mother, so person 1 has father 3 and mother 2.
  ReadPlain(pedigree, "F 1 3 2 1\nF 2 0 0 2\nF 3 0 0 1\n");
  ExpectPreparedInvariants(pedigree);
  ASSERT_EQ(pedigree.familyCount, 1);
  const Person* child = Find(pedigree, "F", "1");
  EXPECT_EQ(child->father, Find(pedigree, "F", "3"));
  EXPECT_EQ(child->mother, Find(pedigree, "F", "2"));
  EXPECT_EQ(Find(pedigree, "F", "2")->familyOrder, 0);
  EXPECT_EQ(Find(pedigree, "F", "3")->familyOrder, 1);
  EXPECT_EQ(child->familyOrder, 2);
  // Sorting puts persons 1, 2 and 3 at indexes 0, 1 and 2. Founders 2 and 3 take the first two
  // places and child 1 the last, hence 1, 2, 0.
  EXPECT_THAT(MemberOrder(*pedigree.families[0]), ElementsAreArray({1, 2, 0}));
}

TEST(PedigreePreparation, FoundersFirstThenChildrenSweepBySweep) {
  // A and B found the family, C is their child, D the child of C and the
  // founder E: D follows C within the same sweep.
  for (const char* text : {"F A 0 0 1\nF B 0 0 2\nF C A B 1\nF D C E 1\nF E 0 0 2\n",
                           "F D C E 1\nF C A B 1\nF E 0 0 2\nF B 0 0 2\nF A 0 0 1\n"}) {
    SCOPED_TRACE(text);
    Pedigree pedigree;
    // Both texts hold the same five persons, one listing the parents first and the other the
    // children. Since members are placed after sorting, the expected numbers are the same for
    // both.
    ReadPlain(pedigree, text);
    ExpectPreparedInvariants(pedigree);
    ASSERT_EQ(pedigree.familyCount, 1);
    const Family& family = *pedigree.families[0];
    EXPECT_EQ(family.founderCount, 3);
    EXPECT_THAT(MemberOrder(family), ElementsAreArray({0, 1, 4, 2, 3}));  // A B E C D
    // This is the inverse of memberOrder, indexed by person: E sits at index 4 but takes place 2,
    // which moves C and D from indexes 2 and 3 to places 3 and 4.
    std::vector<int> orders;
    for (int i = 0; i < pedigree.personCount; i++) orders.push_back(pedigree.persons[i]->familyOrder);
    EXPECT_THAT(orders, ElementsAreArray({0, 1, 3, 4, 2}));
  }
}

TEST(PedigreePreparation, SortsFamiliesAndPersonsWithDigitRunsAndNoCase) {
  Pedigree pedigree;
  // The lines are shuffled and the members of each family are scattered, so the families can only
  // come out whole if sorting brings them together.
  ReadPlain(pedigree,
            "10 1 0 0 1\n2 b 0 0 1\nf1 2 0 0 1\n2 A 0 0 2\nF1 1 0 0 2\n2 10 0 0 1\n2 9 0 0 1\n"
            "2 07 0 0 1\n2 7 0 0 1\n");
  ExpectPreparedInvariants(pedigree);
  // Digit runs compare by length first, and a text going on with digits
  // orders after one going on with anything else.
  EXPECT_THAT(PersonIds(pedigree), ElementsAreArray({"F1:1", "f1:2", "2:A", "2:b", "2:7", "2:9",
                                                     "2:07", "2:10", "10:1"}));
  // Family 2 precedes family 10 because its digit run is shorter; a plain character comparison
  // would put 10 first.
  ASSERT_EQ(pedigree.familyCount, 3);
  // f1 and F1 are one family, named after its first member.
  EXPECT_STREQ(pedigree.families[0]->familyId.Text(), "F1");
  EXPECT_EQ(pedigree.families[0]->memberCount, 2);
  EXPECT_STREQ(pedigree.families[1]->familyId.Text(), "2");
  EXPECT_STREQ(pedigree.families[2]->familyId.Text(), "10");
  EXPECT_EQ(pedigree.FindFamily("f1"), pedigree.families[0]);
  EXPECT_EQ(pedigree.FindFamily("10"), pedigree.families[2]);
}

TEST(PedigreePreparation, ParentsAreOnlyFoundWithinTheFamily) {
  Pedigree pedigree;
  // In family G, 1 and 2 name persons of family F only: 3 is a founder.
  ReadPlain(pedigree, "F 1 0 0 1\nF 2 0 0 2\nG 3 1 2 1\nF 4 1 2 2\n");
  ExpectPreparedInvariants(pedigree);
  const Person* outsider = Find(pedigree, "G", "3");
  EXPECT_FALSE(outsider->hasBothParents);
  EXPECT_EQ(outsider->father, nullptr);
  EXPECT_EQ(outsider->mother, nullptr);
  // The same names 1 and 2 do link person 4, whose own family holds them. With neither parent
  // found a person becomes a founder, whereas finding just one is fatal, as OnlyOneParent shows.
  EXPECT_TRUE(Find(pedigree, "F", "4")->hasBothParents);
  EXPECT_EQ(pedigree.FindFamily("G")->founderCount, 1);
}

TEST(PedigreePreparation, LookupsIgnoreCase) {
  Pedigree pedigree;
  ReadPlain(pedigree, "FAM a1 0 0 1\nFAM b2 0 0 2\nOther a1 0 0 1\n");
  const Person* found = pedigree.FindPerson("fam", "A1", pedigree.personCount);
  ASSERT_NE(found, nullptr);
  EXPECT_STREQ(found->familyId.Text(), "FAM");
  EXPECT_STREQ(found->personId.Text(), "a1");
  // The last argument bounds the search: with 0, even a person who is present is not found.
  EXPECT_EQ(pedigree.FindPerson("fam", "A1", 0), nullptr);
  EXPECT_EQ(pedigree.FindPerson("fam", "c3", pedigree.personCount), nullptr);
  ASSERT_NE(pedigree.FindFamily("other"), nullptr);
  // FAM sorts before Other, so Other has index 1.
  EXPECT_EQ(pedigree.FindFamily("other")->familyIndex, 1);
  EXPECT_EQ(pedigree.FindFamily("nope"), nullptr);

  // Nothing was read into this pedigree, so the lookups must also work before any family or person
  // exists.
  Pedigree empty;
  EXPECT_EQ(empty.FindFamily("FAM"), nullptr);
  EXPECT_EQ(empty.FindPerson("FAM", "a1", 0), nullptr);
}

TEST(PedigreePreparation, PreparingAgainRebuildsTheFamilies) {
  Pedigree pedigree;
  ReadPlain(pedigree, "F 1 0 0 1\nF 2 0 0 2\n");
  // The second read adds to the persons of the first, and the parents of person 3 come from that
  // earlier text. Families therefore have to be built anew from all four persons: F with founders
  // 1 and 2 and child 3, and G with one founder.
  ReadPlain(pedigree, "F 3 1 2 1\nG 1 0 0 1\n");
  ExpectPreparedInvariants(pedigree);
  ASSERT_EQ(pedigree.familyCount, 2);
  EXPECT_EQ(pedigree.families[0]->memberCount, 3);
  EXPECT_EQ(pedigree.families[0]->founderCount, 2);
}

TEST(PedigreeModel, MarkerRegistryKeepsIndexes) {
  MarkerRegistry registry;
  // Indexes are handed out in order from 0. A name already held returns its index whatever its
  // case, and the spelling first registered stays.
  EXPECT_EQ(registry.FindOrAddMarker("first"), 0);
  const int index = registry.FindOrAddMarker("registry-check-marker");
  EXPECT_EQ(index, 1);
  EXPECT_EQ(registry.markerCount, 2);
  EXPECT_EQ(registry.FindOrAddMarker("registry-check-marker"), index);
  EXPECT_EQ(registry.FindOrAddMarker("REGISTRY-check-MARKER"), index);
  EXPECT_EQ(registry.markerCount, 2);
  EXPECT_STREQ(registry.markerNames[index].Text(), "registry-check-marker");
  // Another registry knows none of these names.
  MarkerRegistry other;
  EXPECT_EQ(other.FindOrAddMarker("registry-check-marker"), 0);
  EXPECT_EQ(registry.markerCount, 2);
  // A person made now carries every registered marker, untyped.
  Person person(registry);
  ASSERT_EQ(person.genotypeSlots, registry.markerCount);
  EXPECT_FALSE(person.genotypes[index].IsTyped());
  // The value -1 marks a person that preparation has not placed yet.
  EXPECT_EQ(person.pedigreeIndex, -1);
  EXPECT_EQ(person.familyOrder, -1);
}

TEST(PedigreeModel, LineTokenCountCountsMarkersTwice) {
  Pedigree pedigree;
  std::vector<pedigree_test::Column> layout(3, {ColumnType::Skip, 0});
  for (const pedigree_test::Column& marker : pedigree_test::Markers(10)) layout.push_back(marker);
  pedigree_test::SetLayout(pedigree, layout);
  // Five leading fields, three skipped columns of one token each and ten markers of two tokens
  // each make 5 + 3 + 20 = 28.
  EXPECT_EQ(pedigree.columns.LineTokenCount(), 28);
  // A trait takes one token, just as the skipped column it replaces, so the sum stays the same.
  pedigree.columns.columnTypes[0] = ColumnType::Trait;
  EXPECT_EQ(pedigree.columns.LineTokenCount(), 28);
  Pedigree empty;
  EXPECT_EQ(empty.columns.LineTokenCount(), 5);
}

// ---- fatal messages ----

TEST(PedigreePreparationErrors, DuplicatedPerson) {
  EXPECT_THAT(ErrorMessageOf([&] {
        Pedigree pedigree;
        // The two copies of person 1 stand apart in the text and spell the family differently,
        // while G 1 is somebody else. Either copy may come first once sorted, so both spellings
        // are accepted in the message.
        ReadPlain(pedigree, "F 1 0 0 1\nG 1 0 0 1\nF 2 0 0 1\nf 1 0 0 2\n");
      }),
              AnyOf(HasSubstr("Family F: Person 1 is duplicated"),
            HasSubstr("Family f: Person 1 is duplicated")));
  // Identifiers that differ only in case are one person.
  EXPECT_THAT(ErrorMessageOf([&] {
        Pedigree pedigree;
        ReadPlain(pedigree, "F x 0 0 1\nF X 0 0 1\n");
      }),
              AnyOf(HasSubstr("Family F: Person x is duplicated"),
            HasSubstr("Family F: Person X is duplicated")));
}

TEST(PedigreePreparation, DigitRunsKeepLeadingZerosDistinct) {
  Pedigree pedigree;
  // The digit runs 7 and 07 differ in length and so do not compare equal. If they did, this read
  // would raise the duplicate error.
  ReadPlain(pedigree, "F 7 0 0 1\nF 07 0 0 1\n");
  EXPECT_EQ(pedigree.personCount, 2);
}

TEST(PedigreePreparationErrors, OnlyOneParent) {
  // In the first text the father is given as 0, in the second the mother 9 is not in the family.
  // Both leave person 3 with a single parent and end in the same message.
  for (const char* text : {"F 1 0 0 1\nF 2 0 0 2\nF 3 0 2 1\n", "F 1 0 0 1\nF 3 1 9 1\n"}) {
    SCOPED_TRACE(text);
    EXPECT_THAT(ErrorMessageOf([&] {
          Pedigree pedigree;
          ReadPlain(pedigree, text);
      }),
              HasSubstr("Only one parent available for Person 3 in Family F"));
  }
}

TEST(PedigreePreparationErrors, DuplicatesAreReportedBeforeParents) {
  EXPECT_THAT(ErrorMessageOf([&] {
        Pedigree pedigree;
        // This text has two faults: person 3 has a mother but no father, and person 2 appears
        // twice. The expected message settles which check comes first.
        ReadPlain(pedigree, "F 3 0 2 1\nF 2 0 0 2\nF 2 0 0 2\n");
      }),
              HasSubstr("Family F: Person 2 is duplicated"));
}

TEST(PedigreePreparationErrors, OwnAncestor) {
  const std::string message =
      "The structure of family Cyc requires\nan individual to be his own ancestor.\n";
  // Person 1 is his own father in the first text; in the second, 1 and 2 are each other's father.
  // The third puts an intact family before the cycle and a further founder beside it, so the
  // message must name the family at fault, not the first one.
  for (const char* text : {"Cyc 1 1 2 1\nCyc 2 0 0 2\n",
                           "Cyc 1 2 3 1\nCyc 2 1 3 1\nCyc 3 0 0 2\n",
                           "A 1 0 0 1\nCyc 1 2 3 1\nCyc 2 1 3 1\nCyc 3 0 0 2\nCyc 4 0 0 1\n"}) {
    SCOPED_TRACE(text);
    EXPECT_THAT(ErrorMessageOf([&] {
          Pedigree pedigree;
          ReadPlain(pedigree, text);
      }),
              HasSubstr(message));
  }
}
