#include "analysis/PairAnalysis.h"

#include <unistd.h>

#include <climits>
#include <cmath>
#include <vector>

#include "analysis/Progress.h"
#include "lib/FatalError.h"
#include "lib/MathVector.h"
#include "lib/TirveshString.h"
#include "pedigree/Family.h"
#include "pedigree/Kinship.h"
#include "pedigree/PedigreeGlobals.h"

namespace {

// Conservative memory cost of one stored pair: its slot in the pointer
// array, its record, and what a general-purpose allocator adds per block
// (the store allocates records in chunks, so this overstates the need).
const int64_t kBytesPerPair = sizeof(PairSummary*) + sizeof(PairSummary) + 16;

// Physical memory PairLimit assumes instead of the machine's; 0: none.
int64_t assumedPhysicalMemory = 0;

int64_t MachinePhysicalMemory() {
  long pages = sysconf(_SC_PHYS_PAGES);
  long pageSize = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) return 0;
  return int64_t{pages} * pageSize;
}

// The progress calls, skipped when no sink is installed.
void ProgressMaximum(int maximum) {
  if (ProgressSink* sink = CurrentProgressSink()) sink->SetMaximum(maximum);
}
void ProgressPosition(int position) {
  if (ProgressSink* sink = CurrentProgressSink()) sink->SetPosition(position);
}
void ProgressShow() {
  if (ProgressSink* sink = CurrentProgressSink()) sink->Show();
}
void ProgressHide() {
  if (ProgressSink* sink = CurrentProgressSink()) sink->Hide();
}

// The relationship the pedigree states for p1 and p2 (p1 first in person
// order). kinship holds the family last set up, which contains both persons
// whenever their family identifiers are equal.
int ClassifyPair(const Person& p1, const Person& p2, const Kinship& kinship) {
  // Identifiers compare case included here, unlike in the pedigree.
  if (p1.familyId.Compare(p2.familyId) != 0) return Unrelated;
  if (p1.fatherId.Compare(p2.personId) == 0) return ParentOffspring;
  if (p1.motherId.Compare(p2.personId) == 0) return ParentOffspring;
  if (p2.fatherId.Compare(p1.personId) == 0) return ParentOffspring;
  if (p2.motherId.Compare(p1.personId) == 0) return ParentOffspring;
  // Sibs share the linked parent objects; only p1 needs both parents, so a
  // founder (null parents) as p1 is never a sib or half-sib.
  if (p1.hasBothParents) {
    bool sameFather = p2.father == p1.father;
    bool sameMother = p2.mother == p1.mother;
    if (sameFather && sameMother) return SibPair;
    if (sameFather != sameMother) return HalfSibPair;
  }
  if (kinship.Coefficient(p1, p2) > 0) return OtherRelative;
  return Unrelated;
}

// Compares p1 and p2 at the markers whose registry indexes markerIndexes
// lists and stores their summary when at least one marker is typed in both.
// work is the reused vector of IBS counts.
void AnalysePair(Person& p1, Person& p2, const std::vector<int>& markerIndexes,
                 const Kinship& kinship, Vector& work) {
  work.Clear();
  for (int index : markerIndexes) {
    const AllelePair& a = p1.genotypes[index];
    const AllelePair& b = p2.genotypes[index];
    if (!a.IsTyped() || !b.IsTyped()) continue;
    work.Push(IbsCount(a, b));
  }
  if (work.Dim() == 0) return;

  PairSummary pair;
  pair.person1 = &p1;
  pair.person2 = &p2;
  pair.markers = work.Dim();
  double variance = 0;
  work.AverageAndVariance(pair.ibsMean, variance);
  pair.ibsStdDev = std::sqrt(variance);
  pair.relationship = ClassifyPair(p1, p2, kinship);
  pairStore.AddPair(pair);
}

}  // namespace

void BuildLoadLayout(Pedigree& pedigree, int skipFirst, int markers) {
  // Negative counts describe no columns; columnCount counts exactly the
  // columns described, so the layout stays consistent with itself.
  int skipped = skipFirst > 0 ? skipFirst : 0;
  int loaded = markers > 0 ? markers : 0;
  PedigreeDescription& columns = pedigree.columns;
  for (int i = 0; i < skipped; i++) {
    columns.columnTypes.Push(ColumnSkip);
    columns.columnIndexes.Push(0);
  }
  TirveshString name;
  for (int i = 0; i < loaded; i++) {
    name.Assign(i);
    columns.columnTypes.Push(ColumnMarker);
    columns.columnIndexes.Push(PedigreeGlobals::FindOrAddMarker(name));
  }
  columns.columnCount = skipped + loaded;
  columns.columnTypes.Push(ColumnEnd);
}

int IbsCount(const AllelePair& a, const AllelePair& b) {
  // The rule: a.allele1 == b.allele1 gives 1 + (a.allele2 == b.allele2);
  // otherwise a.allele1 == b.allele2 gives 1 + (a.allele2 == b.allele1);
  // otherwise 1 when a.allele2 matches either allele of b, else 0. That is
  // exactly the better of the two ways of lining the alleles up, computed
  // here without branches (the pair loop runs it for every marker).
  int straight = (a.allele1 == b.allele1) + (a.allele2 == b.allele2);
  int crossed = (a.allele1 == b.allele2) + (a.allele2 == b.allele1);
  return straight > crossed ? straight : crossed;
}

int64_t PairBound(const Pedigree& pedigree, bool allPairs) {
  if (allPairs) return PairsAmong(pedigree.personCount);
  int64_t bound = 0;
  for (int f = 0; f < pedigree.familyCount; f++) {
    bound += PairsAmong(pedigree.families[f]->memberCount);
  }
  return bound;
}

int64_t PairLimitForMemory(int64_t physicalMemory) {
  const int64_t countLimit = INT_MAX;  // pairCount is a 32-bit int
  if (physicalMemory <= 0) return countLimit;
  int64_t memoryLimit = physicalMemory / 2 / kBytesPerPair;
  return memoryLimit < countLimit ? memoryLimit : countLimit;
}

int64_t PairLimit() {
  if (assumedPhysicalMemory > 0) return PairLimitForMemory(assumedPhysicalMemory);
  return PairLimitForMemory(MachinePhysicalMemory());
}

void SetAssumedPhysicalMemory(int64_t bytes) { assumedPhysicalMemory = bytes; }

void CheckPairBound(int persons, int64_t pairs, int64_t limit, bool allPairs) {
  if (pairs <= limit) return;
  if (allPairs) {
    FatalError(
        "The pedigree is too large to compare all pairs.\n"
        "%d individuals give %lld pairs, but at most %lld pairs can be held.\n"
        "Choose within-family pairs instead.",
        persons, static_cast<long long>(pairs), static_cast<long long>(limit));
  }
  FatalError(
      "The pedigree is too large to compare the pairs within its families.\n"
      "%d individuals give %lld pairs, but at most %lld pairs can be held.",
      persons, static_cast<long long>(pairs), static_cast<long long>(limit));
}

void AnalysePedigreeFile(const char* path, int skipFirst, int markers, bool allPairs) {
  // The old pairs point into the old pedigree: drop them together with it,
  // so nothing (a repaint behind an error box, say) can reach freed persons.
  pairStore.ClearPairs();
  delete pairStore.currentPedigree;
  pairStore.currentPedigree = nullptr;

  ProgressMaximum(1);
  ProgressPosition(0);
  ProgressShow();

  Pedigree* pedigree = new Pedigree;
  pairStore.currentPedigree = pedigree;
  BuildLoadLayout(*pedigree, skipFirst, markers);
  pedigree->LoadFile(path);

  // Reserve what the chosen mode can produce, computed in 64 bits, and
  // refuse a load whose pairs could not be counted or held.
  const int n = pedigree->personCount;
  const int64_t bound = PairBound(*pedigree, allPairs);
  CheckPairBound(n, bound, PairLimit(), allPairs);
  pairStore.ReservePairs(static_cast<int>(bound));

  // The registry index of every loaded marker, in load order.
  std::vector<int> markerIndexes;
  const PedigreeDescription& columns = pedigree->columns;
  for (int c = 0; c < columns.columnCount; c++) {
    if (columns.columnTypes[c] == ColumnMarker) markerIndexes.push_back(columns.columnIndexes[c]);
  }

  Vector work;
  Kinship kinship;
  ProgressMaximum(n);
  ProgressPosition(0);
  for (int f = 0; f < pedigree->familyCount; f++) {
    Family& family = *pedigree->families[f];
    kinship.Setup(family);
    const int end = allPairs ? n : family.last + 1;
    for (int j = family.first; j <= family.last; j++) {
      ProgressPosition(j);
      for (int k = j + 1; k < end; k++) {
        AnalysePair(*pedigree->persons[j], *pedigree->persons[k], markerIndexes, kinship, work);
      }
    }
  }
  ProgressHide();
}
