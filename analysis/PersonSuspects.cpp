// The persons list: pair weights, the blame shared out between the two
// persons of each pair, Mendel errors, and the reason texts.
#include "analysis/PersonSuspects.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "analysis/PairEvidence.h"
#include "analysis/PairList.h"
#include "analysis/ParallelWork.h"
#include "pedigree/Family.h"
#include "pedigree/Person.h"

namespace {

// Outlier scores (Classic scale) up to this weigh nothing.
const double ScoreBar = 2;
// A pair whose kinship contradicts the pedigree weighs this much more.
const double FlagFactor = 2;
// Added to each person's mean weight before the blame is shared, so two
// persons without other outlying pairs share a pair evenly.
const double BlameFloor = 0.1;
// Points for a child whose every tested marker is a Mendel error.
const double MendelPoints = 10;
// A pair sharing both alleles at this share of its markers is one sample
// typed twice (a little room for genotyping errors).
const double IdenticalShare = 0.95;

// A scored pair that weighs something, or is identical.
struct Candidate {
  const PairRecord* record;
  double score = 0;  // Classic scale
  bool lower = false;  // shares less than its class centre
  bool family = false;  // both persons in one family
  bool identical = false;
  double weight = 0;
};

struct PersonTally {
  int pairs = 0;
  int familyPairs = 0;
  int relativePairs = 0;  // family pairs of a related class
  double familyWeight = 0;
  double familyScore = 0;
  double crossScore = 0;
  const Candidate* worst = nullptr;  // its candidate of largest weight
  const PairRecord* topRecord = nullptr;  // its pair of highest score
  double topScore = -1;
  std::vector<const Candidate*> outlying;
};

bool Outweighs(const Candidate& a, const Candidate& b) {
  return a.weight != b.weight ? a.weight > b.weight : a.score > b.score;
}

std::string Label(const Pedigree& pedigree, int person) {
  return PersonLabel(*pedigree.persons[person]).Text();
}

int PartnerOf(const PairRecord& record, int person) {
  return static_cast<int>(record.person1) == person ? static_cast<int>(record.person2)
                                                     : static_cast<int>(record.person1);
}

// The outlying pair of person with partner, sharing less than stated, or
// null.
const Candidate* LowerPairWith(const PersonTally& tally, int person, int partner) {
  for (const Candidate* c : tally.outlying) {
    if (c->lower && PartnerOf(*c->record, person) == partner) return c;
  }
  return nullptr;
}

std::string ReasonOf(const Pedigree& pedigree, int person, const PersonTally& tally,
                     int mendelErrors, int mendelTested) {
  const Person& self = *pedigree.persons[person];
  const Candidate* identical = nullptr;
  for (const Candidate* c : tally.outlying) {
    if (c->identical && (identical == nullptr || c->record->markers > identical->record->markers))
      identical = c;
  }
  if (identical != nullptr) {
    return "identical to " + Label(pedigree, PartnerOf(*identical->record, person)) +
           (identical->family ? "" : " in another family") + ": duplicate";
  }
  if (self.father != nullptr && self.mother != nullptr) {
    const bool father = LowerPairWith(tally, person, self.father->pedigreeIndex) != nullptr;
    const bool mother = LowerPairWith(tally, person, self.mother->pedigreeIndex) != nullptr;
    if (father && !mother) return "pairs with stated father only: likely false paternity";
    if (mother && !father) return "pairs with stated mother only: likely false maternity";
  }
  int lowerRelatives = 0;
  for (const Candidate* c : tally.outlying) {
    if (c->lower && c->family && c->record->relationship != Unrelated) lowerRelatives++;
  }
  const int relatives = tally.relativePairs;
  if (lowerRelatives >= 2 && 3 * lowerRelatives >= 2 * relatives) {
    return (lowerRelatives == relatives ? "all " + std::to_string(relatives)
                                        : std::to_string(lowerRelatives) + " of " +
                                              std::to_string(relatives)) +
           " family pairs outlying: likely sample swap";
  }
  if (!tally.outlying.empty()) {
    const Candidate& worst = *tally.worst;
    const std::string partner = Label(pedigree, PartnerOf(*worst.record, person));
    if (!worst.lower) {
      return worst.family ? "more related to " + partner + " than stated: cryptic relatives"
                          : "related to " + partner + " in another family: cryptic relatives";
    }
    if (tally.outlying.size() == 1) return "outlying with " + partner;
    return std::to_string(tally.outlying.size()) + " of " + std::to_string(tally.pairs) +
           " pairs outlying, worst with " + partner;
  }
  if (mendelErrors > 0) {
    return std::to_string(mendelErrors) + " Mendel errors in " + std::to_string(mendelTested) +
           " markers";
  }
  if (tally.pairs == 0 && mendelTested == 0) return "not compared";
  return "no outlying pair";
}

}  // namespace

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
  const int persons = pedigree.personCount;
  std::vector<int> familyOf(persons, -1);
  for (int f = 0; f < pedigree.familyCount; f++) {
    for (int p = pedigree.families[f]->first; p <= pedigree.families[f]->last; p++)
      familyOf[p] = f;
  }
  auto included = [&](const PairRecord& r) {
    return static_cast<int64_t>(r.markers) > options.minGenotypes;
  };

  // The centre of each class: its mean IBS mean over the scored pairs.
  double centre[RelationshipClassCount] = {};
  int64_t inClass[RelationshipClassCount] = {};
  for (const PairRecord& r : store.records) {
    if (!included(r)) continue;
    centre[r.relationship] += IbsMean(r);
    inClass[r.relationship]++;
  }
  for (int k = 0; k < RelationshipClassCount; k++) {
    if (inClass[k] > 0) centre[k] /= static_cast<double>(inClass[k]);
  }

  // Every scored pair is counted; those above the bar, or identical,
  // become candidates.
  std::vector<PersonTally> tally(persons);
  std::vector<Candidate> candidates;
  for (const PairRecord& r : store.records) {
    if (!included(r)) continue;
    const int p1 = static_cast<int>(r.person1), p2 = static_cast<int>(r.person2);
    const bool family = familyOf[p1] == familyOf[p2];
    const double score = options.useMahalanobis ? std::sqrt(std::max(0.0, r.score)) : r.score;
    for (int p : {p1, p2}) {
      PersonTally& t = tally[p];
      t.pairs++;
      if (family) t.familyPairs++;
      if (family && r.relationship != Unrelated) t.relativePairs++;
      if (score > t.topScore) t.topScore = score, t.topRecord = &r;
    }
    Candidate c{&r, score, IbsMean(r) < centre[r.relationship], family,
                r.ibs2 >= IdenticalShare * r.markers};
    const bool meaningful = !(c.lower && (!family || r.relationship == Unrelated));
    if (c.identical || (meaningful && score > ScoreBar)) candidates.push_back(c);
  }

  // Weights, with the kinship flag of each candidate.
  const EvidenceSource evidence(store);
  const int64_t count = static_cast<int64_t>(candidates.size());
  const int64_t part = 256;
  RunTasks(ThreadCount(options.threads), (count + part - 1) / part, [&](int64_t task) {
    const int64_t end = std::min(count, (task + 1) * part);
    for (int64_t i = task * part; i < end; i++) {
      Candidate& c = candidates[i];
      const bool flagged = evidence.Of(*c.record).flagged;
      c.weight = std::max(0.0, c.score - ScoreBar) * (flagged ? FlagFactor : 1);
      if (c.identical) c.weight = std::max(c.weight, 1.0);
    }
  });

  for (const Candidate& c : candidates) {
    if (!c.family) continue;
    tally[c.record->person1].familyWeight += c.weight;
    tally[c.record->person2].familyWeight += c.weight;
  }
  auto meanWeight = [&](int p) {
    const PersonTally& t = tally[p];
    return t.familyPairs == 0 ? 0.0 : t.familyWeight / t.familyPairs;
  };
  for (const Candidate& c : candidates) {
    const int p1 = static_cast<int>(c.record->person1), p2 = static_cast<int>(c.record->person2);
    const double r1 = meanWeight(p1) + BlameFloor, r2 = meanWeight(p2) + BlameFloor;
    const double share[2] = {r1 / (r1 + r2), r2 / (r1 + r2)};
    const int pair[2] = {p1, p2};
    for (int i = 0; i < 2; i++) {
      PersonTally& t = tally[pair[i]];
      if (c.family) {
        t.familyScore += share[i] * c.weight;
      } else {
        t.crossScore = std::max(t.crossScore, share[i] * c.weight);
      }
      if (c.weight >= 1) t.outlying.push_back(&c);
      if (t.worst == nullptr || Outweighs(c, *t.worst)) t.worst = &c;
    }
  }

  std::vector<const MendelChild*> childOf(persons, nullptr);
  for (const MendelChild& child : mendel.children) childOf[child.trio.child] = &child;

  std::vector<PersonSuspect> ranked(persons);
  for (int p = 0; p < persons; p++) {
    const PersonTally& t = tally[p];
    PersonSuspect& s = ranked[p];
    s.person = p;
    s.pairs = t.pairs;
    s.outlyingPairs = static_cast<int>(t.outlying.size());
    if (childOf[p] != nullptr) {
      s.mendelErrors = childOf[p]->errors;
      s.mendelTested = childOf[p]->tested;
    }
    s.score = t.familyScore + t.crossScore;
    if (s.mendelTested > 0) s.score += MendelPoints * s.mendelErrors / s.mendelTested;
    const PairRecord* worst = t.worst != nullptr ? t.worst->record : t.topRecord;
    if (worst != nullptr) s.worstPartner = PartnerOf(*worst, p);
    s.reason = ReasonOf(pedigree, p, t, s.mendelErrors, s.mendelTested);
  }
  std::stable_sort(ranked.begin(), ranked.end(), [](const PersonSuspect& a, const PersonSuspect& b) {
    return a.score > b.score;
  });
  return ranked;
}

std::vector<const PairRecord*> RecordsOfPerson(const PairStore& store, int person) {
  std::vector<const PairRecord*> records;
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
