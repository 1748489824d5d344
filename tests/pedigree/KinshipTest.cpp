// Kinship coefficients of known relationships, twins, inbreeding, and
// independence from the order of the lines in the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "pedigree/Kinship.h"
#include "pedigree/Pedigree.h"
#include "tests/pedigree/PedigreeTestSupport.h"

using namespace pelmark;

using pedigree_test::Find;
using pedigree_test::ReadText;
using pedigree_test::ReadWithMarkers;
using pedigree_test::SetLayout;

namespace {

// Three generations: grandparents GF and GM; their children P1 and P2 (full
// sibs); P1 with spouse S1 has C1 and C2, and with S3 the half-sib H; P2
// with spouse S2 has C3, first cousin of C1.
const char* const threeGenerations =
    "K GF 0 0 1\n"
    "K GM 0 0 2\n"
    "K P1 GF GM 1\n"
    "K P2 GF GM 2\n"
    "K S1 0 0 2\n"
    "K S2 0 0 1\n"
    "K S3 0 0 2\n"
    "K C1 P1 S1 1\n"
    "K C2 P1 S1 2\n"
    "K C3 S2 P2 1\n"
    "K H P1 S3 2\n";

// Holds a pedigree together with the kinship computed from it. Read has to come first, since both
// the call operator and All use the matrix that it sets up.
class KinshipOf {
 public:
  // Reads text (a single family) and sets up its kinship.
  void Read(const std::string& text, bool withZygosity = false) {
    if (withZygosity) {
      // The zygosity column follows the sex column. Without it the text has no data columns, and
      // is read with zero markers.
      SetLayout(pedigree, {{ColumnType::Zygosity, 0}});
      ReadText(pedigree, text);
    } else {
      ReadWithMarkers(pedigree, 0, text);
    }
    // On failure this leaves Read before Setup. ASSERT macros need a function returning void,
    // which is why Read reports nothing to its caller.
    ASSERT_EQ(pedigree.familyCount, 1);
    kinship.Setup(*pedigree.families[0]);
  }

  double operator()(const char* a, const char* b) {
    const char* family = pedigree.families[0]->familyId.Text();
    const Person* first = Find(pedigree, family, a);
    const Person* second = Find(pedigree, family, b);
    EXPECT_NE(first, nullptr) << a;
    EXPECT_NE(second, nullptr) << b;
    // -1 is no possible coefficient, so a misspelt identifier also fails the caller's comparison
    // instead of crashing here.
    if (first == nullptr || second == nullptr) return -1.0;
    // Checks on each lookup that the coefficient does not depend on the order of the two persons.
    EXPECT_EQ(kinship.Coefficient(*first, *second), kinship.Coefficient(*second, *first));
    return kinship.Coefficient(*first, *second);
  }

  // Every pair's coefficient, keyed by person identifiers.
  std::map<std::pair<std::string, std::string>, double> All() {
    // Holds both orders of a pair and each person with himself, so 11 persons give 121 entries.
    // The keys are identifiers because positions in the pedigree may change with the order of the
    // lines.
    std::map<std::pair<std::string, std::string>, double> all;
    for (int i = 0; i < pedigree.personCount; i++)
      for (int j = 0; j < pedigree.personCount; j++)
        all[{pedigree.persons[i]->personId.Text(), pedigree.persons[j]->personId.Text()}] =
            kinship.Coefficient(*pedigree.persons[i], *pedigree.persons[j]);
    return all;
  }

  // Kinship keeps its current family, which belongs to this pedigree, so the two must live equally
  // long.
  Pedigree pedigree;
  Kinship kinship;
};

}  // namespace

TEST(Kinship, FoundersAreUnrelatedAndNotInbred) {
  KinshipOf k;
  k.Read("F a 0 0 1\nF b 0 0 2\nF c 0 0 1\n");
  // A person's coefficient with himself is 0.5 when he is not inbred: two random draws from his
  // two alleles pick the same one half of the time.
  for (const char* a : {"a", "b", "c"})
    for (const char* b : {"a", "b", "c"}) EXPECT_EQ(k(a, b), a == b ? 0.5 : 0.0) << a << b;
}

TEST(Kinship, KnownRelationships) {
  KinshipOf k;
  k.Read(threeGenerations);
  struct Case {
    const char* a;
    const char* b;
    double coefficient;
  };
  // Each path through a common ancestor who is not inbred adds one half to the power of the
  // persons on it. Half-sibs have one path of three persons, 1/8. First cousins have two paths of
  // five, one through each grandparent: 2 * 1/32 = 0.0625.
  for (const Case& c : std::vector<Case>{{"C1", "C1", 0.5},
                                         {"P1", "C1", 0.25},    // parent and child
                                         {"S1", "C2", 0.25},
                                         {"C1", "C2", 0.25},    // full sibs
                                         {"P1", "P2", 0.25},
                                         {"C1", "H", 0.125},    // half-sibs
                                         {"GF", "C1", 0.125},   // grandparent
                                         {"GM", "C3", 0.125},
                                         {"P2", "C1", 0.125},   // aunt and nephew
                                         {"C1", "C3", 0.0625},  // first cousins
                                         {"H", "C3", 0.0625},
                                         {"S1", "S2", 0.0},     // no path of parents
                                         {"S1", "GF", 0.0},
                                         {"S3", "C1", 0.0}}) {
    EXPECT_DOUBLE_EQ(k(c.a, c.b), c.coefficient) << c.a << " " << c.b;
  }
}

TEST(Kinship, ChildOfTwoSibsIsInbred) {
  KinshipOf k;
  // A and B are full sibs with coefficient 0.25, so Z with himself has (1 + 0.25) / 2 = 0.625. Z
  // with A is the mean of A with A and B with A: (0.5 + 0.25) / 2 = 0.375.
  k.Read("I X 0 0 1\nI Y 0 0 2\nI A X Y 1\nI B X Y 2\nI Z A B 1\n");
  EXPECT_DOUBLE_EQ(k("Z", "Z"), 0.625);
  EXPECT_DOUBLE_EQ(k("Z", "A"), 0.375);
  EXPECT_DOUBLE_EQ(k("Z", "B"), 0.375);
  EXPECT_DOUBLE_EQ(k("Z", "X"), 0.25);
}

TEST(Kinship, Twins) {
  struct Case {
    const char* zygosity1;
    const char* zygosity2;
    double coefficient;
  };
  // Twins count as identical when both carry the same odd number or "M", and then share 0.5, as
  // one person does with himself. Different odd codes mark separate sets, so "1" with "3" gives
  // ordinary sibs.
  for (const Case& c : std::vector<Case>{{"1", "1", 0.5},   // monozygotic
                                         {"M", "M", 0.5},
                                         {"3", "3", 0.5},
                                         {"2", "2", 0.25},  // dizygotic: full sibs
                                         {"1", "3", 0.25},  // two distinct MZ sets
                                         {"0", "0", 0.25}}) {
    SCOPED_TRACE(std::string(c.zygosity1) + " " + c.zygosity2);
    KinshipOf k;
    // W is named as the kid's mother before her own line appears, so the parents must be linked
    // after all the lines are read.
    k.Read(std::string("T F 0 0 1 0\nT M 0 0 2 0\nT t1 F M 1 ") + c.zygosity1 +
               "\nT t2 F M 1 " + c.zygosity2 + "\nT sib F M 2 0\nT kid t1 W 1 0\nT W 0 0 2 0\n",
           true);
    EXPECT_DOUBLE_EQ(k("t1", "t2"), c.coefficient);
    EXPECT_DOUBLE_EQ(k("t2", "t2"), 0.5);
    EXPECT_DOUBLE_EQ(k("t1", "sib"), 0.25);
    // A child of one twin is a child of the other when they are identical.
    EXPECT_DOUBLE_EQ(k("kid", "t2"), c.coefficient / 2);
  }
}

TEST(Kinship, FoundersWithOneOddCodeStayUnrelated) {
  KinshipOf k;
  // The equal odd codes would make these two identical twins if they had parents. Founders must be
  // left out of that rule.
  k.Read("T a 0 0 1 1\nT b 0 0 1 1\n", true);
  EXPECT_EQ(k("a", "b"), 0.0);
}

TEST(Kinship, LineOrderDoesNotChangeTheCoefficients) {
  KinshipOf original;
  original.Read(threeGenerations);
  const auto expected = original.All();

  std::vector<std::string> lines;
  std::string text = threeGenerations;
  // The line feed stays with each piece, so the pieces can be joined in any order and still form a
  // valid file.
  for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start + 1));
  // The seed is constant, but the standard leaves the algorithm of shuffle open, so the orders may
  // differ between libraries; the trace below shows the one in use.
  std::mt19937 engine(7);
  for (int round = 0; round < 5; round++) {
    std::shuffle(lines.begin(), lines.end(), engine);
    std::string shuffled;
    for (const std::string& line : lines) shuffled += line;
    SCOPED_TRACE(shuffled);
    KinshipOf k;
    // Children can now stand before their parents, so the computation cannot rely on parents
    // coming first in the file.
    k.Read(shuffled);
    // Exact comparison of doubles works because the coefficients here are sums of powers of two,
    // which binary numbers hold without rounding.
    EXPECT_EQ(k.All(), expected);
  }
}

TEST(Kinship, OneKinshipServesFamiliesOfDifferentSizes) {
  Pedigree pedigree;
  ReadWithMarkers(pedigree, 0,
                  std::string(threeGenerations) + "L a 0 0 1\nL b 0 0 2\nL c a b 1\n");
  ASSERT_EQ(pedigree.familyCount, 2);
  Kinship kinship;
  // The same object goes from 11 persons to 3 and back to 11, so values left by a previous family
  // would show up in the checks.
  kinship.Setup(*pedigree.FindFamily("K"));
  kinship.Setup(*pedigree.FindFamily("L"));
  EXPECT_EQ(kinship.family, pedigree.FindFamily("L"));
  // The matrix takes the size of the current family and does not stay at the largest one seen.
  EXPECT_EQ(kinship.matrix.Rows(), 3);
  EXPECT_DOUBLE_EQ(kinship.Coefficient(*Find(pedigree, "L", "c"), *Find(pedigree, "L", "a")), 0.25);
  EXPECT_DOUBLE_EQ(kinship.Coefficient(*Find(pedigree, "L", "a"), *Find(pedigree, "L", "b")), 0.0);
  // Returning to the larger family must compute its values anew, because the smaller one has used
  // the same matrix in between.
  kinship.Setup(*pedigree.FindFamily("K"));
  EXPECT_DOUBLE_EQ(kinship.Coefficient(*Find(pedigree, "K", "C1"), *Find(pedigree, "K", "C3")),
                   0.0625);
}
