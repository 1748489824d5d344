// The generator's plan of planted problems and the writing of the file.
#include "tools/generator/PedigreeGenerator.h"

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <utility>

#include "tools/generator/FamilySimulation.h"
#include "tools/generator/GeneratorRandom.h"

namespace {

using Genotypes = std::vector<uint8_t>;

// Plans which families carry planted problems, then simulates the families and writes them as
// pedigree text. The plan is completed first and records changed truths, substituted genotype rows
// and families that need two children. Member lists are not stored but rebuilt from the seed
// whenever needed, so planning and writing must ask for them with the same options and plan.
// Families are then simulated and written one at a time, and only those lending rows to another
// family are kept in memory.
struct RowSource {
  int family;
  int member;
};

// What the planted problems change: the truth behind some families, the
// genotype rows written under other persons' names, and the families whose
// couple must have at least two children.
struct ProblemPlan {
  // A family without an entry is simulated exactly as stated.
  std::map<int, FamilyTruth> truths;
  // The key is the person named on the line and the value is the person whose genotypes are
  // printed there.
  std::map<std::pair<int, int>, RowSource> replacedRows;  // (family, member) -> row written
  // A family must be entered here before its structure is built for picking sibs, since it might
  // otherwise have only one child.
  std::set<int> needSibship;
  std::vector<PlantedProblem> problems;
};

// Indexes count from 0 but written ids from 1, which leaves 0 free to mean no parent.
std::string FamilyId(int family) { return std::to_string(family + 1); }
std::string PersonId(int member) { return std::to_string(member + 1); }
PersonRef Ref(int family, int member) { return {FamilyId(family), PersonId(member)}; }
// A person as the program's windows write it: family, "->", person.
std::string Label(int family, int member) { return FamilyId(family) + "->" + PersonId(member); }

// The list must not be empty, because Below needs at least 1. Children of the founding couple
// qualify, as each structure has at least one.
int Pick(const std::vector<int>& choices, GeneratorRandom& random) {
  return choices[static_cast<size_t>(random.Below(static_cast<int>(choices.size())))];
}

// Two distinct children of the founding couple.
std::pair<int, int> PickTwoSibs(const std::vector<int>& sibs, GeneratorRandom& random) {
  const int first = random.Below(static_cast<int>(sibs.size()));
  // The second draw covers one place fewer and steps over the first, so no retry is needed. With
  // three sibs and first = 1, a draw of 0 stays 0 and a draw of 1 becomes 2. At least two sibs are
  // required.
  int second = random.Below(static_cast<int>(sibs.size()) - 1);
  if (second >= first) second++;
  return {sibs[static_cast<size_t>(first)], sibs[static_cast<size_t>(second)]};
}

// Planning and writing both come through here, so the member indexes chosen in the plan mean the
// same people in the file.
std::vector<StatedMember> Structure(const GeneratorOptions& options, const ProblemPlan& plan,
                                    int family) {
  return BuildFamilyStructure(options, family, plan.needSibship.count(family) > 0);
}

void AddProblem(ProblemPlan& plan, ProblemKind kind, std::vector<PersonRef> persons,
                std::string description) {
  // Copied before persons is moved away. The list must hold at least one person, and a swap is
  // filed under the family of its first.
  std::string familyId = persons.front().familyId;
  plan.problems.push_back({kind, familyId, std::move(persons), std::move(description)});
}

// Chooses the families and persons of the planted problems, one family per
// problem (two for the swap), in ProblemKind order while families remain.
ProblemPlan MakePlan(const GeneratorOptions& options) {
  ProblemPlan plan;
  // Besides honouring the option, this keeps the shuffle below from computing size() - 1 on an
  // empty list, which would wrap around.
  if (!options.plantProblems || options.familyCount <= 0) return plan;
  GeneratorRandom random(StreamSeed(options.seed, PlanStream, 0));

  std::vector<int> order(static_cast<size_t>(options.familyCount));
  for (size_t i = 0; i < order.size(); i++) order[i] = static_cast<int>(i);
  // A Fisher-Yates shuffle: each position swaps with one from 0 up to itself. Taking families from
  // the front of the result then gives random, distinct ones.
  for (size_t i = order.size() - 1; i > 0; i--)
    std::swap(order[i], order[static_cast<size_t>(random.Below(static_cast<int>(i) + 1))]);
  size_t next = 0;
  // Each problem is planted only if enough unused families are left. One family gets just the
  // false parent, three get the swap and the false parent, and six are enough for all five
  // problems.
  auto families = [&](size_t n) { return next + n <= order.size(); };

  if (families(2)) {
    const int a = order[next++];
    const int b = order[next++];
    const int childA = Pick(CoupleChildren(Structure(options, plan, a)), random);
    const int childB = Pick(CoupleChildren(Structure(options, plan, b)), random);
    // Only the printed rows cross over. Both families are still simulated as stated, so each
    // child's true genotypes appear under the other's name.
    plan.replacedRows[{a, childA}] = {b, childB};
    plan.replacedRows[{b, childB}] = {a, childA};
    AddProblem(plan, ProblemKind::SampleSwap, {Ref(a, childA), Ref(b, childB)},
               "the genotypes of " + Label(a, childA) + " and " + Label(b, childB) +
                   " are swapped");
  }
  if (families(1)) {
    const int f = order[next++];
    const int child = Pick(CoupleChildren(Structure(options, plan, f)), random);
    // Indexing the map creates a default truth, in which only this field is changed. Member 0 is
    // the stated father because the child was picked from the founding couple's children.
    plan.truths[f].falseFatherChild = child;
    AddProblem(plan, ProblemKind::FalseParent, {Ref(f, child), Ref(f, 0)},
               Label(f, 0) + " is the stated but not the biological father of " + Label(f, child));
  }
  if (families(1)) {
    const int f = order[next++];
    plan.truths[f].sibFounders = true;
    AddProblem(plan, ProblemKind::SibFounders, {Ref(f, 0), Ref(f, 1)},
               "the founders " + Label(f, 0) + " and " + Label(f, 1) + " are in truth full sibs");
  }
  if (families(1)) {
    const int f = order[next++];
    // This has to come before Structure, which reads the set to guarantee the two children
    // PickTwoSibs needs.
    plan.needSibship.insert(f);
    const auto [child, sib] = PickTwoSibs(CoupleChildren(Structure(options, plan, f)), random);
    plan.truths[f].unrelatedChild = child;
    AddProblem(plan, ProblemKind::UnrelatedSibs, {Ref(f, child), Ref(f, sib)},
               Label(f, child) + " is unrelated to its stated sib " + Label(f, sib) +
                   " and to its stated parents");
  }
  if (families(1)) {
    const int f = order[next++];
    plan.needSibship.insert(f);
    const auto [copy, original] = PickTwoSibs(CoupleChildren(Structure(options, plan, f)), random);
    // The source lies in the same family, so the row is found in that family's own alleles and
    // nothing is simulated ahead.
    plan.replacedRows[{f, copy}] = {f, original};
    AddProblem(plan, ProblemKind::DuplicateSample, {Ref(f, copy), Ref(f, original)},
               Label(f, copy) + " carries a second typing of its sib " + Label(f, original) +
                   " (an MZ-like duplicate)");
  }
  return plan;
}

Genotypes Simulate(const GeneratorOptions& options, const ProblemPlan& plan, int family,
                   const std::vector<StatedMember>& members,
                   const std::vector<MarkerFrequencies>& markers) {
  auto truth = plan.truths.find(family);
  return SimulateGenotypes(options, family, members, markers,
                           truth == plan.truths.end() ? FamilyTruth() : truth->second);
}

// A number with one decimal, 0.0 to 99.9, for the extra columns.
void AppendNumber(std::string& line, GeneratorRandom& random) {
  // One draw supplies all the digits: 437 is written as 43.7 and 5 as 0.5.
  const int tenths = random.Below(1000);
  line += std::to_string(tenths / 10);
  line += '.';
  line += static_cast<char>('0' + tenths % 10);
}

void AppendGenotype(std::string& line, uint8_t a, uint8_t b) {
  // Rows hold the father's allele first, and sorting removes that order from the file: 3 and 1
  // become 1/3. One character per allele is enough, as markers have at most 8.
  if (a > b) std::swap(a, b);
  line += static_cast<char>('0' + a);
  line += '/';
  line += static_cast<char>('0' + b);
}

// Writes the lines of one family. rows(member) gives the genotype row
// written for a member.
template <typename RowOf>
void WriteFamily(const GeneratorOptions& options, int family,
                 const std::vector<StatedMember>& members, size_t markerCount, RowOf rowOf,
                 std::ostream& out) {
  // Output has its own stream, so changing the extra columns or the missing rate leaves the
  // genotypes as they were.
  GeneratorRandom random(StreamSeed(options.seed, OutputStream, static_cast<uint64_t>(family)));
  const std::string familyId = FamilyId(family);
  std::string line;
  for (size_t i = 0; i < members.size(); i++) {
    const StatedMember& member = members[i];
    line.clear();
    line += familyId + ' ' + PersonId(static_cast<int>(i)) + ' ';
    // Founders get 0 for both parents. Testing the father is enough because structures set both
    // parents or neither.
    line += member.father < 0 ? "0 0 " : PersonId(member.father) + ' ' + PersonId(member.mother) + ' ';
    line += static_cast<char>('0' + member.sex);
    for (int c = 0; c < options.leadingColumns; c++) {
      line += ' ';
      if (c == 0)
        line += random.Chance(0.2) ? '2' : '1';  // affection status
      else
        AppendNumber(line, random);
    }
    const uint8_t* row = rowOf(static_cast<int>(i));
    for (size_t m = 0; m < markerCount; m++) {
      line += ' ';
      // A rate of zero takes no draw at all. Missing genotypes are drawn per printed line, so a
      // duplicated sample can have gaps in different places from its original.
      if (options.missingRate > 0.0 && random.Chance(options.missingRate))
        line += "0/0";
      else
        AppendGenotype(line, row[2 * m], row[2 * m + 1]);
    }
    for (int c = 0; c < options.trailingColumns; c++) {
      line += ' ';
      AppendNumber(line, random);
    }
    line += '\n';
    out.write(line.data(), static_cast<std::streamsize>(line.size()));
  }
}

}  // namespace

GeneratedPedigree WritePedigree(const GeneratorOptions& options, std::ostream& out) {
  const std::vector<MarkerFrequencies> markers = DrawMarkerFrequencies(options);
  const size_t rowLength = 2 * markers.size();
  ProblemPlan plan = MakePlan(options);

  // Rows borrowed from another family (the swap) are simulated ahead.
  std::map<int, Genotypes> borrowed;
  // Each family of a swap needs a row from the other, and one of them is written before the other
  // is simulated in the main loop. The same seed, structure and truth make the early copy
  // identical to the later one. Duplicates within a family are skipped here.
  for (const auto& [target, source] : plan.replacedRows)
    if (source.family != target.first && borrowed.count(source.family) == 0)
      borrowed[source.family] = Simulate(options, plan, source.family,
                                         Structure(options, plan, source.family), markers);

  GeneratedPedigree result;
  result.familyCount = std::max(0, options.familyCount);
  result.markerCount = static_cast<int>(markers.size());
  for (int family = 0; family < options.familyCount; family++) {
    const std::vector<StatedMember> members = Structure(options, plan, family);
    const Genotypes alleles = Simulate(options, plan, family, members, markers);
    auto rowOf = [&](int member) -> const uint8_t* {
      auto replaced = plan.replacedRows.find({family, member});
      // Rows lie one after another: with 5 markers a row has 10 entries, so member 2 starts at
      // entry 20.
      if (replaced == plan.replacedRows.end()) return alleles.data() + member * rowLength;
      const RowSource& source = replaced->second;
      // This must stay a reference, since the returned pointer points into the chosen table. The
      // lookup in borrowed finds an existing entry because the loop above covered each source from
      // another family.
      const Genotypes& from = source.family == family ? alleles : borrowed[source.family];
      return from.data() + source.member * rowLength;
    };
    WriteFamily(options, family, members, markers.size(), rowOf, out);
    result.personCount += static_cast<int>(members.size());
  }
  // Only the problem list is moved out, and only after the last family has been written with the
  // plan.
  result.problems = std::move(plan.problems);
  return result;
}

// Collects the whole file in memory, whereas WritePedigree streams it and leaves the text field
// alone.
GeneratedPedigree GeneratePedigree(const GeneratorOptions& options) {
  std::ostringstream out;
  GeneratedPedigree result = WritePedigree(options, out);
  result.text = out.str();
  return result;
}

const char* ProblemKindName(ProblemKind kind) {
  switch (kind) {
    case ProblemKind::SampleSwap: return "sample swap";
    case ProblemKind::FalseParent: return "false parent";
    case ProblemKind::SibFounders: return "sib founders";
    case ProblemKind::UnrelatedSibs: return "unrelated sibs";
    case ProblemKind::DuplicateSample: return "duplicate sample";
  }
  // Reached only for a value outside the listed kinds. With no default case, compilers can warn
  // when a new kind lacks a name.
  return "unknown";
}
