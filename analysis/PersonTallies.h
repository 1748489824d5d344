// PersonTallies: what the persons list (PersonSuspects.h) needs of the
// scored pairs, gathered a pair at a time in any order and merged across
// threads, row blocks and the shards of a cluster run, so that a run that
// never holds every pair ranks the persons exactly as RankPersons ranks a
// store.
//
// The blame of every pair is shared by the mean family weights of its two
// persons, so the pairs within families come first: they are few (each
// person's relatives), and those that weigh something are kept whole. The
// pairs across families, which can be billions, are each folded at once
// into their persons' tallies: counts, the largest share of blame, the most
// outlying pair, the most alike pair. Doubles are only ever added up over
// the kept family pairs, in the scored order, and every choice among equal
// pairs falls on the first in the scored order, so nothing depends on the
// order the pairs came in.
#ifndef PELMARK_ANALYSIS_PERSONTALLIES_H_
#define PELMARK_ANALYSIS_PERSONTALLIES_H_

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/MendelErrors.h"
#include "analysis/PairStore.h"
#include "analysis/PairSums.h"
#include "analysis/PersonSuspects.h"
#include "pedigree/Pedigree.h"

namespace pelmark {

// What the list needs to know of a person besides its pairs.
struct PersonFacts {
  std::string familyId, personId;
  int family = 0;   // index of its family
  int father = -1;  // pedigree indexes; -1 when not in the file
  int mother = -1;
};
std::vector<PersonFacts> PersonFactsOf(const Pedigree& pedigree);
// "FAMILY->PERSON", as PersonLabel writes it.
std::string LabelOf(const PersonFacts& person);

// What a run's pairs are weighed against: fixed before the first pair.
struct SuspectBasis {
  ScoreMethod scoreMethod = ScoreMethod::Classic;
  int minGenotypes = 50;
  // The centre of each class: its mean IBS mean over the included pairs,
  // from the exact class sums.
  double centre[RelationshipClassCount] = {};
  std::vector<PersonFacts> persons;  // by pedigree index
};
SuspectBasis MakeSuspectBasis(const Pedigree& pedigree, const PairSums& sums,
                              const SuspectOptions& options);

// One scored pair as the list takes it.
struct WeighedPair {
  PairRecord record;     // persons, counts, class and score; analysisIndex unused
  int64_t position = 0;  // settles ties of the scored order (in memory: the analysis index)
  bool flagged = false;  // its kinship contradicts the pedigree (asked of candidates only)
};

// What one person's pairs add up to, merged by counts, maxima and the
// first in the scored order.
struct PersonTally {
  int64_t pairs = 0, familyPairs = 0, relativePairs = 0;
  bool hasTop = false;
  WeighedPair top;  // its pair of highest score
  // Its pairs across families.
  double crossShare = 0;  // the largest share of a pair's weight
  int64_t crossOutlying = 0;
  bool hasCrossWorst = false;
  WeighedPair crossWorst;  // the weighing pair of largest weight
  bool hasCrossIdentical = false;
  WeighedPair crossIdentical;  // the identical pair of most markers
};

struct SuspectTallies {
  std::vector<PersonTally> persons;           // by pedigree index
  std::vector<WeighedPair> familyCandidates;  // family pairs that weigh, in no order
  explicit SuspectTallies(int personCount = 0) : persons(personCount) {}
};

// Adds pairs to tallies. The family pairs of a run must all be in (and
// SetBlame called) before the first pair across families.
class PairWeigher {
 public:
  explicit PairWeigher(const SuspectBasis& basis);

  // True for a pair the list counts: more markers than the minimum.
  bool Counts(const PairRecord& record) const {
    return static_cast<int64_t>(record.markers) > basis.minGenotypes;
  }
  bool WithinFamily(const PairRecord& record) const {
    return familyOf[record.person1] == familyOf[record.person2];
  }
  // True when the pair can weigh something: only then is its flag read.
  bool IsCandidate(const PairRecord& record) const;

  // Adds a counted pair; within a family or across as WithinFamily says.
  void AddFamilyPair(const WeighedPair& pair, SuspectTallies* tallies) const;
  void AddCrossPair(const WeighedPair& pair, SuspectTallies* tallies) const;
  // Sets each person's share of blame from every family pair of the run.
  void SetBlame(const SuspectTallies& family);
  // Adds the tallies of other pairs (another thread's, another shard's).
  void Merge(const SuspectTallies& other, SuspectTallies* into) const;

 private:
  const SuspectBasis& basis;
  std::vector<int> familyOf;  // by person, close at hand for the pass over every pair
  std::vector<double> blame;  // by person: mean family weight plus the floor
};

// Every person, most suspect first (ties in pedigree order), from the
// tallies of every pair and the Mendel counts of the trios of the pedigree.
std::vector<PersonSuspect> RankTallies(const SuspectBasis& basis, const SuspectTallies& tallies,
                                       const MendelCounts& mendel);

}  // namespace pelmark

#endif  // PELMARK_ANALYSIS_PERSONTALLIES_H_
