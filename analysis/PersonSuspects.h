// PersonSuspects: which persons most likely cause the outlying pairs of a
// load, each with one score and a short reason, from the scored pairs of a
// PairStore, their evidence (PairEvidence.h) and the Mendel errors of the
// children (MendelErrors.h).
//
// The score of a person adds up three parts:
//  - its pairs within its family: each pair weighs its outlier score
//    (on the Classic scale; the square root of a Mahalanobis score) less
//    2, nothing below, doubled when its kinship contradicts the pedigree
//    (FLAG). A pair of the Unrelated class, or across families, that
//    shares less than its class centre weighs nothing: sharing less than
//    unrelated persons is no sign of a problem. Each pair's weight is
//    shared between its two persons in proportion to their mean weight
//    over their family pairs (plus 0.1 each): the person whose other pairs
//    are outlying too takes the blame, so a swapped child takes its pairs
//    from its parents and sibs;
//  - its pairs across families (with all pairs compared): only the
//    largest such share, since among thousands of unrelated pairs chance
//    alone gives some high ones;
//  - ten times the share of its tested markers with a Mendel error, as a
//    child.
// A pair is outlying when its weight is at least 1 (a score of 3 or more,
// 2.5 or more with a FLAG). Pure functions of the store; the same for any
// thread count.
#ifndef PELMARK_ANALYSIS_PERSONSUSPECTS_H_
#define PELMARK_ANALYSIS_PERSONSUSPECTS_H_

#include <string>
#include <vector>

#include "analysis/MendelErrors.h"
#include "analysis/PairStore.h"
#include "analysis/ScoreMethod.h"

namespace pelmark {

// How the store's pairs were scored.
struct SuspectOptions {
  ScoreMethod scoreMethod = ScoreMethod::Classic;
  int minGenotypes = 50;  // scored pairs have more markers than this
  int threads = 0;        // 0: one per core
};

// One person as the persons list shows it.
struct PersonSuspect {
  int person = 0;  // pedigree index
  double score = 0;
  // What the person's pairs look like, e.g. "all 6 family pairs outlying:
  // likely sample swap", "pairs with stated father only: likely false
  // paternity", "identical to 17->3: duplicate".
  std::string reason;
  int pairs = 0;          // its scored pairs
  int outlyingPairs = 0;  // those outlying
  int mendelErrors = 0;   // as a child
  int mendelTested = 0;
  int worstPartner = -1;  // the other person of its most outlying pair; -1 without pairs
};

// Every person of the store's pedigree, most suspect first (ties in
// pedigree order). The second form takes Mendel counts already made for
// TriosOf(*store.pedigree); the first counts them itself.
std::vector<PersonSuspect> RankPersons(const PairStore& store, const SuspectOptions& options);
std::vector<PersonSuspect> RankPersons(const PairStore& store, const SuspectOptions& options,
                                       const MendelCounts& mendel);

// The stored pairs of one person (pedigree index), most outlying first.
std::vector<PairSummary> PairsOfPerson(const PairStore& store, int person);
// The same pairs as the store's records.
std::vector<const PairRecord*> RecordsOfPerson(const PairStore& store, int person);

}  // namespace pelmark

#endif  // PELMARK_ANALYSIS_PERSONSUSPECTS_H_
