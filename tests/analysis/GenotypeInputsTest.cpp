// The genotype inputs: a PLINK binary fileset and a VCF give the very pairs
// the same genotypes give as Linkage text, every chosen chromosome and no
// other takes part, and the bit planes filled from marker-major codes are
// those of setting each genotype on its own.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "analysis/ChromosomeChoice.h"
#include "analysis/GenotypeSources.h"
#include "analysis/PairAnalysis.h"
#include "analysis/PairOrder.h"
#include "analysis/PairScoring.h"
#include "analysis/SnpMajorPlanes.h"
#include "tests/analysis/AnalysisTestSupport.h"
#include "tests/support/GenotypeFiles.h"
#include "tools/generator/PedigreeGenerator.h"

using namespace pelmark;

namespace {

// A generated pedigree with multiallelic markers, untyped genotypes and
// planted problems.
std::vector<GenotypedPerson> GeneratedPersons() {
  // A share of 0.3 among 90 markers leaves around 63 with at most two alleles, which is the room
  // the fileset test needs when it asks for more than 40 of them.
  GeneratorOptions options;
  options.seed = 11;
  options.familyCount = 8;
  options.markerCount = 90;
  options.multiallelicShare = 0.3;
  options.missingRate = 0.05;
  options.plantProblems = true;
  return ParseLinkage(GeneratePedigree(options).text);
}

// Analyses, scores (classic) and orders as the batch tool does.
void AnalyseAndScore(const std::string& path, AnalysisOptions options, PairStore& store) {
  RaiseIfError(AnalysePedigreeFile(path.c_str(), options, store));
  // Scores come before the ordering, which sorts by them. Both stores of a comparison go through
  // these same steps, so that record i can be set against record i.
  AssignScores(store, ScoreMethod::Classic, 1);
  OrderPairsByScore(store);
}

// Compares position by position, so the order of the pairs must agree too, not just the set of
// them. The ASSERT lines leave this function only; the calling test carries on with its next case.
void ExpectSamePairs(const PairStore& expected, const PairStore& actual) {
  // Checked before the loop because the loop indexes both stores with the count of the expected
  // one.
  ASSERT_EQ(expected.Count(), actual.Count());
  // Two empty stores would agree on everything, so at least one pair is required for the
  // comparison to mean something.
  ASSERT_GT(expected.Count(), 0);
  for (int i = 0; i < expected.Count(); i++) {
    const PairRecord& e = expected.records[i];
    const PairRecord& a = actual.records[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(e.person1, a.person1);
    EXPECT_EQ(e.person2, a.person2);
    EXPECT_EQ(e.ibs1, a.ibs1);
    EXPECT_EQ(e.ibs2, a.ibs2);
    EXPECT_EQ(e.markers, a.markers);
    EXPECT_EQ(e.relationship, a.relationship);
    EXPECT_EQ(e.analysisIndex, a.analysisIndex);
    // Compared exactly, without a tolerance: equal counts put through the same scoring must give
    // equal scores, whatever input they came from.
    EXPECT_EQ(e.score, a.score);
  }
  // person1 and person2 were compared as they stand, which means the same people only if both
  // pedigrees hold the same persons in the same order. The identifiers settle that.
  for (int p = 0; p < expected.pedigree->personCount; p++) {
    EXPECT_STREQ(expected.pedigree->persons[p]->familyId.Text(),
                 actual.pedigree->persons[p]->familyId.Text());
    EXPECT_STREQ(expected.pedigree->persons[p]->personId.Text(),
                 actual.pedigree->persons[p]->personId.Text());
  }
}

// A chromosome per marker, cycling through names of every kind.
const std::vector<std::string> chromosomeCycle = {"1", "2",  "chr3", "X",  "23",        "MT",
                                                  "26", "25", "24",   "Y", "scaffold_9", "XY"};

// The name goes by position in the list, not by marker number: with twelve names, positions 2 and
// 14 both get "chr3". MarkersOn repeats this rule, so the two agree only when given the same list.
std::vector<std::string> ChromosomesOf(const std::vector<int>& markers) {
  std::vector<std::string> names;
  for (size_t i = 0; i < markers.size(); i++) names.push_back(chromosomeCycle[i % chromosomeCycle.size()]);
  return names;
}

// The markers at the positions whose chromosome is among names.
std::vector<int> MarkersOn(const std::vector<int>& markers, const std::vector<std::string>& names) {
  // Names are matched by exact spelling here, so a case has to list each spelling it expects, such
  // as both "X" and "23". What is returned are marker numbers in their original order, so the
  // Linkage columns follow the order of the fileset.
  std::vector<int> kept;
  for (size_t i = 0; i < markers.size(); i++) {
    const std::string& c = chromosomeCycle[i % chromosomeCycle.size()];
    if (std::find(names.begin(), names.end(), c) != names.end()) kept.push_back(markers[i]);
  }
  return kept;
}

// One fileset with all the biallelic markers is written once and read under each chromosome list.
// The reference is a Linkage text holding just the markers expected to be kept, so a marker
// wrongly taken or left out changes the pair counts.
TEST(GenotypeInputs, FilesetGivesTheLinkagePairsOnTheChosenChromosomes) {
  const std::vector<GenotypedPerson> persons = GeneratedPersons();
  std::vector<int> biallelic;
  for (int m = 0; m < static_cast<int>(persons[0].genotypes.size()); m++) {
    // A fileset names two alleles per marker, so markers with more cannot be written to it.
    // Markers with one allele or none typed stay in.
    if (AllelesOf(persons, m).size() <= 2) biallelic.push_back(m);
  }
  // With 41 markers or more, each of the twelve chromosome names occurs at least three times, so
  // every case below keeps several markers.
  ASSERT_GT(biallelic.size(), 40u);
  const std::string prefix = testing::TempDir() + "pelmark_fileset";
  WriteFileset(prefix, MakeFileset(persons, biallelic, ChromosomesOf(biallelic)));

  struct Case {
    const char* list;                // "" for the default
    std::vector<std::string> names;  // the chromosomes that must take part
  };
  // X also takes in the PLINK code 23, and mt the code 26, while 25 and XY belong to neither. The
  // default takes numbered chromosomes with or without the chr prefix and leaves the rest out.
  const Case cases[] = {
      {"", {"1", "2", "chr3"}},
      {"2,X", {"2", "X", "23"}},
      {"1-2,scaffold_9", {"1", "2", "scaffold_9"}},
      {"3,mt", {"chr3", "MT", "26"}},
  };
  for (const Case& c : cases) {
    for (bool allPairs : {false, true}) {
      SCOPED_TRACE(std::string(c.list) + (allPairs ? " all pairs" : ""));
      const std::vector<int> kept = MarkersOn(biallelic, c.names);
      TempPedigreeFile linkage(LinkageText(persons, kept));
      AnalysisOptions options;
      options.markers = static_cast<int>(kept.size());
      options.allPairs = allPairs;
      PairStore expected, actual;
      AnalyseAndScore(linkage.Path(), options, expected);

      AnalysisOptions fileset;
      fileset.form = InputForm::PlinkBinary;
      fileset.allPairs = allPairs;
      std::string error;
      // Parse refuses an empty list, as the test of chromosome lists shows, so the default is
      // reached by leaving the choice untouched.
      if (*c.list) {
        ASSERT_TRUE(ChromosomeChoice::Parse(c.list, &fileset.chromosomes, &error)) << error;
      }
      // Uses both ways of naming a fileset: the bare prefix when all pairs are asked for, the .bed
      // file otherwise.
      AnalyseAndScore(allPairs ? prefix : prefix + ".bed", fileset, actual);
      ExpectSamePairs(expected, actual);
    }
  }
}

TEST(GenotypeInputs, VcfGivesTheLinkagePairsWithMultiallelicSitesAndUnsampledPersons) {
  std::vector<GenotypedPerson> persons = GeneratedPersons();
  // Unique individual identifiers outside the first two families, so that
  // samples there can be named by them alone; the first two families keep
  // theirs, shared between them, and their samples are FAMILY_INDIVIDUAL.
  const std::string first = persons[0].family;
  std::string second;
  for (GenotypedPerson& p : persons) {
    // Set before the check below, so that the first person of the second family already counts as
    // a member of it and keeps the identifier.
    if (p.family != first && second.empty()) second = p.family;
    if (p.family == first || p.family == second) continue;
    // Parents are renamed by the same rule, or the links within the family would break: in family
    // 3, person 2 with father 1 becomes 3x2 with father 3x1. A parent of 0 means none and stays 0.
    p.individual = p.family + "x" + p.individual;
    if (p.father != "0") p.father = p.family + "x" + p.father;
    if (p.mother != "0") p.mother = p.family + "x" + p.mother;
  }
  std::vector<VcfSample> samples;
  const int unsampled = 3;  // this person has no sample: untyped
  for (int i = 0; i < static_cast<int>(persons.size()); i++) {
    const GenotypedPerson& p = persons[i];
    if (i == unsampled) continue;
    const bool shared = p.family == first || p.family == second;
    samples.push_back({shared ? p.family + "_" + p.individual : p.individual, i});
  }
  // Samples of no person: a stranger, and an identifier of two families.
  samples.insert(samples.begin() + 2, {"stranger", -1});
  // This bare identifier occurs in both of the first two families, so it cannot be tied to one
  // person. With the stranger it makes up the 2 samples the warning must count.
  samples.push_back({persons[0].individual, -1});

  std::vector<int> all;
  for (int m = 0; m < static_cast<int>(persons[0].genotypes.size()); m++) all.push_back(m);
  std::vector<std::string> chromosomes;
  // Marker 3 goes to X, marker 9 to chr5 and marker 8 to 7, so prefixed and bare names are mixed.
  // The default choice drops the X markers, and the list of autosomal markers below must use the
  // same remainder test.
  for (int m : all) chromosomes.push_back(m % 7 == 3 ? "X" : m % 2 ? "chr" + std::to_string(1 + m % 5) : "7");
  std::vector<int> autosomal;
  for (int m : all) if (m % 7 != 3) autosomal.push_back(m);

  std::vector<GenotypedPerson> typed = persons;
  // The reference has to show the person without a sample as untyped at every marker, since the
  // VCF has no genotypes to offer for them.
  for (auto& g : typed[unsampled].genotypes) g = {0, 0};
  const std::string pedigreePath = testing::TempDir() + "pelmark_vcf_persons.fam";
  // A VCF carries no families or parents, so these come from a separate file. Only the .fam part
  // is needed, hence the empty marker lists.
  WriteBytes(pedigreePath, MakeFileset(persons, {}, {}).fam);
  const std::string vcfText = MakeVcf(typed, samples, all, chromosomes);
  const std::string plain = testing::TempDir() + "pelmark_genotypes.vcf";
  const std::string packed = testing::TempDir() + "pelmark_genotypes.vcf.gz";
  WriteBytes(plain, vcfText);
  ASSERT_TRUE(WriteBgzf(packed, vcfText));

  TempPedigreeFile linkage(LinkageText(typed, autosomal));
  for (bool allPairs : {false, true}) {
    AnalysisOptions options;
    options.markers = static_cast<int>(autosomal.size());
    options.allPairs = allPairs;
    PairStore expected;
    AnalyseAndScore(linkage.Path(), options, expected);
    for (const std::string& path : {plain, packed}) {
      SCOPED_TRACE(path + (allPairs ? " all pairs" : ""));
      EXPECT_EQ(InputFormOf(path), InputForm::Vcf);
      AnalysisOptions vcf;
      vcf.form = InputForm::Vcf;
      vcf.pedigreeFile = pedigreePath;
      vcf.allPairs = allPairs;
      PairStore actual;
      // Capturing starts before the analysis and ends right after it, so the text holds what the
      // analysis wrote to stderr.
      testing::internal::CaptureStderr();
      AnalyseAndScore(path, vcf, actual);
      const std::string warning = testing::internal::GetCapturedStderr();
      EXPECT_NE(warning.find("2 of the " + std::to_string(samples.size()) + " samples"),
                std::string::npos)
          << warning;
      ExpectSamePairs(expected, actual);
    }
  }
}

TEST(GenotypeInputs, CallsOfEveryShapeAreTypedOrUntypedAsTheirAllelesSay) {
  // Four persons, one marker each call shape; the reference is the Linkage
  // genotype the call must become.
  struct Case {
    const char* call;
    bool haploidAsHomozygous;
    std::pair<int, int> genotype;  // Linkage alleles (0 0: untyped)
  };
  // A VCF allele index n becomes Linkage allele n + 1, because 0 stands for untyped there: 2/2
  // gives 3 3. One missing allele makes the whole call untyped, as do three alleles. A single
  // allele counts only when haploid calls are taken as homozygous, giving 2 2 for a call of 1.
  const Case cases[] = {
      {"0/1", false, {1, 2}}, {"1|0", false, {2, 1}}, {"2/2", false, {3, 3}},
      {"./.", false, {0, 0}}, {"./1", false, {0, 0}}, {"1|.", false, {0, 0}},
      {"1", false, {0, 0}},   {"1", true, {2, 2}},    {".", true, {0, 0}},
      {"0/1/1", false, {0, 0}},
  };
  // The other three persons have fixed calls at each marker.
  const std::string others[] = {"0/0", "1/2", "2/1"};
  std::string pedigree = "f a 0 0 1\nf b 0 0 2\nf c a b 1\nf d a b 2\n";
  const std::string pedigreePath = testing::TempDir() + "pelmark_calls.ped";
  WriteBytes(pedigreePath, pedigree);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.call) + (c.haploidAsHomozygous ? " haploid as homozygous" : ""));
    // Three identical markers, so that no pair is dropped for want of one.
    std::string vcf =
        "##fileformat=VCFv4.2\n##contig=<ID=1>\n"
        "##FORMAT=<ID=GT,Number=1,Type=String,Description=\"Genotype\">\n"
        "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\ta\tb\tc\td\n";
    std::string ped;
    for (int m = 0; m < 3; m++) {
      // Both alternate alleles are declared on each line, so index 2 is valid for the calls of the
      // other persons whatever the call under test is.
      vcf += "1\t" + std::to_string(100 + m) + "\t.\tA\tC,G\t.\t.\t.\tGT\t" + c.call;
      for (const std::string& o : others) vcf += "\t" + o;
      vcf += "\n";
    }
    const char* ids[] = {"a 0 0 1", "b 0 0 2", "c a b 1", "d a b 2"};
    // The fixed calls 0/0, 1/2 and 2/1 in Linkage alleles; the two lists must be changed together.
    const std::pair<int, int> otherGenotypes[] = {{1, 1}, {2, 3}, {3, 2}};
    for (int p = 0; p < 4; p++) {
      ped += std::string("f ") + ids[p];
      const std::pair<int, int> g = p == 0 ? c.genotype : otherGenotypes[p - 1];
      for (int m = 0; m < 3; m++) ped += " " + std::to_string(g.first) + " " + std::to_string(g.second);
      ped += "\n";
    }
    TempPedigreeFile vcfFile(vcf);
    const std::string vcfPath = std::string(vcfFile.Path()) + ".vcf";
    WriteBytes(vcfPath, vcf);
    TempPedigreeFile linkage(ped);
    AnalysisOptions options;
    options.markers = 3;
    PairStore expected, actual;
    AnalyseAndScore(linkage.Path(), options, expected);
    AnalysisOptions fromVcf;
    fromVcf.form = InputForm::Vcf;
    fromVcf.pedigreeFile = pedigreePath;
    fromVcf.haploidAsHomozygous = c.haploidAsHomozygous;
    AnalyseAndScore(vcfPath, fromVcf, actual);
    ExpectSamePairs(expected, actual);
    // The test made this file itself, next to the temporary one whose path it borrows, so it also
    // removes it.
    std::remove(vcfPath.c_str());
  }
}

TEST(GenotypeInputs, ChromosomeListsChooseByNumberRangeAndName) {
  struct Case {
    const char* list;  // nullptr: the default
    const char* name;
    bool plinkCodes;
    bool included;
  };
  // The flag says whether numbers are read as PLINK codes. With it, 23 is X and falls outside the
  // default; without it, 23 is an ordinary numbered chromosome and is included. Case and the chr
  // prefix make no difference, in the list or in the name.
  const Case cases[] = {
      {nullptr, "1", false, true},        {nullptr, "chr22", false, true},
      {nullptr, "CHR7", true, true},      {nullptr, "X", false, false},
      {nullptr, "chrY", false, false},    {nullptr, "MT", true, false},
      {nullptr, "23", true, false},       {nullptr, "26", true, false},
      {nullptr, "23", false, true},       {nullptr, "scaffold_9", false, false},
      {"1-29,X", "29", false, true},      {"1-29,X", "chr30", false, false},
      {"1-29,X", "chrX", false, true},    {"1-29,X", "23", true, true},
      {"1-29,X", "Y", false, false},      {"2", "chr2", false, true},
      {"chr2", "2", false, true},         {"1,scaffold_9", "Scaffold_9", false, true},
      {"1,scaffold_9", "scaffold_10", false, false}, {"mt", "26", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.list ? c.list : "default") + " " + c.name);
    ChromosomeChoice choice;
    std::string error;
    if (c.list != nullptr) {
      ASSERT_TRUE(ChromosomeChoice::Parse(c.list, &choice, &error)) << error;
    }
    EXPECT_EQ(choice.Includes(c.name, c.plinkCodes), c.included);
  }
  // An empty list, an empty item, a falling range, a range ending in a name and a range without an
  // end.
  for (const char* bad : {"", "1,,2", "5-3", "1-X", "3-"}) {
    SCOPED_TRACE(bad);
    ChromosomeChoice choice;
    std::string error;
    EXPECT_FALSE(ChromosomeChoice::Parse(bad, &choice, &error));
    EXPECT_FALSE(error.empty());
    // A refused list must leave nothing behind: after "1,,2" the choice may not hold the 1 that
    // was already read.
    EXPECT_TRUE(choice.IsDefault());
  }
}

TEST(GenotypeInputs, PlanesFromMarkerMajorCodesAreThoseOfEachGenotypeSetAlone) {
  std::mt19937 random(5);
  // Four samples share a byte and 64 markers a word, so the sizes give full and partial last
  // bytes, and widths just under, at and just over one word.
  for (int samples : {1, 5, 64, 70, 131}) {
    for (int markers : {1, 63, 64, 65, 200}) {
      SCOPED_TRACE(std::to_string(samples) + " samples, " + std::to_string(markers) + " markers");
      // Samples go to shuffled rows; every third one to none.
      std::vector<int> rowOfSample(samples);
      for (int s = 0; s < samples; s++) rowOfSample[s] = s;
      std::shuffle(rowOfSample.begin(), rowOfSample.end(), random);
      // With a single sample this leaves no sample with a row at all. Rows that no sample goes to
      // must still be filled, matching the untouched rows of the expected matrix.
      for (int s = 0; s < samples; s += 3) rowOfSample[s] = -1;
      const size_t rowBytes = (samples + 3) / 4;
      // The bytes start at zero, which the OR below relies on to put four codes into one byte.
      std::vector<uint8_t> bytes(rowBytes * markers);
      GenotypeMatrix expected(samples, markers, 0);
      const int copiesOfCode[4] = {2, GenotypeMatrix::Untyped, 1, 0};
      for (int m = 0; m < markers; m++) {
        for (int s = 0; s < samples; s++) {
          const int code = static_cast<int>(random() % 4);
          // The first sample takes the lowest two bits: sample 5 goes to byte 1, shifted by 2, so
          // code 3 adds 12 to that byte. Codes are written for samples without a row too, and
          // those must have no effect.
          bytes[rowBytes * m + s / 4] |= static_cast<uint8_t>(code << (2 * (s % 4)));
          if (rowOfSample[s] >= 0) expected.SetBiallelic(rowOfSample[s], m, copiesOfCode[code]);
        }
      }
      std::vector<const uint8_t*> rows;
      for (int m = 0; m < markers; m++) rows.push_back(bytes.data() + rowBytes * m);
      for (int threads : {1, 3}) {
        // A fresh matrix for each thread count, so that bits left by the first fill cannot hide
        // words the second one misses.
        GenotypeMatrix actual = GenotypeMatrix::WithPlanesUnset(samples, markers, 0);
        FillPlanesFromSnpMajor(rows, samples, rowOfSample, threads, actual);
        for (int p = 0; p < samples; p++) {
          // The two planes of a person lie one after the other, hence twice the words. Whole words
          // are compared, so the unused bits after the last marker must agree too, such as the
          // last 63 of the second word with 65 markers.
          for (int w = 0; w < 2 * expected.Words(); w++) {
            ASSERT_EQ(expected.Planes(p)[w], actual.Planes(p)[w]) << "person " << p << " word " << w;
          }
        }
      }
    }
  }
}

}  // namespace
