// The persons list from tallies: pair weights, the blame shared out
// between the two persons of each pair, Mendel errors, and the reasons.
#include "analysis/PersonTallies.h"

#include <algorithm>
#include <cmath>

#include "analysis/PairOrder.h"
#include "pedigree/Family.h"
#include "pedigree/Person.h"

namespace pelmark {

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

// The pair's score on the Classic scale.
double ScoreOf(const SuspectBasis& basis, const PairRecord& r) {
  // A Mahalanobis score is brought to the Classic scale by its square root, so a stored 9 becomes
  // 3. The clamp at 0 keeps a negative score from turning into NaN, which would upset the
  // comparisons and sorts.
  return basis.scoreMethod == ScoreMethod::Mahalanobis ? std::sqrt(std::max(0.0, r.score))
                                                       : r.score;
}

// True when the pair shares less than its class centre.
bool Lower(const SuspectBasis& basis, const PairRecord& r) {
  // The comparison is strict: a pair exactly at its class centre counts as not lower, and ReasonOf
  // then words it as sharing more than stated.
  return IbsMean(r) < basis.centre[ClassIndex(r.relationship)];
}

// Of 1000 markers, 960 sharing both alleles are enough and 940 are not. With no markers the test
// holds as 0 >= 0, so pairs should have passed Counts first.
bool Identical(const PairRecord& r) { return r.ibs2 >= IdenticalShare * r.markers; }

// The weight is the excess over the bar, doubled for a flagged pair: a score of 3.5 weighs 1.5, or
// 3 when flagged. It is never negative.
double WeightOf(const SuspectBasis& basis, const WeighedPair& pair) {
  const double weight =
      std::max(0.0, ScoreOf(basis, pair.record) - ScoreBar) * (pair.flagged ? FlagFactor : 1);
  // Duplicates may score below the bar, so they are lifted to 1, the least weight that the tallies
  // count as outlying.
  return Identical(pair.record) ? std::max(weight, 1.0) : weight;
}

// This one order serves both the sort and the last tie-break of every choice between pairs, which
// keeps the results independent of arrival order.
bool Earlier(const WeighedPair& a, const WeighedPair& b) {
  return OrdersBefore(a.record, a.position, b.record, b.position);
}

// True when a is the more outlying of two weighing pairs: larger weight,
// then larger score, then first in the scored order.
bool Outweighs(const SuspectBasis& basis, const WeighedPair& a, const WeighedPair& b) {
  // Exact comparison of doubles is fine here, as both weights come from the same function. Ties
  // are real: identical pairs with low scores all weigh 1, and the score then decides.
  const double wa = WeightOf(basis, a), wb = WeightOf(basis, b);
  if (wa != wb) return wa > wb;
  const double sa = ScoreOf(basis, a.record), sb = ScoreOf(basis, b.record);
  if (sa != sb) return sa > sb;
  return Earlier(a, b);
}

// True when a is the better proof of a duplicate: more markers, then first.
bool MoreAlike(const WeighedPair& a, const WeighedPair& b) {
  if (a.record.markers != b.record.markers) return a.record.markers > b.record.markers;
  return Earlier(a, b);
}

// True when a is the person's top pair rather than b: higher score, then
// first in the scored order.
bool HigherTop(const SuspectBasis& basis, const WeighedPair& a, const WeighedPair& b) {
  // Only the score counts here, not the weight, because top pairs also include pairs that weigh
  // nothing and whose flag was not asked for.
  const double sa = ScoreOf(basis, a.record), sb = ScoreOf(basis, b.record);
  if (sa != sb) return sa > sb;
  return Earlier(a, b);
}

// Adding pairs and merging tallies both go through here, so a top pair merged from parts is the
// one a single pass would find. The negated test below also turns away a NaN score.
void OfferTop(const SuspectBasis& basis, const WeighedPair& pair, PersonTally& t) {
  // A score of -1 or less never makes a top pair, as in a tally started at -1.
  if (!(ScoreOf(basis, pair.record) > -1)) return;
  if (!t.hasTop || HigherTop(basis, pair, t.top)) t.top = pair, t.hasTop = true;
}

// The person must be one of the two in the record; for anyone else this would return person1.
int PartnerOf(const PairRecord& record, int person) {
  return static_cast<int>(record.person1) == person ? static_cast<int>(record.person2)
                                                     : static_cast<int>(record.person1);
}

// Takes a copy, so the caller's list keeps its order. Rounding depends on the order in which
// doubles are added, so sorting first gives the same sums however the pairs were split among
// threads.
std::vector<WeighedPair> InScoredOrder(std::vector<WeighedPair> pairs) {
  std::sort(pairs.begin(), pairs.end(), Earlier);
  return pairs;
}

// Each person's mean weight over its family pairs plus the floor, the
// weights added in the scored order.
std::vector<double> BlameOf(const SuspectBasis& basis, const SuspectTallies& tallies,
                            const std::vector<WeighedPair>& ordered) {
  const size_t persons = tallies.persons.size();
  std::vector<double> familyWeight(persons, 0.0);
  for (const WeighedPair& c : ordered) {
    const double weight = WeightOf(basis, c);
    familyWeight[c.record.person1] += weight;
    familyWeight[c.record.person2] += weight;
  }
  std::vector<double> blame(persons);
  for (size_t p = 0; p < persons; p++) {
    const int64_t pairs = tallies.persons[p].familyPairs;
    // The mean runs over all family pairs, not only the weighing ones: a total weight of 6 over 4
    // pairs gives 1.5 + 0.1 = 1.6. The floor also keeps the sum of two blames above zero where it
    // is later divided by.
    blame[p] = (pairs == 0 ? 0.0 : familyWeight[p] / static_cast<double>(pairs)) + BlameFloor;
  }
  return blame;
}

// What the reason of one person is made from.
struct Findings {
  // The pointers here refer to RankTallies' sorted list or to the tallies themselves, so neither
  // may change while the findings are in use.
  const WeighedPair* identical = nullptr;  // the duplicate's pair
  std::vector<const WeighedPair*> familyOutlying;
  int64_t outlying = 0;                // family and cross
  const WeighedPair* worst = nullptr;  // its weighing pair of largest weight
  int64_t pairs = 0, relativePairs = 0;
};

// The tests run from the most specific explanation to the least, and the first that fits is
// returned: duplicate, false parent, sample swap, worst outlying pair, Mendel errors. Reordering
// them changes the reason a person gets.
std::string ReasonOf(const SuspectBasis& basis, int person, const Findings& f, int mendelErrors,
                     int mendelTested) {
  const PersonFacts& self = basis.persons[person];
  auto family = [&](const WeighedPair& pair) {
    return basis.persons[pair.record.person1].family == basis.persons[pair.record.person2].family;
  };
  auto partnerLabel = [&](const WeighedPair& pair) {
    return LabelOf(basis.persons[PartnerOf(pair.record, person)]);
  };
  if (f.identical != nullptr) {
    return "identical to " + partnerLabel(*f.identical) +
           (family(*f.identical) ? "" : " in another family") + ": duplicate";
  }
  // True when the person's pair with this partner is outlying and shares less than its class
  // centre. Outlying pairs that share more do not speak against a parent.
  auto lowerWith = [&](int partner) {
    for (const WeighedPair* c : f.familyOutlying) {
      if (Lower(basis, c->record) && PartnerOf(c->record, person) == partner) return true;
    }
    return false;
  };
  // Both parents must be in the file, because the pair that fits is what casts doubt on the other.
  // When both pairs are low, neither message applies and the swap test below gets its turn.
  if (self.father >= 0 && self.mother >= 0) {
    const bool father = lowerWith(self.father), mother = lowerWith(self.mother);
    if (father && !mother) return "pairs with stated father only: likely false paternity";
    if (mother && !father) return "pairs with stated mother only: likely false maternity";
  }
  // Unrelated pairs within the family, such as spouses, are left out here just as they are left
  // out of relativePairs, so the two counts can be compared.
  int64_t lowerRelatives = 0;
  for (const WeighedPair* c : f.familyOutlying) {
    if (Lower(basis, c->record) && c->record.relationship != RelationshipClass::Unrelated)
      lowerRelatives++;
  }
  const int64_t relatives = f.relativePairs;
  // At least two pairs and two thirds of the relatives, in whole numbers: 3 of 4 passes as 9 >= 8,
  // 3 of 5 fails as 9 < 10.
  if (lowerRelatives >= 2 && 3 * lowerRelatives >= 2 * relatives) {
    return (lowerRelatives == relatives ? "all " + std::to_string(relatives)
                                        : std::to_string(lowerRelatives) + " of " +
                                              std::to_string(relatives)) +
           " family pairs outlying: likely sample swap";
  }
  if (f.outlying > 0) {
    // An outlying pair was also offered as the worst one, in the family loop or in AddCrossPair,
    // so the pointer is set whenever the count is above zero.
    const WeighedPair& worst = *f.worst;
    const std::string partner = partnerLabel(worst);
    if (!Lower(basis, worst.record)) {
      return family(worst) ? "more related to " + partner + " than stated: cryptic relatives"
                           : "related to " + partner + " in another family: cryptic relatives";
    }
    if (f.outlying == 1) return "outlying with " + partner;
    return std::to_string(f.outlying) + " of " + std::to_string(f.pairs) +
           " pairs outlying, worst with " + partner;
  }
  if (mendelErrors > 0) {
    return std::to_string(mendelErrors) + " Mendel errors in " + std::to_string(mendelTested) +
           " markers";
  }
  if (f.pairs == 0 && mendelTested == 0) return "not compared";
  return "no outlying pair";
}

}  // namespace

std::vector<PersonFacts> PersonFactsOf(const Pedigree& pedigree) {
  std::vector<PersonFacts> facts(pedigree.personCount);
  for (int f = 0; f < pedigree.familyCount; f++) {
    // A family's persons lie side by side in the pedigree, and last is inclusive.
    for (int p = pedigree.families[f]->first; p <= pedigree.families[f]->last; p++)
      facts[p].family = f;
  }
  for (int p = 0; p < pedigree.personCount; p++) {
    const Person& person = *pedigree.persons[p];
    facts[p].familyId = person.familyId.Text();
    facts[p].personId = person.personId.Text();
    facts[p].father = person.father != nullptr ? person.father->pedigreeIndex : -1;
    facts[p].mother = person.mother != nullptr ? person.mother->pedigreeIndex : -1;
  }
  return facts;
}

std::string LabelOf(const PersonFacts& person) {
  return person.familyId + "->" + person.personId;
}

SuspectBasis MakeSuspectBasis(const Pedigree& pedigree, const PairSums& sums,
                              const SuspectOptions& options) {
  SuspectBasis basis;
  basis.scoreMethod = options.scoreMethod;
  basis.minGenotypes = options.minGenotypes;
  for (int k = 0; k < RelationshipClassCount; k++) {
    const ClassSums& c = sums.classes[k];
    // A class without pairs keeps the centre 0 instead of dividing 0 by 0.
    if (c.n > 0) basis.centre[k] = c.mean.Value() / static_cast<double>(c.n);
  }
  basis.persons = PersonFactsOf(pedigree);
  return basis;
}

// The basis is held by reference, not copied, so it must outlive the weigher.
PairWeigher::PairWeigher(const SuspectBasis& basis) : basis(basis) {
  familyOf.reserve(basis.persons.size());
  for (const PersonFacts& person : basis.persons) familyOf.push_back(person.family);
}

// Sharing less than expected says nothing about pairs across families or of the Unrelated class,
// so those count only when they share more. A related family pair counts either way. A score of
// exactly 2 is not enough, while identical pairs skip both tests.
bool PairWeigher::IsCandidate(const PairRecord& r) const {
  if (Identical(r)) return true;
  const bool meaningful =
      !(Lower(basis, r) && (!WithinFamily(r) || r.relationship == RelationshipClass::Unrelated));
  return meaningful && ScoreOf(basis, r) > ScoreBar;
}

// Writes only to the given tallies, so threads can share a weigher as long as each has tallies of
// its own. Pairs that weigh nothing still count, since they lower the mean that BlameOf takes.
void PairWeigher::AddFamilyPair(const WeighedPair& pair, SuspectTallies* tallies) const {
  const PairRecord& r = pair.record;
  for (uint32_t p : {r.person1, r.person2}) {
    PersonTally& t = tallies->persons[p];
    t.pairs++;
    t.familyPairs++;
    if (r.relationship != RelationshipClass::Unrelated) t.relativePairs++;
    OfferTop(basis, pair, t);
  }
  if (IsCandidate(r)) tallies->familyCandidates.push_back(pair);
}

void PairWeigher::SetBlame(const SuspectTallies& family) {
  // The tallies must already be merged over the whole run. RankTallies works out the same blame
  // again from its own tallies, so the shares of family and cross pairs agree only if both see the
  // same family pairs.
  blame = BlameOf(basis, family, InScoredOrder(family.familyCandidates));
}

void PairWeigher::AddCrossPair(const WeighedPair& pair, SuspectTallies* tallies) const {
  const PairRecord& r = pair.record;
  const uint32_t persons[2] = {r.person1, r.person2};
  for (uint32_t p : persons) {
    PersonTally& t = tallies->persons[p];
    t.pairs++;
    OfferTop(basis, pair, t);
  }
  // The pair is already counted and offered as a top pair; only the weighing is skipped. From here
  // on the blame vector is read, which is empty until SetBlame has run.
  if (!IsCandidate(r)) return;
  const double weight = WeightOf(basis, pair);
  const double r1 = blame[r.person1], r2 = blame[r.person2];
  // Blames of 1.6 and 0.1 split a pair about 0.94 to 0.06, so most of the weight falls on the
  // person whose family pairs are outlying too.
  const double share[2] = {r1 / (r1 + r2), r2 / (r1 + r2)};
  for (int i = 0; i < 2; i++) {
    PersonTally& t = tallies->persons[persons[i]];
    // The largest share is kept, not a sum: many cross pairs do not pile up, and a maximum does
    // not depend on the order of the pairs.
    t.crossShare = std::max(t.crossShare, share[i] * weight);
    // A weight of 1 means a score of 3, or 2.5 when flagged. Lighter candidates still count for
    // the share above and the worst pair below.
    if (weight >= 1) {
      t.crossOutlying++;
      if (Identical(r) && (!t.hasCrossIdentical || MoreAlike(pair, t.crossIdentical)))
        t.crossIdentical = pair, t.hasCrossIdentical = true;
    }
    if (!t.hasCrossWorst || Outweighs(basis, pair, t.crossWorst))
      t.crossWorst = pair, t.hasCrossWorst = true;
  }
}

// Counts are added, so the two tallies must cover different pairs; a pair present in both would
// count twice. An empty target takes its size from the other, otherwise both must have the same
// number of persons.
void PairWeigher::Merge(const SuspectTallies& other, SuspectTallies* into) const {
  if (into->persons.empty()) into->persons.resize(other.persons.size());
  into->familyCandidates.insert(into->familyCandidates.end(), other.familyCandidates.begin(),
                                other.familyCandidates.end());
  for (size_t p = 0; p < other.persons.size(); p++) {
    const PersonTally& o = other.persons[p];
    PersonTally& t = into->persons[p];
    t.pairs += o.pairs;
    t.familyPairs += o.familyPairs;
    t.relativePairs += o.relativePairs;
    t.crossOutlying += o.crossOutlying;
    t.crossShare = std::max(t.crossShare, o.crossShare);
    if (o.hasTop) OfferTop(basis, o.top, t);
    if (o.hasCrossIdentical &&
        (!t.hasCrossIdentical || MoreAlike(o.crossIdentical, t.crossIdentical))) {
      t.crossIdentical = o.crossIdentical, t.hasCrossIdentical = true;
    }
    if (o.hasCrossWorst && (!t.hasCrossWorst || Outweighs(basis, o.crossWorst, t.crossWorst)))
      t.crossWorst = o.crossWorst, t.hasCrossWorst = true;
  }
}

std::vector<PersonSuspect> RankTallies(const SuspectBasis& basis, const SuspectTallies& tallies,
                                       const MendelCounts& mendel) {
  const int persons = static_cast<int>(basis.persons.size());
  const std::vector<WeighedPair> ordered = InScoredOrder(tallies.familyCandidates);
  const std::vector<double> blame = BlameOf(basis, tallies, ordered);

  std::vector<double> familyScore(persons, 0.0);
  std::vector<Findings> findings(persons);
  for (const WeighedPair& c : ordered) {
    const double weight = WeightOf(basis, c);
    const int pair[2] = {static_cast<int>(c.record.person1), static_cast<int>(c.record.person2)};
    const double r1 = blame[pair[0]], r2 = blame[pair[1]];
    const double share[2] = {r1 / (r1 + r2), r2 / (r1 + r2)};
    for (int i = 0; i < 2; i++) {
      Findings& f = findings[pair[i]];
      // Family shares are summed, unlike cross shares, and the scored order makes the rounding
      // repeatable.
      familyScore[pair[i]] += share[i] * weight;
      if (weight >= 1) {
        f.familyOutlying.push_back(&c);
        if (Identical(c.record) && (f.identical == nullptr || MoreAlike(c, *f.identical)))
          f.identical = &c;
      }
      if (f.worst == nullptr || Outweighs(basis, c, *f.worst)) f.worst = &c;
    }
  }

  std::vector<const MendelChild*> childOf(persons, nullptr);
  for (const MendelChild& child : mendel.children) childOf[child.trio.child] = &child;

  std::vector<PersonSuspect> ranked(persons);
  for (int p = 0; p < persons; p++) {
    const PersonTally& t = tallies.persons[p];
    Findings& f = findings[p];
    f.pairs = t.pairs;
    f.relativePairs = t.relativePairs;
    f.outlying = static_cast<int64_t>(f.familyOutlying.size()) + t.crossOutlying;
    // The best family pair and the best cross pair meet here under the same rules that chose each
    // of them, so the winner is the best of all the person's pairs.
    if (t.hasCrossIdentical && (f.identical == nullptr || MoreAlike(t.crossIdentical, *f.identical)))
      f.identical = &t.crossIdentical;
    if (t.hasCrossWorst && (f.worst == nullptr || Outweighs(basis, t.crossWorst, *f.worst)))
      f.worst = &t.crossWorst;
    PersonSuspect& s = ranked[p];
    s.person = p;
    s.pairs = static_cast<int>(t.pairs);
    s.outlyingPairs = static_cast<int>(f.outlying);
    if (childOf[p] != nullptr) {
      s.mendelErrors = childOf[p]->errors;
      s.mendelTested = childOf[p]->tested;
    }
    s.score = familyScore[p] + t.crossShare;
    // An error rate scaled to points: 5 errors in 200 tested markers add 0.25. The constant is a
    // double, so nothing is lost to integer division.
    if (s.mendelTested > 0) s.score += MendelPoints * s.mendelErrors / s.mendelTested;
    // Without a weighing pair the highest-scoring one names the partner. With neither,
    // worstPartner keeps its default.
    const WeighedPair* worst = f.worst != nullptr ? f.worst : (t.hasTop ? &t.top : nullptr);
    if (worst != nullptr) s.worstPartner = PartnerOf(worst->record, p);
    s.reason = ReasonOf(basis, p, f, s.mendelErrors, s.mendelTested);
  }
  // The list was filled by pedigree index, and the stable sort keeps that order among equal
  // scores.
  std::stable_sort(ranked.begin(), ranked.end(), [](const PersonSuspect& a, const PersonSuspect& b) {
    return a.score > b.score;
  });
  return ranked;
}

}  // namespace pelmark
