// The streamed pairs and their exact class sums: the sums do not depend on
// the order or the cutting of the pairs, the parts of a pair space hold
// every pair exactly once, and the streamed pairs are the stored ones with
// the same scores.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <mutex>
#include <random>
#include <tuple>
#include <vector>

#include "analysis/PairAnalysis.h"
#include "analysis/PairScoring.h"
#include "analysis/PairStream.h"
#include "analysis/PairSums.h"
#include "tests/analysis/AnalysisTestSupport.h"
#include "tools/generator/PedigreeGenerator.h"

using namespace pelmark;

namespace {

// The sums are compared with ==, not by their rounded values, so one lost low bit fails the test
// even where Value() would round to the same double.
TEST(ExactSum, IsTheRoundedSumWhateverTheOrderAndCutting) {
  ExactSum tenths;
  for (int i = 0; i < 10; i++) tenths.Add(0.1);
  EXPECT_EQ(tenths.Value(), 1.0) << "ten times the double 0.1 rounds to 1 (a running sum gives "
                                    "0.9999999999999999)";

  std::mt19937_64 random(5);
  std::uniform_real_distribution<double> spread(0, 2);
  std::vector<double> values;
  for (int i = 0; i < 5000; i++) {
    const double v = spread(random);
    // Squares of numbers in [0, 2) stay below 4. Every seventh is scaled down by 1e-12, so a plain
    // double sum would drop part of its bits.
    values.push_back(v * v * (i % 7 == 0 ? 1e-12 : 1));
  }
  values.push_back(std::ldexp(1.0, -128));  // the smallest place
  values.push_back(std::ldexp(1.0, 40));    // carries through every word
  ExactSum forward, cutInThree[3];
  for (size_t i = 0; i < values.size(); i++) {
    forward.Add(values[i]);
    // Dealt out in turn, values 0, 3, 6 go to the first sum, 1, 4, 7 to the second and so on. No
    // cut holds a contiguous run of the input.
    cutInThree[i % 3].Add(values[i]);
  }
  std::shuffle(values.begin(), values.end(), random);
  ExactSum shuffled;
  for (double v : values) shuffled.Add(v);
  // Starts from the last cut, so the merge order also differs from the order the values were added
  // in.
  ExactSum merged = cutInThree[2];
  merged.Merge(cutInThree[0]);
  merged.Merge(cutInThree[1]);
  EXPECT_TRUE(forward == shuffled);
  EXPECT_TRUE(forward == merged);
  EXPECT_EQ(forward.Value(), merged.Value());

  // Equality after the round trip means the text carries the whole exact sum and not just its
  // rounded value.
  ExactSum read;
  ASSERT_TRUE(read.Parse(forward.Text()));
  EXPECT_TRUE(read == forward);
  EXPECT_FALSE(read.Parse("12"));
  EXPECT_FALSE(read.Parse(std::string(47, '0') + "g"));
}

TEST(ExactSum, RoundsTiesToEven) {
  // 2^53 + 1 lies halfway between two doubles: even wins, below and above.
  ExactSum tie;
  tie.Add(std::ldexp(1.0, 53));
  tie.Add(1);
  EXPECT_EQ(tie.Value(), std::ldexp(1.0, 53));
  // 2^-100 lies 153 binary places below 2^53, so rounding has to take in every lower bit and not
  // just the first one dropped. The sum is now past halfway, and the next double, 2 further on, is
  // the nearest.
  tie.Add(std::ldexp(1.0, -100));  // a hair above the tie
  EXPECT_EQ(tie.Value(), std::ldexp(1.0, 53) + 2);
}

TEST(BinnedSum, GivesTheSumOfExactSumAddInEveryBinadeAndOutside) {
  // Values in the bins (the largest significand of the top bin among them),
  // and below, above and between them; FlushEvery of the largest
  // significand fill a bin to its brim before it is flushed.
  const double inBins[] = {1.0, 0.1, std::nextafter(8.0, 0.0), std::ldexp(1.0, -61), 1.999999};
  // 2^-62 is one binade below the smallest value in inBins, and 8.0 is the very next double after
  // the largest. These two test both edges of the binned range.
  const double outside[] = {0.0, std::ldexp(1.0, -62), 8.0, 1e10, std::ldexp(1.0, -128)};
  std::mt19937_64 random(11);
  std::vector<double> values;
  for (int i = 0; i < 3 * BinnedSum::FlushEvery; i++) {
    values.push_back(inBins[random() % std::size(inBins)]);
    if (i % 5 == 0) values.push_back(outside[random() % std::size(outside)]);
  }
  for (int i = 0; i < BinnedSum::FlushEvery; i++) values.push_back(std::nextafter(8.0, 0.0));
  ExactSum one, binned;
  BinnedSum bins;
  int sinceFlush = 0;
  for (double v : values) {
    one.Add(v);
    bins.Add(v, &binned);
    // The caller keeps count and flushes after FlushEvery calls of Add. Values outside the bins
    // count too, so the number binned between two flushes cannot exceed the limit.
    if (++sinceFlush == BinnedSum::FlushEvery) {
      bins.Flush(&binned);
      sinceFlush = 0;
    }
  }
  // Hands over what came in since the last full round. Without it binned could lack those values.
  bins.Flush(&binned);
  EXPECT_EQ(binned.Text(), one.Text());
}

// One pair into the sums the plain way: each value into its ExactSum.
void AddOneByOne(PairSums& sums, double mean, double sd, RelationshipClass k, bool included) {
  // The ranges and the pair count take in every pair, so this comes before the test of included.
  // Only the class sums leave a pair out.
  sums.CountInRanges(mean, sd);
  if (!included) return;
  ClassSums& c = sums.classes[ClassIndex(k)];
  c.n++;
  c.mean.Add(mean);
  // The product is rounded to a double before it is added. The sums are exact over these rounded
  // products, so an adder has to form the same products to match.
  c.meanSquared.Add(mean * mean);
  c.sd.Add(sd);
  c.sdSquared.Add(sd * sd);
  c.cross.Add(mean * sd);
}

TEST(PairSumsAdder, GivesTheSumsOfAddingEachValueToItsExactSum) {
  std::mt19937_64 random(12);
  PairSums one, added;
  {
    // The adder gets no flush call. The block ends its life, and so runs its destructor, before
    // added is read below.
    PairSumsAdder adder(&added);
    // The 17 extra pairs keep the count from being a multiple of FlushEvery, so the adder also
    // ends on a partly filled round.
    for (int i = 0; i < 3 * BinnedSum::FlushEvery + 17; i++) {
      const uint32_t markers = 1 + static_cast<uint32_t>(random() % 3000);
      const uint32_t ibs2 = static_cast<uint32_t>(random() % (markers + 1));
      // ibs1 is drawn from what ibs2 leaves over, so the two never exceed markers: with 5 markers
      // and ibs2 = 3, ibs1 is 0 to 2.
      const uint32_t ibs1 = static_cast<uint32_t>(random() % (markers - ibs2 + 1));
      const RelationshipClass k = ClassAt(static_cast<int>(random() % RelationshipClassCount));
      const bool included = random() % 4 != 0;
      AddOneByOne(one, IbsMean(markers, ibs1, ibs2), IbsStdDev(markers, ibs1, ibs2), k, included);
      adder.Add(IbsMean(markers, ibs1, ibs2), IbsStdDev(markers, ibs1, ibs2), k, included);
    }
  }
  EXPECT_EQ(added.pairs, one.pairs);
  EXPECT_EQ(added.meanMin, one.meanMin);
  EXPECT_EQ(added.sdMax, one.sdMax);
  for (int k = 0; k < RelationshipClassCount; k++) {
    const ClassSums &a = added.classes[k], &b = one.classes[k];
    EXPECT_EQ(a.n, b.n);
    EXPECT_TRUE(a.mean == b.mean && a.meanSquared == b.meanSquared && a.sd == b.sd &&
                a.sdSquared == b.sdSquared && a.cross == b.cross)
        << "class " << k;
  }
}

// A generated pedigree analysed in memory, with its file kept for loading.
class StreamedPairs : public testing::Test {
 protected:
  void SetUp() override {
    GeneratorOptions options;
    options.seed = 3;
    options.familyCount = 6;
    options.familySize = 6;
    options.threeGenerationShare = 0.5;
    options.markerCount = 60;
    options.missingRate = 0.3;
    options.plantProblems = true;
    generated = GeneratePedigree(options).text;
    file = std::make_unique<TempPedigreeFile>(generated);
    markers = options.markerCount;
  }

  // Every streamed pair of positions [begin, end) as (person1, person2) ->
  // (record, position).
  using Streamed = std::map<std::pair<int, int>, StreamedPair>;
  static void Collect(const PairStreamer& streamer, int64_t begin, int64_t end, Streamed* pairs,
                      int* repeats) {
    // The two workers may call back at the same time, and both the map and the repeat count are
    // shared, so each piece is entered under the lock.
    std::mutex lock;
    streamer.Run(begin, end, 2, [&](int, const StreamedPair* piece, size_t count) {
      std::lock_guard<std::mutex> hold(lock);
      for (size_t i = 0; i < count; i++) {
        auto key = std::make_pair<int, int>(piece[i].record.person1, piece[i].record.person2);
        // emplace keeps the first entry and reports the second. As the caller passes the same map
        // for every part, a pair held by two parts is counted here as well as one repeated within
        // a part.
        if (!pairs->emplace(key, piece[i]).second) (*repeats)++;
      }
    });
  }

  std::string generated;
  std::unique_ptr<TempPedigreeFile> file;
  int markers = 0;
};

TEST_F(StreamedPairs, EveryPairLiesInExactlyOnePartAndMatchesTheStoredPair) {
  for (bool allPairs : {false, true}) {
    PairStore stored;
    Analyse(file->Path(), 0, markers, allPairs, stored, 2);
    PairStore loaded;
    AnalysisOptions options;
    options.markers = markers;
    RaiseIfError(LoadPedigreeInput(file->Path(), options, loaded));
    const PairSpace space = PairSpace::OfPedigree(*loaded.pedigree, allPairs);
    const PairStreamer streamer(*loaded.pedigree, *loaded.genotypes, space);
    const int persons = loaded.pedigree->personCount;
    for (int parts : {1, 2, 7, persons + 3}) {
      SCOPED_TRACE(testing::Message() << "all pairs " << allPairs << ", parts " << parts);
      Streamed pairs;
      int repeats = 0;
      int64_t expectedBegin = 0;
      for (int k = 1; k <= parts; k++) {
        const auto [begin, end] = space.Part(k, parts);
        // Parts are numbered from 1 and half open. Each must begin where the last one ended, and
        // the last must end at Total, so no position is skipped or shared.
        EXPECT_EQ(begin, expectedBegin);
        // Parts are near equal: 15 pairs in 7 parts allow at most 15 / 7 + 1 = 3 in one.
        EXPECT_LE(end - begin, space.Total() / parts + 1);
        expectedBegin = end;
        Collect(streamer, begin, end, &pairs, &repeats);
      }
      EXPECT_EQ(expectedBegin, space.Total());
      EXPECT_EQ(repeats, 0);
      // The typed pairs in position order are the stored analysis order.
      std::vector<StreamedPair> ordered;
      for (const auto& entry : pairs) ordered.push_back(entry.second);
      // The map is ordered by person numbers, so the order of positions has to be restored before
      // comparing.
      std::sort(ordered.begin(), ordered.end(),
                [](const StreamedPair& a, const StreamedPair& b) { return a.position < b.position; });
      // The stored records have not been scored here, so they are still in analysis order and can
      // be matched index by index. The equal sizes keep i within both.
      ASSERT_EQ(ordered.size(), stored.records.size());
      for (size_t i = 0; i < ordered.size(); i++) {
        const PairRecord& a = ordered[i].record;
        const PairRecord& b = stored.records[i];
        ASSERT_EQ(std::tie(a.person1, a.person2, a.ibs1, a.ibs2),
                  std::tie(b.person1, b.person2, b.ibs1, b.ibs2));
        ASSERT_EQ(a.markers, b.markers);
        ASSERT_EQ(a.relationship, b.relationship) << a.person1 << " " << a.person2;
      }
    }
  }
}

TEST_F(StreamedPairs, ScoresFromStreamedSumsEqualTheStoredScores) {
  PairStore stored;
  Analyse(file->Path(), 0, markers, true, stored, 2);
  PairStore loaded;
  AnalysisOptions options;
  options.markers = markers;
  RaiseIfError(LoadPedigreeInput(file->Path(), options, loaded));
  const PairSpace space = PairSpace::OfPedigree(*loaded.pedigree, true);
  const PairStreamer streamer(*loaded.pedigree, *loaded.genotypes, space);
  for (ScoreMethod method : {ScoreMethod::Classic, ScoreMethod::Mahalanobis}) {
    for (int minGenotypes : {0, 30}) {
      // Replaces the scores of the previous pass and reorders the records. The comparison below
      // goes record by record and does not rely on their order.
      ScorePairs(stored, method, minGenotypes, 2);
      // Sums of three parts, each on two threads, merged.
      PairSums sums;
      for (int k = 1; k <= 3; k++) {
        const auto [begin, end] = space.Part(k, 3);
        // One set of sums for each of the two threads, picked by worker number, so the workers
        // need no lock. The size must match the thread count given to Run.
        std::vector<PairSums> perWorker(2);
        streamer.Run(begin, end, 2, [&](int worker, const StreamedPair* piece, size_t count) {
          // Lives for one piece only, so it is gone before the workers' sums are merged.
          PairSumsAdder adder(&perWorker[worker]);
          for (size_t i = 0; i < count; i++) {
            const PairRecord& r = piece[i].record;
            // The limit must be exceeded: at 30, a pair with 30 markers stays out of its class and
            // one with 31 counts. Pairs left out are still added, which is why sums.pairs equals
            // the full stored count below.
            adder.Add(IbsMean(r), IbsStdDev(r), r.relationship,
                      static_cast<int>(r.markers) > minGenotypes);
          }
        });
        for (const PairSums& s : perWorker) sums.Merge(s);
      }
      EXPECT_EQ(sums.pairs, stored.Count());
      const PairScorer scorer(sums, method);
      int included = 0;
      for (const PairRecord& record : stored.records) {
        // Pairs at or below the limit belong to no class sum and are stored with score 0, so the
        // scorer is not asked about them.
        if (static_cast<int>(record.markers) <= minGenotypes) continue;
        included++;
        // Compared exactly, without a tolerance. This can hold because the sums do not depend on
        // how the pairs were cut into parts or shared between threads.
        ASSERT_EQ(scorer.Score(IbsMean(record), IbsStdDev(record), record.relationship),
                  record.score);
      }
      // Guards against a pass in which every pair was skipped and nothing compared.
      EXPECT_GT(included, 0);
    }
  }
}

TEST(PairSpaces, ChosenPairsAndVersusHoldEachPairOnce) {
  const int persons = 9;
  const PairSpace listed =
      PairSpace::OfPairs(persons, {{4, 2}, {2, 4}, {0, 8}, {3, 3}, {7, 1}, {1, 7}, {5, 6}});
  EXPECT_EQ(listed.Total(), 4);  // 2-4, 0-8, 1-7, 5-6; the repeats and 3-3 dropped
  std::vector<std::pair<int, int>> seen;
  for (int j = 0; j < listed.Rows(); j++) {
    for (int64_t o = 0; o < listed.RowPairs(j); o++) seen.emplace_back(j, listed.Partner(j, o));
  }
  // Rows come in ascending order and each pair sits in the row of its lower person, so 4-2 is
  // found as 2-4 and 7-1 as 1-7.
  EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{0, 8}, {1, 7}, {2, 4}, {5, 6}}));

  const PairSpace versus = PairSpace::Versus(persons, {6, 2, 6});
  seen.clear();
  for (int j = 0; j < versus.Rows(); j++) {
    for (int64_t o = 0; o < versus.RowPairs(j); o++) seen.emplace_back(j, versus.Partner(j, o));
  }
  // 2 and 6 against the 8 others each, their own pair once: 15 pairs.
  EXPECT_EQ(versus.Total(), 15);
  ASSERT_EQ(seen.size(), 15u);
  // std::unique only finds equal neighbours, so the pairs are sorted first.
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end());
  for (auto [a, b] : seen) {
    // With the lower person always first, a pair listed both ways round would show up as a repeat
    // above.
    EXPECT_LT(a, b);
    EXPECT_TRUE(a == 2 || a == 6 || b == 2 || b == 6) << a << " " << b;
  }
  // Parts of a space with fewer pairs than parts: empty parts, no pair lost.
  int64_t covered = 0;
  // With 15 pairs in 40 parts at least 25 are empty. An empty part has end equal to begin, never
  // below it.
  for (int k = 1; k <= 40; k++) {
    const auto [begin, end] = versus.Part(k, 40);
    EXPECT_GE(end, begin);
    covered += end - begin;
  }
  EXPECT_EQ(covered, 15);
}

}  // namespace
