// The seeded pedigree generator: same seed, same file; its files load with
// the reader; children inherit their alleles; the planted problems are real.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "pedigree/Pedigree.h"
#include "tests/pedigree/PedigreeTestSupport.h"
#include "tools/generator/PedigreeGenerator.h"

using namespace pelmark;

using pedigree_test::Column;
using pedigree_test::Find;
using pedigree_test::Markers;
using pedigree_test::SetLayout;
using pedigree_test::WriteTempFile;

namespace {

// Loads generated text with a layout that skips the extra columns.
void Load(Pedigree& pedigree, const GeneratorOptions& options, const std::string& text) {
  // The layout must follow the generated text column by column: leading extras, markers, then
  // trailing extras. Skipped columns are read past but not stored.
  std::vector<Column> layout(static_cast<size_t>(options.leadingColumns), {ColumnType::Skip, 0});
  for (const Column& marker : Markers(options.markerCount)) layout.push_back(marker);
  for (int i = 0; i < options.trailingColumns; i++) layout.push_back({ColumnType::Skip, 0});
  SetLayout(pedigree, layout);
  const std::string path = WriteTempFile("generated.ped", text);
  RaiseIfError(pedigree.LoadFile(path.c_str()));
  // The pedigree is in memory by now, so the file is no longer needed.
  std::remove(path.c_str());
}

// The order of the two alleles carries no meaning, so either position counts.
bool Carries(const AllelePair& genotype, int allele) {
  return genotype.allele1 == allele || genotype.allele2 == allele;
}

// Markers at which child cannot be a child of father and mother.
int MendelianErrors(const Person& child, const Person& father, const Person& mother,
                    int markerCount) {
  int errors = 0;
  for (int m = 0; m < markerCount; m++) {
    // Genotypes are indexed by the number that Marker gives for the m-th marker, not by m itself.
    const int x = pedigree_test::Marker(m);
    const AllelePair& c = child.genotypes[x];
    const AllelePair& f = father.genotypes[x];
    const AllelePair& o = mother.genotypes[x];
    // With an untyped genotype in any of the three, no conflict can be shown, so the marker is
    // passed over and not counted.
    if (!c.IsTyped() || !f.IsTyped() || !o.IsTyped()) continue;
    // One allele must come from the father and the other from the mother, in either assignment.
    // Child 1/2 with father 2/2 and mother 1/1 fits by the second line; with both parents 1/1 the
    // 2 has no source and counts as an error.
    bool fits = (Carries(f, c.allele1) && Carries(o, c.allele2)) ||
                (Carries(f, c.allele2) && Carries(o, c.allele1));
    if (!fits) errors++;
  }
  return errors;
}

// Gives the first problem of the kind, or null if none was planted. The pointer refers into
// generated, which must therefore outlive it.
const PlantedProblem* FindProblem(const GeneratedPedigree& generated, ProblemKind kind) {
  for (const PlantedProblem& problem : generated.problems)
    if (problem.kind == kind) return &problem;
  return nullptr;
}

Person& PersonOf(Pedigree& pedigree, const PersonRef& ref) {
  Person* person = Find(pedigree, ref.familyId.c_str(), ref.personId.c_str());
  EXPECT_NE(person, nullptr) << ref.familyId << "->" << ref.personId;
  return *person;
}

}  // namespace

TEST(PedigreeGenerator, SameSeedSameFile) {
  GeneratorOptions options;
  options.familyCount = 8;
  options.markerCount = 30;
  options.leadingColumns = 1;
  // With problems planted, the comparison also covers the choice of persons and the changes made
  // to their rows.
  options.plantProblems = true;
  const GeneratedPedigree first = GeneratePedigree(options);
  const GeneratedPedigree again = GeneratePedigree(options);
  EXPECT_EQ(first.text, again.text);
  // Stops the test on unequal sizes, because the loop indexes both lists with one counter.
  ASSERT_EQ(first.problems.size(), again.problems.size());
  for (size_t i = 0; i < first.problems.size(); i++)
    EXPECT_EQ(first.problems[i].description, again.problems[i].description);

  // Without this check a generator that ignored its seed would pass.
  options.seed = 2;
  EXPECT_NE(GeneratePedigree(options).text, first.text);
}

TEST(PedigreeGenerator, FileLoadsWithTheRequestedCounts) {
  for (int familySize : {4, 10}) {
    SCOPED_TRACE(familySize);
    GeneratorOptions options;
    options.seed = 11;
    options.familyCount = 12;
    options.familySize = familySize;
    options.markerCount = 25;
    // Extra columns on both sides check that the layout built in Load matches where the generator
    // puts its markers.
    options.leadingColumns = 2;
    options.trailingColumns = 1;
    const GeneratedPedigree generated = GeneratePedigree(options);
    Pedigree pedigree;
    Load(pedigree, options, generated.text);
    EXPECT_EQ(pedigree.familyCount, 12);
    EXPECT_EQ(pedigree.personCount, generated.personCount);
    EXPECT_EQ(generated.markerCount, 25);
    // Single families may differ in size, so only the mean is tested, within 30 percent: 7 to 13
    // for a requested 10, and 2.8 to 5.2 for 4.
    const double meanSize = static_cast<double>(pedigree.personCount) / pedigree.familyCount;
    EXPECT_NEAR(meanSize, familySize, familySize * 0.3);
    // Every family has founders and at least one child linked to both.
    for (int f = 0; f < pedigree.familyCount; f++) {
      EXPECT_GE(pedigree.families[f]->founderCount, 2);
      // Fewer founders than members means that at least one member is a child.
      EXPECT_LT(pedigree.families[f]->founderCount, pedigree.families[f]->memberCount);
    }
  }
}

TEST(PedigreeGenerator, ChildrenInheritFromTheirParents) {
  GeneratorOptions options;
  options.seed = 5;
  options.familyCount = 6;
  options.familySize = 9;  // three generations
  options.markerCount = 40;
  options.multiallelicShare = 0.5;
  // Some genotypes are missing, and MendelianErrors skips those markers, so the zero expected
  // below rests on the typed ones.
  options.missingRate = 0.1;
  Pedigree pedigree;
  Load(pedigree, options, GeneratePedigree(options).text);
  int children = 0;
  int grandchildren = 0;
  for (int i = 0; i < pedigree.personCount; i++) {
    const Person& p = *pedigree.persons[i];
    if (!p.hasBothParents) continue;
    children++;
    // A child counts as a grandchild when either of its parents has parents in the file too.
    if (p.father->hasBothParents || p.mother->hasBothParents) grandchildren++;
    EXPECT_EQ(MendelianErrors(p, *p.father, *p.mother, options.markerCount), 0)
        << p.familyId.Text() << "->" << p.personId.Text();
  }
  // The expectation in the loop is reached only for children, so without these two counts a file
  // of founders, or of two generations, would pass unnoticed.
  EXPECT_GT(children, 0);
  EXPECT_GT(grandchildren, 0);
}

TEST(PedigreeGenerator, PlantedProblemsAreInTheGenotypes) {
  GeneratorOptions options;
  options.seed = 3;
  options.familyCount = 8;
  options.markerCount = 200;
  // Nothing is missing, so all 200 markers can show an error and a duplicate can be compared
  // allele by allele.
  options.missingRate = 0.0;
  options.plantProblems = true;
  const GeneratedPedigree generated = GeneratePedigree(options);
  // Eight families give room for one problem of each of the five kinds looked up below;
  // FewFamiliesPlantWhatFits covers the case with less room.
  ASSERT_EQ(generated.problems.size(), 5u);
  Pedigree pedigree;
  Load(pedigree, options, generated.text);

  // Wrong rows and false parents break Mendelian inheritance.
  for (ProblemKind kind :
       {ProblemKind::SampleSwap, ProblemKind::FalseParent, ProblemKind::UnrelatedSibs}) {
    const PlantedProblem* problem = FindProblem(generated, kind);
    ASSERT_NE(problem, nullptr) << ProblemKindName(kind);
    // For these three kinds the first person listed is the child whose genotypes do not match the
    // recorded parents.
    const Person& child = PersonOf(pedigree, problem->persons[0]);
    ASSERT_TRUE(child.hasBothParents) << problem->description;
    // A child that truly inherits has no errors at all. A wrong one still fits many markers by
    // chance, so the bound is set low, at more than 5 of 200.
    EXPECT_GT(MendelianErrors(child, *child.father, *child.mother, options.markerCount), 5)
        << problem->description;
  }

  // A duplicate repeats its sib's row exactly (nothing is missing here).
  const PlantedProblem* duplicate = FindProblem(generated, ProblemKind::DuplicateSample);
  ASSERT_NE(duplicate, nullptr);
  // The order in persons matters: the duplicate comes first, the person whose row it repeats
  // second.
  const Person& copy = PersonOf(pedigree, duplicate->persons[0]);
  const Person& original = PersonOf(pedigree, duplicate->persons[1]);
  // Both point to the same father object, so the pair are recorded as children of one man.
  EXPECT_EQ(copy.father, original.father);
  for (int m = 0; m < options.markerCount; m++) {
    const int x = pedigree_test::Marker(m);
    // The alleles are compared position by position, which is stricter than having the same
    // genotype: 1/2 against 2/1 would fail.
    EXPECT_EQ(copy.genotypes[x].allele1, original.genotypes[x].allele1);
    EXPECT_EQ(copy.genotypes[x].allele2, original.genotypes[x].allele2);
  }

  // Founders who are in truth sibs are both founders of their family.
  const PlantedProblem* sibs = FindProblem(generated, ProblemKind::SibFounders);
  ASSERT_NE(sibs, nullptr);
  // The relationship is hidden from the file: neither person has two recorded parents, and so the
  // pair look like ordinary founders.
  EXPECT_FALSE(PersonOf(pedigree, sibs->persons[0]).hasBothParents);
  EXPECT_FALSE(PersonOf(pedigree, sibs->persons[1]).hasBothParents);
  EXPECT_EQ(sibs->familyId, sibs->persons[1].familyId);
}

TEST(PedigreeGenerator, FewFamiliesPlantWhatFits) {
  GeneratorOptions options;
  options.familyCount = 3;
  options.markerCount = 5;
  options.plantProblems = true;
  const GeneratedPedigree generated = GeneratePedigree(options);
  // Three families hold only two problems. The test also relies on their order, a sample swap
  // first and a false parent second.
  ASSERT_EQ(generated.problems.size(), 2u);
  EXPECT_EQ(generated.problems[0].kind, ProblemKind::SampleSwap);
  EXPECT_EQ(generated.problems[1].kind, ProblemKind::FalseParent);
}
