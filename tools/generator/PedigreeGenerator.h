// PedigreeGenerator: seeded synthetic Linkage-format pedigrees for tests,
// benchmarks and the bundled examples.
//
// Each line is: family, person, father, mother, sex, then optional leading
// extra columns (the first one an affection status 1/2, the others numbers),
// then one "a/b" genotype per marker (0/0 untyped), then optional trailing
// extra columns. Families are nuclear (two founders and 1 to 6 children) or
// span three generations (grandparents, their children, spouses who marry
// in, grandchildren). Founder alleles are drawn from per-marker allele
// frequencies; every child receives one allele of each biological parent.
//
// Optionally the generator plants known problems (a sample swap, a false
// father, founders who are in truth full sibs, a child unrelated to its
// stated sibs, a duplicate sample) and reports them, so tests and examples
// can name what the analysis should find.
//
// Output depends only on the options: the random engine is the standard's
// mt19937_64, whose sequence is fixed, and every distribution is computed
// here, so a seed gives the same file on every platform. No Qt.
#ifndef PELMARK_TOOLS_GENERATOR_PEDIGREEGENERATOR_H_
#define PELMARK_TOOLS_GENERATOR_PEDIGREEGENERATOR_H_

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

struct GeneratorOptions {
  uint64_t seed = 1;
  int familyCount = 10;
  // Approximate number of members per family. Nuclear families hold 3 to 8,
  // three-generation families at least 6; above 8 every family spans three
  // generations.
  int familySize = 6;
  // Share of families (0..1) that span three generations when familySize
  // allows both kinds.
  double threeGenerationShare = 0.3;
  int markerCount = 100;
  // Share of markers (0..1) with 3 to 8 alleles; the others have 2.
  double multiallelicShare = 0.3;
  // Chance (0..1) that a genotype is written untyped (0/0).
  double missingRate = 0.02;
  // Extra data columns before the markers (the first is an affection
  // status) and after them, so that skip counts can be exercised.
  int leadingColumns = 0;
  int trailingColumns = 0;
  // Plant the problems listed in ProblemKind, each in a family of its own
  // (the swap in two): all five need at least 6 families; with fewer, they
  // are planted in ProblemKind order while families remain.
  bool plantProblems = false;
};

enum class ProblemKind {
  SampleSwap,     // two children of different families have swapped genotype rows
  FalseParent,    // a child's stated father is not its biological father
  SibFounders,    // the two founders of a family are in truth full sibs
  UnrelatedSibs,  // a child is unrelated to its stated parents and sibs
  DuplicateSample,  // one sib's row is a second typing of another sib (MZ-like)
};

struct PersonRef {
  std::string familyId;
  std::string personId;
};

struct PlantedProblem {
  ProblemKind kind;
  std::string familyId;           // the family of the first person
  std::vector<PersonRef> persons;  // the persons concerned, at least two
  std::string description;        // one line, no line break
};

struct GeneratedPedigree {
  std::string text;  // the file; empty when written to a stream
  int familyCount = 0;
  int personCount = 0;
  int markerCount = 0;
  std::vector<PlantedProblem> problems;  // in ProblemKind order
};

// Generates the pedigree described by options and returns its text with the
// planted problems. Holds the whole text in memory: for large pedigrees use
// WritePedigree.
GeneratedPedigree GeneratePedigree(const GeneratorOptions& options);

// Writes the same text to out family by family (memory stays proportional
// to one family) and returns the counts and problems with an empty text.
GeneratedPedigree WritePedigree(const GeneratorOptions& options, std::ostream& out);

// Short name of a kind: "sample swap", "false parent", "sib founders",
// "unrelated sibs", "duplicate sample".
const char* ProblemKindName(ProblemKind kind);

#endif  // PELMARK_TOOLS_GENERATOR_PEDIGREEGENERATOR_H_
