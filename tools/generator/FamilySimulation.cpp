// Stated family structures and Mendelian simulation of their genotypes.
#include "tools/generator/FamilySimulation.h"

#include <algorithm>

#include "tools/generator/GeneratorRandom.h"

namespace {

// Builds made-up families and gives each member alleles that follow Mendelian inheritance. Marker
// frequency tables and a member list are drawn first, then the simulation turns both into one row
// of alleles per member. Each drawing step seeds its own random stream from the run's seed, so
// calling it again with the same arguments gives the same result. The member lists put parents
// before children, which lets the simulation finish in one pass.
const int maxNuclearChildren = 6;
const int largestNuclearFamily = 2 + maxNuclearChildren;
const int smallestThreeGenerationFamily = 6;  // grandparents, two children, a spouse, a grandchild

// Both parents must already be in the list, since only their indexes are stored. Each child takes
// one draw for its sex, 1 or 2.
void AddChildren(std::vector<StatedMember>& members, int father, int mother, int count,
                 GeneratorRandom& random) {
  for (int i = 0; i < count; i++) members.push_back({father, mother, random.Between(1, 2)});
}

std::vector<StatedMember> NuclearFamily(int target, bool needSibship, GeneratorRandom& random) {
  // The family size varies by one around the target: a target of 5 gives 2 to 4 children, and a
  // target of 3 gives 1 or 2.
  int children = std::clamp(target - 2 + random.Between(-1, 1), 1, maxNuclearChildren);
  // Raising the count after the draw leaves the random sequence unchanged, so needSibship can add
  // a second child but does not alter the first.
  if (needSibship) children = std::max(children, 2);
  std::vector<StatedMember> members = {{-1, -1, 1}, {-1, -1, 2}};
  AddChildren(members, 0, 1, children, random);
  return members;
}

// Grandparents, their children, and for as many children as the target
// allows a spouse who marries in and their children. The first child always
// marries, so there are always three generations.
std::vector<StatedMember> ThreeGenerationFamily(int target, GeneratorRandom& random) {
  // The upper bound leaves room for the grandparents, one spouse and one grandchild. A target of 6
  // therefore forces 2 children, 7 allows 2 or 3, and 8 or more allows 2 to 4.
  const int children = std::clamp(random.Between(2, 4), 2, std::max(2, target - 4));
  std::vector<StatedMember> members = {{-1, -1, 1}, {-1, -1, 2}};
  AddChildren(members, 0, 1, children, random);
  int budget = std::max(2, target - 2 - children);
  // A marriage costs at least two members, a spouse and one grandchild, hence the budget test. The
  // bound is fixed at the couple's own children, so the spouses and grandchildren appended
  // meanwhile do not marry. Large targets may not be reached, as each child has at most three
  // children.
  for (int child = 2; child < 2 + children && budget >= 2; child++) {
    const int grandchildren = std::min(budget - 1, random.Between(1, 3));
    // Taken before the push, the size is the index the spouse is about to get.
    const int spouse = static_cast<int>(members.size());
    members.push_back({-1, -1, 3 - members[child].sex});
    // The child may be of either sex, so the pair is ordered to keep the member with sex 1 in the
    // father's place.
    const bool childIsFather = members[child].sex == 1;
    AddChildren(members, childIsFather ? child : spouse, childIsFather ? spouse : child,
                grandchildren, random);
    budget -= 1 + grandchildren;
  }
  return members;
}

using Genotypes = std::vector<uint8_t>;

uint8_t DrawAllele(const MarkerFrequencies& marker, GeneratorRandom& random) {
  const double u = random.Unit();
  const std::vector<double>& cumulative = marker.cumulative;
  // The last allele is the fallback and is not compared. With cumulative values 0.3 and 1.0, u =
  // 0.25 gives allele 1 and u = 0.7 gives allele 2.
  for (size_t a = 0; a + 1 < cumulative.size(); a++)
    if (u < cumulative[a]) return static_cast<uint8_t>(a + 1);
  return static_cast<uint8_t>(cumulative.size());
}

// A person of the population: every allele drawn from the frequencies.
Genotypes DrawFounder(const std::vector<MarkerFrequencies>& markers, GeneratorRandom& random) {
  Genotypes row(markers.size() * 2);
  for (size_t m = 0; m < markers.size(); m++) {
    row[2 * m] = DrawAllele(markers[m], random);
    row[2 * m + 1] = DrawAllele(markers[m], random);
  }
  return row;
}

// A child of father and mother: one allele of each, chosen by a coin.
void Transmit(const uint8_t* father, const uint8_t* mother, uint8_t* child, size_t markerCount,
              GeneratorRandom& random) {
  // The father's allele goes first and the mother's second. Markers are passed on independently of
  // each other, with two coins each whatever the parents carry.
  for (size_t m = 0; m < markerCount; m++) {
    child[2 * m] = father[2 * m + (random.Coin() ? 1 : 0)];
    child[2 * m + 1] = mother[2 * m + (random.Coin() ? 1 : 0)];
  }
}

}  // namespace

std::vector<MarkerFrequencies> DrawMarkerFrequencies(const GeneratorOptions& options) {
  // The fixed index 0 gives one table for the whole run, shared by all families.
  GeneratorRandom random(StreamSeed(options.seed, MarkerStream, 0));
  std::vector<MarkerFrequencies> markers(static_cast<size_t>(std::max(0, options.markerCount)));
  for (MarkerFrequencies& marker : markers) {
    const int alleles = random.Chance(options.multiallelicShare) ? random.Between(3, 8) : 2;
    std::vector<double> weights(static_cast<size_t>(alleles));
    double total = 0.0;
    for (double& weight : weights) {
      // No allele rarer than about a tenth of the commonest.
      weight = 0.2 + random.Unit();
      total += weight;
    }
    // Weights become running shares of their total: 0.5 and 1.0 give 0.333 and 1.0.
    double running = 0.0;
    for (double weight : weights) {
      running += weight / total;
      marker.cumulative.push_back(running);
    }
    // Rounding can leave the running sum slightly off 1, so the last entry is set exactly.
    marker.cumulative.back() = 1.0;
  }
  return markers;
}

std::vector<StatedMember> BuildFamilyStructure(const GeneratorOptions& options, int familyIndex,
                                               bool needSibship) {
  GeneratorRandom random(StreamSeed(options.seed, StructureStream, static_cast<uint64_t>(familyIndex)));
  const int target = std::max(3, options.familySize);
  // Targets above 8 take three generations, 6 to 8 leave it to chance, and smaller ones stay
  // nuclear. needSibship matters only to the nuclear form, because the other has at least two
  // children anyway.
  bool threeGenerations = target > largestNuclearFamily;
  if (!threeGenerations && target >= smallestThreeGenerationFamily)
    threeGenerations = random.Chance(options.threeGenerationShare);
  return threeGenerations ? ThreeGenerationFamily(target, random)
                          : NuclearFamily(target, needSibship, random);
}

// Testing both parents leaves out the founders, whose parents are -1, and the grandchildren, who
// have a spouse as one parent.
std::vector<int> CoupleChildren(const std::vector<StatedMember>& members) {
  std::vector<int> children;
  for (size_t i = 0; i < members.size(); i++)
    if (members[i].father == 0 && members[i].mother == 1) children.push_back(static_cast<int>(i));
  return children;
}

std::vector<uint8_t> SimulateGenotypes(const GeneratorOptions& options, int familyIndex,
                                       const std::vector<StatedMember>& members,
                                       const std::vector<MarkerFrequencies>& markers,
                                       const FamilyTruth& truth) {
  GeneratorRandom random(StreamSeed(options.seed, GenotypeStream, static_cast<uint64_t>(familyIndex)));
  const size_t markerCount = markers.size();
  const size_t rowLength = 2 * markerCount;
  Genotypes alleles(members.size() * rowLength);
  // The pointers stay valid because alleles is sized once and not resized afterwards.
  auto row = [&](size_t member) { return alleles.data() + member * rowLength; };

  // The founders' hidden parents, when the founders are in truth sibs.
  Genotypes hiddenFather, hiddenMother;
  if (truth.sibFounders) {
    hiddenFather = DrawFounder(markers, random);
    hiddenMother = DrawFounder(markers, random);
  }

  for (size_t i = 0; i < members.size(); i++) {
    const StatedMember& member = members[i];
    const int index = static_cast<int>(i);
    // This test must come before the founder test: members 0 and 1 have no stated parents and
    // would otherwise be drawn as unrelated people.
    if (truth.sibFounders && i < 2) {
      Transmit(hiddenFather.data(), hiddenMother.data(), row(i), markerCount, random);
    } else if (member.father < 0 || index == truth.unrelatedChild) {
      // Drawing straight from the population stands in for two hidden parents, so the stated
      // parents' rows are not read.
      Genotypes drawn = DrawFounder(markers, random);
      std::copy(drawn.begin(), drawn.end(), row(i));
    } else if (index == truth.falseFatherChild) {
      // The hidden father exists only for this child, while the mother's alleles still come from
      // her own row.
      Genotypes trueFather = DrawFounder(markers, random);
      Transmit(trueFather.data(), row(static_cast<size_t>(member.mother)), row(i), markerCount,
               random);
    } else {
      // Both parents' rows are already filled here, because parents are listed first. Another
      // member order would pass on zeros.
      Transmit(row(static_cast<size_t>(member.father)), row(static_cast<size_t>(member.mother)),
               row(i), markerCount, random);
    }
  }
  return alleles;
}
