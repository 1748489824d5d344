// Stop requests: the Linkage reader asks every few thousand lines or
// megabytes, the loaders of every input form and the pair step at their
// checks, scoring while it sums, the kinship points after each block; a stop
// anywhere gives the Cancelled error and leaves the caller's store exactly
// as it was.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "analysis/PairAnalysis.h"
#include "analysis/PairEvidence.h"
#include "analysis/PairScoring.h"
#include "lib/Error.h"
#include "tests/analysis/AnalysisTestSupport.h"
#include "tests/support/GenotypeFiles.h"
#include "tools/generator/PedigreeGenerator.h"

using namespace pelmark;

namespace {

// Counts the stop queries; asks to stop from the stopAt-th on (never when
// 0).
class StoppingSink : public ProgressSink {
 public:
  explicit StoppingSink(int stopAt = 0) : stopAt(stopAt) {}
  void SetMaximum(int value) override { maximum = value; }
  void SetPosition(int value) override { position = value; }
  void Show() override {}
  void Hide() override {}
  bool StopRequested() override { return ++queries >= stopAt && stopAt > 0; }

  int queries = 0;
  int maximum = 0;
  int position = 0;

 private:
  int stopAt;
};

bool SameRecords(const std::vector<PairRecord>& a, const std::vector<PairRecord>& b) {
  return a.size() == b.size() &&
         std::memcmp(a.data(), b.data(), a.size() * sizeof(PairRecord)) == 0;
}

std::string PersonLine(int person, int markers) {
  std::string line = "f p" + std::to_string(person) + " 0 0 1";
  for (int m = 0; m < markers; m++) line += " 1/2";
  return line + "\n";
}

// Many short lines, and a few lines of more than a megabyte each: the
// reader asks more than once while it reads either, and a stop at its
// first question ends the read with the Cancelled error.
TEST(ReaderStop, AskedWhileReadingShortAndLongLines) {
  const struct {
    const char* name;
    int persons;
    int markers;
  } cases[] = {{"10000 short lines", 10000, 1}, {"3 lines of 1.2 MB", 3, 300000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text;
    for (int p = 0; p < c.persons; p++) text += PersonLine(p, c.markers);
    for (int stopAt : {0, 1}) {
      // The data columns are skipped: only the reading is at stake.
      Pedigree pedigree;
      BuildLoadLayout(pedigree, 2 * c.markers, 0);
      int queries = 0;
      const ErrorOutcome outcome =
          pedigree.ReadText(text.data(), text.size(), [&] { return ++queries == stopAt; });
      if (stopAt == 0) {
        EXPECT_FALSE(outcome.has_value()) << outcome->message;
        EXPECT_EQ(pedigree.personCount, c.persons);
        EXPECT_GE(queries, 2);
      } else {
        ASSERT_TRUE(outcome.has_value());
        EXPECT_EQ(outcome->kind, ErrorKind::Cancelled);
        EXPECT_EQ(outcome->message, CancelledMessage);
        EXPECT_EQ(queries, 1);
      }
    }
  }
}

class StopDuringAnalysis : public testing::Test {
 protected:
  void SetUp() override {
    GeneratorOptions generator;
    generator.seed = 11;
    generator.familyCount = 100;
    generator.markerCount = 1100;
    generator.multiallelicShare = 0;
    persons = ParseLinkage(GeneratePedigree(generator).text);
    for (int m = 0; m < generator.markerCount; m++) {
      markers.push_back(m);
      chromosomes.push_back(std::to_string(1 + m % 22));
    }
    // The earlier load every stopped one must leave alone.
    TempPedigreeFile earlier("1 a 0 0 1 1/2\n1 b 0 0 2 1/1\n");
    Analyse(earlier.Path(), 0, 1, false, store);
    earlierPedigree = store.pedigree.get();
    earlierRecords = store.records;
  }

  std::vector<GenotypedPerson> persons;
  std::vector<int> markers;
  std::vector<std::string> chromosomes;
  PairStore store;
  const Pedigree* earlierPedigree = nullptr;
  std::vector<PairRecord> earlierRecords;
};

// For each input form: a stop at the first, second, middle or last of the
// checks a whole analysis makes gives the Cancelled error, and the store
// still holds the earlier load.
TEST_F(StopDuringAnalysis, AnyCheckCancelsAndKeepsTheEarlierStore) {
  const std::string dir = testing::TempDir();
  TempPedigreeFile linkage(LinkageText(persons, markers));
  WriteFileset(dir + "pelmark_stop", MakeFileset(persons, markers, chromosomes));
  WriteBytes(dir + "pelmark_stop_persons.fam", MakeFileset(persons, {}, {}).fam);
  std::vector<VcfSample> samples;
  for (size_t p = 0; p < persons.size(); p++)
    samples.push_back({persons[p].family + "_" + persons[p].individual, static_cast<int>(p)});
  WriteBytes(dir + "pelmark_stop.vcf", MakeVcf(persons, samples, markers, chromosomes));

  const struct {
    const char* name;
    std::string path;
    InputForm form;
  } inputs[] = {{"Linkage", linkage.Path(), InputForm::Linkage},
                {"fileset", dir + "pelmark_stop.bed", InputForm::PlinkBinary},
                {"VCF", dir + "pelmark_stop.vcf", InputForm::Vcf}};
  for (const auto& input : inputs) {
    SCOPED_TRACE(input.name);
    AnalysisOptions options;
    options.form = input.form;
    options.markers = static_cast<int>(markers.size());
    options.pedigreeFile = dir + "pelmark_stop_persons.fam";
    options.threads = 1;
    PairStore whole;
    StoppingSink counting;
    options.progress = &counting;
    const ErrorOutcome failure = AnalysePedigreeFile(input.path.c_str(), options, whole);
    ASSERT_FALSE(failure.has_value()) << failure->message;
    const int checks = counting.queries;
    ASSERT_GE(checks, 4);
    for (int stopAt : {1, 2, checks / 2, checks}) {
      SCOPED_TRACE(testing::Message() << "stop at check " << stopAt << " of " << checks);
      StoppingSink stopping(stopAt);
      options.progress = &stopping;
      const ErrorOutcome outcome = AnalysePedigreeFile(input.path.c_str(), options, store);
      ASSERT_TRUE(outcome.has_value());
      EXPECT_EQ(outcome->kind, ErrorKind::Cancelled);
      EXPECT_EQ(stopping.queries, stopAt);
      EXPECT_EQ(store.pedigree.get(), earlierPedigree);
      EXPECT_TRUE(SameRecords(store.records, earlierRecords));
    }
  }
}

// Scoring asks while it sums the classes (once per block of pairs and once
// after): a stop at any of those leaves the pairs, their scores and their
// order as they were; without one the scores and order are ScorePairs'.
TEST(ScoringStop, StopKeepsThePairsAsTheyWere) {
  TempPedigreeFile file(GeneratedPedigreeText(12, 90, 20));
  PairStore store, expected;
  Analyse(file.Path(), 0, 20, true, store);
  Analyse(file.Path(), 0, 20, true, expected);
  ASSERT_GT(store.Count(), 65536 * 2);
  ScorePairs(store, ScoreMethod::Classic, 0, 1);
  ScorePairs(expected, ScoreMethod::Mahalanobis, 0, 1);
  const std::vector<PairRecord> before = store.records;

  StoppingSink counting;
  PairStore counted;
  Analyse(file.Path(), 0, 20, true, counted);
  ASSERT_FALSE(
      ScorePairsUnlessStopped(counted, ScoreMethod::Mahalanobis, 0, &counting, 1).has_value());
  EXPECT_TRUE(SameRecords(counted.records, expected.records));
  ASSERT_GE(counting.queries, 3);
  for (int stopAt = 1; stopAt <= counting.queries; stopAt++) {
    SCOPED_TRACE(testing::Message() << "stop at check " << stopAt);
    StoppingSink stopping(stopAt);
    const ErrorOutcome outcome =
        ScorePairsUnlessStopped(store, ScoreMethod::Mahalanobis, 0, &stopping, 1);
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(outcome->kind, ErrorKind::Cancelled);
    EXPECT_TRUE(SameRecords(store.records, before));
  }
  StoppingSink never;
  ASSERT_FALSE(ScorePairsUnlessStopped(store, ScoreMethod::Mahalanobis, 0, &never, 1).has_value());
  EXPECT_TRUE(SameRecords(store.records, expected.records));
}

// The kinship points ask first, after every block of pairs and last: a
// stop at any check ends with Cancelled; without one the points are those
// counted without a sink, and the bar ends full.
TEST(KinshipPointsStop, AnyCheckCancels) {
  TempPedigreeFile file(GeneratedPedigreeText(5, 50, 20));
  PairStore store;
  Analyse(file.Path(), 0, 20, true, store);
  ASSERT_GT(store.Count(), 16384 * 2);
  ScorePairs(store, ScoreMethod::Classic, 0, 1);
  const std::vector<KinshipPoint> expected = KinshipPoints(store, 2);

  StoppingSink counting;
  const std::vector<KinshipPoint> counted = KinshipPoints(store, 1, &counting);
  ASSERT_EQ(counted.size(), expected.size());
  EXPECT_EQ(std::memcmp(counted.data(), expected.data(), counted.size() * sizeof(KinshipPoint)),
            0);
  EXPECT_EQ(counting.position, counting.maximum);
  ASSERT_GE(counting.queries, 3);
  for (int stopAt : {1, 2, counting.queries}) {
    SCOPED_TRACE(testing::Message() << "stop at check " << stopAt);
    StoppingSink stopping(stopAt);
    const ErrorOutcome outcome = CatchErrors([&] { KinshipPoints(store, 1, &stopping); });
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(outcome->kind, ErrorKind::Cancelled);
  }
}

}  // namespace
