// The persons list on generated pedigrees with every kind of planted
// problem at once: each planted person ranks above every person of the
// families without a problem, with the reason that names its problem; and
// the same list from tallies of the pairs taken in any order and parts.
#include "analysis/PersonSuspects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/PairList.h"
#include "analysis/PairEvidence.h"
#include "analysis/PairScoring.h"
#include "analysis/PairSums.h"
#include "analysis/PersonTallies.h"
#include "tests/analysis/AnalysisTestSupport.h"
#include "tools/generator/PedigreeGenerator.h"

using namespace pelmark;

namespace {

std::string LabelOf(const PersonRef& person) { return person.familyId + "->" + person.personId; }

// A person the list must put above the unaffected ones, and the reason it
// must give.
struct Culprit {
  std::string label;
  std::string reason;
};

std::vector<Culprit> CulpritsOf(const std::vector<PlantedProblem>& problems) {
  std::vector<Culprit> culprits;
  for (const PlantedProblem& problem : problems) {
    const std::string first = LabelOf(problem.persons[0]), second = LabelOf(problem.persons[1]);
    switch (problem.kind) {
      case ProblemKind::SampleSwap:
        culprits.push_back({first, "family pairs outlying: likely sample swap"});
        culprits.push_back({second, "family pairs outlying: likely sample swap"});
        break;
      case ProblemKind::FalseParent:
        culprits.push_back({first, "pairs with stated father only: likely false paternity"});
        break;
      case ProblemKind::SibFounders:
        culprits.push_back({first, "more related to " + second + " than stated: cryptic relatives"});
        culprits.push_back({second, "more related to " + first + " than stated: cryptic relatives"});
        break;
      case ProblemKind::UnrelatedSibs:
        culprits.push_back({first, "family pairs outlying: likely sample swap"});
        break;
      case ProblemKind::DuplicateSample:
        culprits.push_back({first, "identical to " + second + ": duplicate"});
        culprits.push_back({second, "identical to " + first + ": duplicate"});
        break;
    }
  }
  return culprits;
}

std::vector<std::string> Fields(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> fields;
  for (std::string field; in >> field;) fields.push_back(field);
  return fields;
}

// The text with the genotypes of `from` written for `to` as well: one
// sample typed twice under two names in different families.
std::string WithCopiedRow(const std::string& text, const PersonRef& from, const PersonRef& to) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  auto find = [&](const PersonRef& person) {
    for (size_t i = 0; i < lines.size(); i++) {
      const std::vector<std::string> fields = Fields(lines[i]);
      if (fields[0] == person.familyId && fields[1] == person.personId) return i;
    }
    ADD_FAILURE() << "no line for " << LabelOf(person);
    return size_t{0};
  };
  const std::vector<std::string> source = Fields(lines[find(from)]);
  const size_t target = find(to);
  std::vector<std::string> fields = Fields(lines[target]);
  std::copy(source.begin() + 5, source.end(), fields.begin() + 5);
  std::string line;
  for (const std::string& field : fields) line += (line.empty() ? "" : " ") + field;
  lines[target] = line;
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

// The ranking made from tallies of store's pairs taken in a shuffled order
// and in three parts, each weighed apart and merged, as the shards of a
// cluster run and the threads of a streamed run take them.
std::vector<PersonSuspect> RankFromShuffledParts(const PairStore& store,
                                                 const SuspectOptions& options, uint64_t seed) {
  PairSums sums;
  std::vector<WeighedPair> pairs;
  const EvidenceSource evidence(store);
  for (const PairRecord& r : store.records) {
    if (static_cast<int64_t>(r.markers) <= options.minGenotypes) continue;
    sums.classes[ClassIndex(r.relationship)].n++;
    sums.classes[ClassIndex(r.relationship)].mean.Add(IbsMean(r));
    pairs.push_back({r, r.analysisIndex, evidence.Of(r).flagged});
  }
  std::mt19937_64 random(seed);
  std::shuffle(pairs.begin(), pairs.end(), random);
  const SuspectBasis basis = MakeSuspectBasis(*store.pedigree, sums, options);
  PairWeigher weigher(basis);
  const int persons = store.pedigree->personCount;
  const size_t parts = 3;
  auto partOf = [&](size_t k) {
    return std::make_pair(pairs.begin() + k * pairs.size() / parts,
                          pairs.begin() + (k + 1) * pairs.size() / parts);
  };
  SuspectTallies all(persons);
  for (size_t k = 0; k < parts; k++) {
    SuspectTallies part(persons);
    for (auto [p, end] = partOf(k); p != end; ++p) {
      if (weigher.WithinFamily(p->record)) weigher.AddFamilyPair(*p, &part);
    }
    weigher.Merge(part, &all);
  }
  weigher.SetBlame(all);
  for (size_t k = parts; k-- > 0;) {
    SuspectTallies part(persons);
    for (auto [p, end] = partOf(k); p != end; ++p) {
      if (!weigher.WithinFamily(p->record)) weigher.AddCrossPair(*p, &part);
    }
    weigher.Merge(part, &all);
  }
  return RankTallies(basis, all, CountMendelErrors(*store.genotypes, TriosOf(*store.pedigree)));
}

struct SuspectCase {
  const char* name;
  uint64_t seed;
  int families, size, markers;
  double multiallelic;
  ScoreMethod method;
  bool allPairs;
  bool crossDuplicate;  // also one sample typed under two names in two families
};

class PersonSuspectsTest : public PairStoreTest {
 protected:
  void Check(const SuspectCase& c) {
    GeneratorOptions options;
    options.seed = c.seed;
    options.familyCount = c.families;
    options.familySize = c.size;
    options.threeGenerationShare = 0.3;
    options.markerCount = c.markers;
    options.multiallelicShare = c.multiallelic;
    options.plantProblems = true;
    const GeneratedPedigree generated = GeneratePedigree(options);
    ASSERT_EQ(generated.problems.size(), 5u);
    std::vector<Culprit> culprits = CulpritsOf(generated.problems);
    std::set<std::string> touched;
    for (const PlantedProblem& problem : generated.problems) {
      for (const PersonRef& person : problem.persons) touched.insert(person.familyId);
    }
    std::string text = generated.text;
    if (c.crossDuplicate) {
      // Two families without a problem: a founder of the first is typed
      // again as the last member of the second.
      std::vector<std::string> free;
      for (int f = 1; f <= c.families && free.size() < 2; f++) {
        if (touched.count(std::to_string(f)) == 0) free.push_back(std::to_string(f));
      }
      ASSERT_EQ(free.size(), 2u);
      std::string last;
      std::istringstream in(text);
      for (std::string line; std::getline(in, line);) {
        if (Fields(line)[0] == free[1]) last = Fields(line)[1];
      }
      const PersonRef from{free[0], "1"}, to{free[1], last};
      text = WithCopiedRow(text, from, to);
      culprits.push_back({LabelOf(from), "identical to " + LabelOf(to) + " in another family: duplicate"});
      culprits.push_back({LabelOf(to), "identical to " + LabelOf(from) + " in another family: duplicate"});
      touched.insert(free.begin(), free.end());
    }

    TempPedigreeFile file(text);
    Analyse(file.Path(), 0, c.markers, c.allPairs, store);
    SuspectOptions suspects;
    suspects.scoreMethod = c.method;
    ScorePairs(store, c.method, suspects.minGenotypes);
    const std::vector<PersonSuspect> ranked = RankPersons(store, suspects);
    ASSERT_EQ(static_cast<int>(ranked.size()), store.pedigree->personCount);
    // The same list, bit for bit, whatever order and parts the pairs came in.
    const std::vector<PersonSuspect> fromParts = RankFromShuffledParts(store, suspects, c.seed);
    ASSERT_EQ(fromParts.size(), ranked.size());
    for (size_t i = 0; i < ranked.size(); i++) {
      SCOPED_TRACE(i);
      EXPECT_EQ(fromParts[i].person, ranked[i].person);
      EXPECT_EQ(fromParts[i].score, ranked[i].score);
      EXPECT_EQ(fromParts[i].reason, ranked[i].reason);
      EXPECT_EQ(fromParts[i].pairs, ranked[i].pairs);
      EXPECT_EQ(fromParts[i].outlyingPairs, ranked[i].outlyingPairs);
      EXPECT_EQ(fromParts[i].worstPartner, ranked[i].worstPartner);
      EXPECT_EQ(fromParts[i].mendelErrors, ranked[i].mendelErrors);
    }

    auto label = [&](const PersonSuspect& s) {
      return std::string(PersonLabel(*store.pedigree->persons[s.person]).Text());
    };
    size_t firstUnaffected = ranked.size();
    for (size_t i = 0; i < ranked.size(); i++) {
      if (touched.count(store.pedigree->persons[ranked[i].person]->familyId.Text()) == 0) {
        firstUnaffected = i;
        break;
      }
    }
    ASSERT_LT(firstUnaffected, ranked.size());
    for (const Culprit& culprit : culprits) {
      SCOPED_TRACE(culprit.label);
      auto found = std::find_if(ranked.begin(), ranked.end(),
                                [&](const PersonSuspect& s) { return label(s) == culprit.label; });
      ASSERT_NE(found, ranked.end());
      EXPECT_LT(static_cast<size_t>(found - ranked.begin()), firstUnaffected)
          << "score " << found->score << " against " << ranked[firstUnaffected].score << " of "
          << label(ranked[firstUnaffected]);
      EXPECT_NE(found->reason.find(culprit.reason), std::string::npos) << found->reason;
      EXPECT_GE(found->outlyingPairs, 1);
      // A sample that belongs to no one in its family takes the blame for
      // its pairs: its parents and sibs come after it.
      if (culprit.reason.find("sample swap") != std::string::npos) {
        const std::string family = culprit.label.substr(0, culprit.label.find("->"));
        for (auto other = ranked.begin(); other != found; ++other) {
          EXPECT_NE(store.pedigree->persons[other->person]->familyId.Text(), family)
              << label(*other) << " before the culprit";
        }
      }
    }
    for (size_t i = 1; i < ranked.size(); i++) EXPECT_GE(ranked[i - 1].score, ranked[i].score);
  }
};

TEST_F(PersonSuspectsTest, ClassicWithinFamilies) {
  Check({"classic", 3, 20, 6, 250, 0.3, ScoreMethod::Classic, false, false});
}

TEST_F(PersonSuspectsTest, MahalanobisOnThreeGenerationFamilies) {
  Check({"mahalanobis", 5, 16, 10, 400, 0.0, ScoreMethod::Mahalanobis, false, false});
}

TEST_F(PersonSuspectsTest, AllPairsFindTheDuplicateAcrossFamilies) {
  Check({"all pairs", 7, 20, 6, 300, 0.3, ScoreMethod::Classic, true, true});
}

// A child's Mendel errors go into its score and its columns; a founder has
// none tested. The pairs of one person come most outlying first.
TEST_F(PersonSuspectsTest, MendelErrorsAndPairsOfOnePerson) {
  GeneratorOptions options;
  options.seed = 9;
  options.familyCount = 8;
  options.markerCount = 200;
  options.plantProblems = true;
  const GeneratedPedigree generated = GeneratePedigree(options);
  TempPedigreeFile file(generated.text);
  Analyse(file.Path(), 0, options.markerCount, false, store);
  ScorePairs(store, ScoreMethod::Classic, 50);
  const std::vector<PersonSuspect> ranked = RankPersons(store, SuspectOptions());
  const MendelCounts mendel = CountMendelErrors(*store.genotypes, TriosOf(*store.pedigree));
  for (const PersonSuspect& s : ranked) {
    const Person& person = *store.pedigree->persons[s.person];
    if (person.father == nullptr) {
      EXPECT_EQ(s.mendelTested, 0);
      continue;
    }
    auto child = std::find_if(mendel.children.begin(), mendel.children.end(),
                              [&](const MendelChild& c) { return c.trio.child == s.person; });
    ASSERT_NE(child, mendel.children.end());
    EXPECT_EQ(s.mendelErrors, child->errors);
    EXPECT_EQ(s.mendelTested, child->tested);
    EXPECT_GT(s.mendelTested, 150);
    // Ten points for a child all of whose tested markers are errors.
    EXPECT_GE(s.score, 10.0 * s.mendelErrors / s.mendelTested - 1e-9);
  }
  const PersonSuspect& top = ranked.front();
  const std::vector<PairSummary> pairs = PairsOfPerson(store, top.person);
  ASSERT_EQ(static_cast<int>(pairs.size()), top.pairs);
  for (size_t i = 1; i < pairs.size(); i++) {
    EXPECT_GE(pairs[i - 1].outlierScore, pairs[i].outlierScore);
  }
  for (const PairSummary& pair : pairs) {
    EXPECT_TRUE(pair.person1->pedigreeIndex == top.person ||
                pair.person2->pedigreeIndex == top.person);
  }
  EXPECT_EQ(pairs.front().person1->pedigreeIndex == top.person ? pairs.front().person2
                                                               : pairs.front().person1,
            store.pedigree->persons[top.worstPartner]);
}

}  // namespace
