// The persons list: pair weights, the blame shared out between the two
// persons of each pair, Mendel errors, and the reason texts.
#include "analysis/PersonSuspects.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "analysis/PairEvidence.h"
#include "analysis/PairList.h"
#include "analysis/ParallelWork.h"
#include "analysis/PersonTallies.h"

namespace pelmark {

// Ranks the persons of a store by passing over its records several times, since each stage needs
// the one before it complete. Class means come first, then the kinship flags of candidate pairs,
// worked out in parallel, then the family pairs, and last the cross-family pairs once the blame is
// set. The tallies are filled on the calling thread in record order, so the thread count does not
// affect them.
std::vector<PersonSuspect> RankPersons(const PairStore& store, const SuspectOptions& options) {
  MendelCounts mendel;
  if (store.pedigree != nullptr && store.genotypes != nullptr) {
    mendel = CountMendelErrors(*store.genotypes, TriosOf(*store.pedigree), options.threads);
  }
  return RankPersons(store, options, mendel);
}

std::vector<PersonSuspect> RankPersons(const PairStore& store, const SuspectOptions& options,
                                       const MendelCounts& mendel) {
  if (store.pedigree == nullptr) return {};
  const Pedigree& pedigree = *store.pedigree;
  // The class centres from the exact sums of the IBS means, as a run that
  // never holds every pair has them.
  PairSums sums;
  // Only n and mean are filled; the other sums stay zero, so these sums cannot serve a PairScorer.
  for (const PairRecord& r : store.records) {
    // The limit itself is excluded: with minGenotypes 50, a pair needs at least 51 markers.
    if (static_cast<int64_t>(r.markers) <= options.minGenotypes) continue;
    ClassSums& c = sums.classes[ClassIndex(r.relationship)];
    c.n++;
    c.mean.Add(IbsMean(r));
  }
  const SuspectBasis basis = MakeSuspectBasis(pedigree, sums, options);
  PairWeigher weigher(basis);

  // The kinship flags of the pairs that can weigh something, on every thread.
  std::vector<int64_t> candidates;
  for (int64_t i = 0; i < store.Count(); i++) {
    const PairRecord& r = store.records[i];
    if (weigher.Counts(r) && weigher.IsCandidate(r)) candidates.push_back(i);
  }
  // Elements are char because vector<bool> packs bits, and threads writing neighbouring flags
  // would then race.
  std::vector<char> flagged(candidates.size(), 0);
  const EvidenceSource evidence(store);
  const int64_t count = static_cast<int64_t>(candidates.size());
  const int64_t part = 256;
  // Rounds up to whole parts: 600 candidates make 3 tasks, the last covering 512 to 599.
  RunTasks(ThreadCount(options.threads), (count + part - 1) / part, [&](int64_t task) {
    const int64_t end = std::min(count, (task + 1) * part);
    for (int64_t i = task * part; i < end; i++)
      flagged[i] = evidence.Of(store.records[candidates[i]]).flagged ? 1 : 0;
  });

  SuspectTallies tallies(pedigree.personCount);
  // Candidates are in rising record order, so one cursor finds each flag without a search; every
  // pass must start it at 0 and visit each candidate.
  auto weighed = [&](int64_t i, size_t* next) {
    WeighedPair pair{store.records[i], store.records[i].analysisIndex, false};
    if (*next < candidates.size() && candidates[*next] == i) pair.flagged = flagged[(*next)++];
    return pair;
  };
  size_t next = 0;
  for (int64_t i = 0; i < store.Count(); i++) {
    const PairRecord& r = store.records[i];
    if (!weigher.Counts(r)) continue;
    // Called before the family test so that the cursor also moves past cross-family candidates;
    // otherwise it would stick there and later flags would be lost.
    const WeighedPair pair = weighed(i, &next);
    if (weigher.WithinFamily(r)) weigher.AddFamilyPair(pair, &tallies);
  }
  weigher.SetBlame(tallies);
  next = 0;
  for (int64_t i = 0; i < store.Count(); i++) {
    const PairRecord& r = store.records[i];
    if (!weigher.Counts(r)) continue;
    const WeighedPair pair = weighed(i, &next);
    if (!weigher.WithinFamily(r)) weigher.AddCrossPair(pair, &tallies);
  }
  return RankTallies(basis, tallies, mendel);
}

std::vector<const PairRecord*> RecordsOfPerson(const PairStore& store, int person) {
  std::vector<const PairRecord*> records;
  // The order comes from walking the records backwards, not from a sort here. The pointers lead
  // into store.records and last only as long as its elements stay in place.
  for (auto r = store.records.rbegin(); r != store.records.rend(); ++r) {
    if (static_cast<int>(r->person1) == person || static_cast<int>(r->person2) == person)
      records.push_back(&*r);
  }
  return records;
}

std::vector<PairSummary> PairsOfPerson(const PairStore& store, int person) {
  std::vector<PairSummary> pairs;
  for (const PairRecord* record : RecordsOfPerson(store, person))
    pairs.push_back(store.Summary(*record));
  return pairs;
}

}  // namespace pelmark
