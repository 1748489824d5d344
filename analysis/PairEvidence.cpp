// Relationship evidence of a pair from its genotypes and its pedigree.
#include "analysis/PairEvidence.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

#include "analysis/ParallelWork.h"
#include "pedigree/Family.h"
#include "pedigree/Kinship.h"

namespace pelmark {

namespace {

const double NotANumber = std::numeric_limits<double>::quiet_NaN();

// Position of (row, column), row >= column, in a lower triangle kept row
// by row.
size_t TriangleIndex(int row, int column) {
  // Swapping lets a caller name two members in either order: (1, 3) and (3, 1) both give 3 * 4 / 2
  // + 1 = 7.
  if (row < column) std::swap(row, column);
  return size_t(row) * (size_t(row) + 1) / 2 + size_t(column);
}

bool IsCloseDegree(Degree degree) {
  return degree == Degree::Duplicate || degree == Degree::ParentOffspring ||
         degree == Degree::FullSib || degree == Degree::Second;
}

double Share(uint32_t part, uint32_t markers) {
  // NaN keeps "no markers" apart from a true share of 0, which would read as no IBS 0 at all.
  return markers == 0 ? NotANumber : static_cast<double>(part) / markers;
}

// The IBS counts a stored pair keeps (IBS 0 is what the other two leave).
IbsCounts IbsCountsOf(const PairRecord& record) {
  IbsCounts ibs;
  // Relies on ibs1 + ibs2 not exceeding markers: 100 markers with 40 and 55 leave 5.
  ibs.ibs0 = record.markers - record.ibs1 - record.ibs2;
  ibs.ibs1 = record.ibs1;
  ibs.ibs2 = record.ibs2;
  return ibs;
}

// The kinship of a pair from the genotypes, or no kinship without them.
KinshipCounts KinshipCountsOf(const IbsCounter& counter, const PairStore& store,
                              const PairRecord& record) {
  // Zero counts turn into NaN shares and a NaN kinship further on, so the inferred degree becomes
  // Unknown and the pair is never flagged.
  if (store.genotypes == nullptr) return KinshipCounts();
  return counter.Kinship(*store.genotypes, static_cast<int>(record.person1),
                         static_cast<int>(record.person2), IbsCountsOf(record));
}

}  // namespace

// Each bound is the geometric mean of two neighbouring expected kinships, such as 1/2 and 1/4 for
// the first, about 0.354. The others are about 0.177, 0.088 and 0.044. They must stay in falling
// order, because InferDegree tests them from the top.
const double DegreeBounds[4] = {std::pow(2.0, -1.5), std::pow(2.0, -2.5), std::pow(2.0, -3.5),
                                std::pow(2.0, -4.5)};

const char* DegreeName(Degree degree) {
  switch (degree) {
    case Degree::Duplicate:
      return "duplicate";
    case Degree::ParentOffspring:
      return "parent-offspring";
    case Degree::FullSib:
      return "full-sib";
    case Degree::Second:
      return "second";
    case Degree::Third:
      return "third";
    case Degree::Unrelated:
      return "unrelated";
    // Unknown leaves the switch for the shared return, as would a value outside the enumeration.
    case Degree::Unknown:
      break;
  }
  return "NA";
}

Degree InferDegree(double kinship, double ibs0Share) {
  // Must come first: every comparison with NaN is false, so a NaN kinship would fall through to
  // Unrelated.
  if (std::isnan(kinship)) return Degree::Unknown;
  if (kinship > DegreeBounds[0]) return Degree::Duplicate;
  if (kinship > DegreeBounds[1]) {
    // A kinship of 0.25 with an IBS0 share of 0.002 gives ParentOffspring, with 0.01 FullSib. A
    // share of exactly 0.005 also gives FullSib.
    return ibs0Share < ParentOffspringIbs0Share ? Degree::ParentOffspring : Degree::FullSib;
  }
  if (kinship > DegreeBounds[2]) return Degree::Second;
  if (kinship > DegreeBounds[3]) return Degree::Third;
  return Degree::Unrelated;
}

Degree StatedDegree(double expectedKinship, bool parentAndChild) {
  // A share of 1.0 sends every first degree to FullSib, which the next line turns into
  // ParentOffspring for a parent and child. Other degrees ignore parentage: an inbred parent and
  // child at 0.375 come out as Duplicate.
  Degree degree = InferDegree(expectedKinship, 1.0);
  if (degree == Degree::FullSib && parentAndChild) return Degree::ParentOffspring;
  return degree;
}

bool ContradictsPedigree(Degree inferred, Degree stated) {
  // Without this test, Unknown against a close degree would count as a difference and be flagged.
  if (inferred == Degree::Unknown || stated == Degree::Unknown) return false;
  return inferred != stated && (IsCloseDegree(inferred) || IsCloseDegree(stated));
}

double KingRobustKinship(const KinshipCounts& counts) {
  // Widened to 64 bits before adding, so that large counts cannot wrap.
  const uint64_t smallerHets = uint64_t{counts.hethet} + std::min(counts.het1, counts.het2);
  if (smallerHets == 0) return NotANumber;
  // With HETHET 40, het1 10, het2 12 and IBS0 2, away is 8 + 22 = 30 and smallerHets is 50, so the
  // kinship is 0.5 - 30 / 200 = 0.35. The result never exceeds 0.5 but can fall below 0.
  const double away = 4.0 * counts.ibs0 + static_cast<double>(counts.het1) + counts.het2;
  return 0.5 - away / (4.0 * static_cast<double>(smallerHets));
}

EvidenceSource::EvidenceSource(const PairStore& store) : store(store) {
  // facts stays empty without a pedigree, and the other methods test for that before they index
  // it.
  if (store.pedigree == nullptr) return;
  const Pedigree& pedigree = *store.pedigree;
  facts.assign(pedigree.personCount, PersonFacts());
  for (int p = 0; p < pedigree.personCount; p++) {
    const Person& person = *pedigree.persons[p];
    facts[p].familyOrder = person.familyOrder;
    facts[p].father = person.father != nullptr ? person.father->pedigreeIndex : -1;
    facts[p].mother = person.mother != nullptr ? person.mother->pedigreeIndex : -1;
  }
  triangles.resize(pedigree.familyCount);
  Kinship kinship;
  for (int f = 0; f < pedigree.familyCount; f++) {
    Family& family = *pedigree.families[f];
    // A family's persons fill one unbroken run of pedigree indexes, last included.
    for (int p = family.first; p <= family.last; p++) facts[p].family = f;
    // One Kinship object serves all families in turn, so the coefficients are copied out before
    // the next Setup.
    kinship.Setup(family);
    std::vector<double>& triangle = triangles[f];
    // The last cell's index plus one: four members need 9 + 1 = 10 cells.
    triangle.resize(TriangleIndex(family.memberCount - 1, family.memberCount - 1) + 1);
    for (int r = 0; r < family.memberCount; r++) {
      for (int c = 0; c <= r; c++) triangle[TriangleIndex(r, c)] = kinship.matrix[r][c];
    }
  }
}

double EvidenceSource::ExpectedKinship(int p1, int p2) const {
  // With no pedigree the result is also 0, which StatedDegree reads as Unrelated.
  if (facts.empty() || facts[p1].family != facts[p2].family) return 0;
  return triangles[facts[p1].family][TriangleIndex(facts[p1].familyOrder,
                                                   facts[p2].familyOrder)];
}

void EvidenceSource::Prefetch(const PairRecord& record) const {
  const int p1 = static_cast<int>(record.person1);
  const int p2 = static_cast<int>(record.person2);
  if (!facts.empty()) {
    __builtin_prefetch(&facts[p1]);
    __builtin_prefetch(&facts[p2]);
  }
  if (store.genotypes == nullptr) return;
  // The first lines of each plane; the processor follows a plane's
  // later lines by itself once it reads them in order.
  const GenotypeMatrix& matrix = *store.genotypes;
  const int words = matrix.Words();
  const int lineWords = 8;
  // Eight 64-bit words make a 64-byte line; 20 words round up to 3 lines, and 100 words are capped
  // at 4.
  const int lines = std::min(4, (words + lineWords - 1) / lineWords);
  for (const int person : {p1, p2}) {
    const uint64_t* planes = matrix.Planes(person);
    for (int l = 0; l < lines; l++) {
      __builtin_prefetch(planes + l * lineWords);
      // The second plane starts `words` words after the first.
      __builtin_prefetch(planes + words + l * lineWords);
    }
  }
}

PairEvidence EvidenceSource::Of(const PairRecord& record) const {
  PairEvidence evidence;
  evidence.ibs = IbsCountsOf(record);
  evidence.kin = KinshipCountsOf(counter, store, record);
  // Both shares divide by the biallelic markers in kin, not by the record's own marker count.
  evidence.hethetShare = Share(evidence.kin.hethet, evidence.kin.markers);
  evidence.ibs0Share = Share(evidence.kin.ibs0, evidence.kin.markers);
  evidence.kinship = KingRobustKinship(evidence.kin);
  evidence.inferred = InferDegree(evidence.kinship, evidence.ibs0Share);

  const int p1 = static_cast<int>(record.person1);
  const int p2 = static_cast<int>(record.person2);
  evidence.expectedKinship = ExpectedKinship(p1, p2);
  bool parentAndChild = false;
  if (!facts.empty()) {
    const PersonFacts& a = facts[p1];
    const PersonFacts& b = facts[p2];
    // A missing parent is -1, which matches no person index.
    parentAndChild = a.father == p2 || a.mother == p2 || b.father == p1 || b.mother == p1;
  }
  evidence.stated = StatedDegree(evidence.expectedKinship, parentAndChild);
  evidence.flagged = ContradictsPedigree(evidence.inferred, evidence.stated);
  return evidence;
}

std::vector<KinshipPoint> KinshipPoints(const PairStore& store, int threads,
                                        ProgressSink* progress) {
  std::vector<KinshipPoint> points(store.records.size());
  const int64_t count = static_cast<int64_t>(store.records.size());
  const int64_t part = 1 << 14;
  // Rounded up: 40000 records make 3 blocks of up to 16384, and no records make none.
  const int64_t parts = (count + part - 1) / part;
  const ReportedProgress reported(progress);
  reported.SetMaximum(static_cast<int>(parts));
  // Asked before and after as well: the calling thread may run none of
  // the blocks.
  reported.CheckStop();
  std::atomic<int64_t> partsDone{0};
  // The records are in scored order, where the analysis indexes jump
  // about: each point is asked for a few records ahead, or each write
  // would wait on memory.
  const int64_t ahead = 8;
  KinshipPoint* const written = points.data();
  // Blocks write without a lock, which relies on each record having its own analysisIndex, below
  // the number of records.
  RunTasks(ThreadCount(threads), parts, [&](int64_t t) {
    const IbsCounter counter;
    const int64_t end = std::min(count, (t + 1) * part);
    for (int64_t i = t * part; i < end; i++) {
      // Looks ahead only within this block; the 1 asks for the memory in order to write.
      if (i + ahead < end) __builtin_prefetch(written + store.records[i + ahead].analysisIndex, 1);
      const PairRecord& record = store.records[i];
      const KinshipCounts counts = KinshipCountsOf(counter, store, record);
      KinshipPoint& point = points[record.analysisIndex];
      point.kinship = static_cast<float>(KingRobustKinship(counts));
      point.ibs0Share = static_cast<float>(Share(counts.ibs0, counts.markers));
    }
    // Relaxed order is enough, as the count only drives the progress bar and guards no data.
    partsDone.fetch_add(1, std::memory_order_relaxed);
  }, [&] {
    reported.SetPosition(static_cast<int>(partsDone.load(std::memory_order_relaxed)));
    reported.CheckStop();
  });
  // A stop asked for during the last blocks still cancels here instead of returning points.
  reported.CheckStop();
  return points;
}

}  // namespace pelmark
