// The batch tool on every input form: a PLINK fileset (by its .bed or its
// prefix) and a VCF (plain or bgzipped, with --pedigree) give the lists the
// same genotypes give as Linkage text, byte for byte; each broken input
// ends with its message, exit status 1 and no output file.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/batch/BatchProcess.h"
#include "tests/support/GenotypeFiles.h"
#include "tools/generator/PedigreeGenerator.h"

namespace {

// Writes one set of generated persons as Linkage text, as a PLINK fileset and as VCF, and requires
// the batch tool to produce identical summary and table text from each. Markers picks which
// genotypes go into a file, and Lists runs the tool and returns both outputs for comparison. The
// other tests damage one part of a good input at a time, choose markers by chromosome through a
// .map file, and check refused command lines. The generator's seed is fixed, so each test works on
// the same persons.
std::vector<GenotypedPerson> GeneratedPersons() {
  GeneratorOptions options;
  options.seed = 7;
  options.familyCount = 10;
  options.markerCount = 120;
  options.multiallelicShare = 0.25;
  options.missingRate = 0.05;
  options.plantProblems = true;
  return ParseLinkage(GeneratePedigree(options).text);
}

// Returns marker numbers in ascending order, either all of them or those with at most two alleles
// among all the persons. The list of persons must not be empty, since the first one's genotype
// count stands for everyone's.
std::vector<int> Markers(const std::vector<GenotypedPerson>& persons, bool biallelicOnly) {
  std::vector<int> markers;
  for (int m = 0; m < static_cast<int>(persons[0].genotypes.size()); m++) {
    if (!biallelicOnly || AllelesOf(persons, m).size() <= 2) markers.push_back(m);
  }
  return markers;
}

// The summary and the table of a run on input with the extra arguments.
std::pair<std::string, std::string> Lists(const TempFolder& folder, const std::string& input,
                                          std::vector<std::string> extra) {
  // Every call writes to the same two names, so a later run replaces the files of an earlier one;
  // the contents are returned as text to keep them comparable.
  std::vector<std::string> arguments = {"--min-genotypes", "10",
                                        "--summary",        folder.File("pairs.txt"),
                                        "--table",          folder.File("pairs.tsv")};
  arguments.insert(arguments.end(), extra.begin(), extra.end());
  arguments.push_back(input);
  BatchResult result = RunBatch(arguments, folder.path());
  // An ASSERT cannot be used in a function that returns a value, so after a failed run the files
  // are still read and the caller's comparison goes on.
  EXPECT_EQ(result.status, 0) << input << "\n" << result.err;
  return {ReadFileText(folder.File("pairs.txt")), ReadFileText(folder.File("pairs.tsv"))};
}

TEST(BatchGenotypeInputs, EveryFormGivesTheListsOfTheLinkageText) {
  const std::vector<GenotypedPerson> persons = GeneratedPersons();
  TempFolder folder;
  // A PLINK .bed holds two alleles for each marker, so the fileset is compared with a Linkage text
  // of the biallelic markers only, and the VCF with one of all markers.
  const std::vector<int> biallelic = Markers(persons, true);
  const std::vector<int> all = Markers(persons, false);
  // Fails if the generated data has no marker with more than two alleles, because the VCF
  // comparison would then cover nothing beyond the fileset's.
  ASSERT_LT(biallelic.size(), all.size());
  WriteBytes(folder.File("snps.ped"), LinkageText(persons, biallelic));
  // Chromosome "1" here and "chr4" in the VCF are both autosomes. The map test below shows that a
  // run without --chromosomes keeps the autosomes only, so other names could drop markers and make
  // the lists differ.
  WriteFileset(folder.File("snps"),
               MakeFileset(persons, biallelic, std::vector<std::string>(biallelic.size(), "1")));
  WriteBytes(folder.File("all.ped"), LinkageText(persons, all));
  // Built without markers because only the .fam text is wanted, to serve as the VCF's --pedigree
  // file.
  WriteBytes(folder.File("persons.fam"), MakeFileset(persons, {}, {}).fam);
  std::vector<VcfSample> samples;
  for (int i = 0; i < static_cast<int>(persons.size()); i++) {
    // A VCF has one name for each sample, so family and person are joined: person 3 of family 7
    // becomes "7_3". The pedigree file has to lead the tool back to the same person.
    samples.push_back({persons[i].family + "_" + persons[i].individual, i});
  }
  const std::string vcf = MakeVcf(persons, samples, all, std::vector<std::string>(all.size(), "chr4"));
  WriteBytes(folder.File("all.vcf"), vcf);
  ASSERT_TRUE(WriteBgzf(folder.File("all.vcf.gz"), vcf));

  for (bool allPairs : {false, true}) {
    SCOPED_TRACE(allPairs ? "all pairs" : "within families");
    std::vector<std::string> mode;
    if (allPairs) mode.push_back("--all-pairs");
    const auto snps = Lists(folder, folder.File("snps.ped"), mode);
    // Makes sure that the lists hold a fair number of rows, since two nearly empty lists would
    // match too easily.
    ASSERT_GT(SplitLines(snps.second).size(), 20u);
    EXPECT_EQ(Lists(folder, folder.File("snps.bed"), mode), snps);
    EXPECT_EQ(Lists(folder, folder.File("snps"), mode), snps);

    const auto everything = Lists(folder, folder.File("all.ped"), mode);
    std::vector<std::string> withPedigree = mode;
    withPedigree.insert(withPedigree.end(), {"--pedigree", folder.File("persons.fam")});
    EXPECT_EQ(Lists(folder, folder.File("all.vcf"), withPedigree), everything);
    EXPECT_EQ(Lists(folder, folder.File("all.vcf.gz"), withPedigree), everything);
  }
}

TEST(BatchGenotypeInputs, EachBrokenInputHasItsMessageAndWritesNothing) {
  const std::vector<GenotypedPerson> persons = GeneratedPersons();
  const std::vector<int> biallelic = Markers(persons, true);
  const FilesetBytes good =
      MakeFileset(persons, biallelic, std::vector<std::string>(biallelic.size(), "1"));
  std::vector<VcfSample> samples;
  for (int i = 0; i < static_cast<int>(persons.size()); i++) {
    samples.push_back({persons[i].family + "_" + persons[i].individual, i});
  }
  const std::string vcf =
      MakeVcf(persons, samples, biallelic, std::vector<std::string>(biallelic.size(), "1"));
  // Start of the second record. The search finds the line break before the first line that begins
  // with chromosome "1", then the break that ends that line. In "#h\n1\t5\n1\t6\n" these are at 2
  // and 6, which gives 7. Text cut here keeps one good record, so whatever a case adds is record
  // 2.
  const size_t secondRecord = vcf.find('\n', vcf.find("\n1\t") + 1) + 1;

  struct Case {
    const char* name;
    FilesetBytes fileset;  // written as in.bed, in.bim, in.fam
    std::string vcf;       // written as in.vcf when not empty
    std::string pedigree;  // the VCF's --pedigree text
    const char* message;
  };
  // Each copy gets a single change, so the message can be traced to that change.
  FilesetBytes truncated = good, extraMarker = good, missingPerson = good, badMagic = good,
               shortBim = good;
  truncated.bed.pop_back();
  // The .bim now promises one marker more than the .bed holds data for.
  extraMarker.bim += "1\tmore\t0\t5\tA\tC\n";
  // Removes the last line: the search starts before the final line break and so finds the one that
  // ends the line above. A .bed uses one byte for four persons, rounded up, so losing a person
  // shortens the expected size only when the count is one above a multiple of four: 61 to 60
  // persons goes from 16 bytes to 15 for each marker. Other generator options may need another way
  // to break the file.
  missingPerson.fam.erase(missingPerson.fam.rfind('\n', missingPerson.fam.size() - 2) + 1);
  // A .bed opens with three fixed bytes; a change in the third alone must be enough for the file
  // to be refused.
  badMagic.bed[2] = '\0';
  shortBim.bim.insert(shortBim.bim.find('\n') + 1, "1 m\n");
  const std::string strangers = "f stranger 0 0 1\nf other 0 0 2\n";
  const Case cases[] = {
      {"truncated bed", truncated, "", "", "is truncated"},
      {"bim longer than the bed", extraMarker, "", "", "is truncated"},
      {"fam shorter than the bed", missingPerson, "", "", "is longer"},
      {"bad magic", badMagic, "", "", "is not a PLINK .bed file"},
      {"short bim line", shortBim, "", "", "line 2: expected 6 columns"},
      {"sample columns missing", {}, vcf.substr(0, secondRecord) + "1\t5\t.\tA\tC\n", good.fam,
       "record 2 holds 0 samples"},
      {"bad call", {}, vcf.substr(0, secondRecord) + "1\t5\t.\tA\tC\t.\t.\t.\tGT\tx/y\n", good.fam,
       "record 2 cannot be read"},
      {"allele beyond the site", {}, vcf.substr(0, secondRecord) + "1\t5\t.\tA\tC\t.\t.\t.\tGT\t0/3\n",
       good.fam, "record 2"},
      {"pedigree naming no sample", {}, vcf, strangers, "names none of the"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    std::vector<std::string> arguments = {"--summary", folder.File("pairs.txt"), "--table",
                                          folder.File("pairs.tsv"), "--chart",
                                          folder.File("chart.png")};
    // An empty VCF text marks a fileset case; the pedigree text is used only with a VCF.
    if (c.vcf.empty()) {
      WriteFileset(folder.File("in"), c.fileset);
      arguments.push_back(folder.File("in.bed"));
    } else {
      WriteBytes(folder.File("in.vcf"), c.vcf);
      WriteBytes(folder.File("persons.txt"), c.pedigree);
      arguments.insert(arguments.end(), {"--pedigree", folder.File("persons.txt"),
                                         folder.File("in.vcf")});
    }
    // Taken after the inputs are written, so equal lists mean that the run added no summary, table
    // or chart.
    const std::vector<std::string> before = folder.Entries();
    BatchResult result = RunBatch(arguments, folder.path());
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    // The shortened "in.b" fits both in.bed and in.bim, as the message may name either part of the
    // fileset.
    EXPECT_NE(result.err.find(c.vcf.empty() ? "in.b" : "in.vcf"), std::string::npos)
        << result.err;
    EXPECT_EQ(folder.Entries(), before);
  }
}

// Linkage text with a trait column before its markers and a PLINK .map
// beside it: the map names the chromosome of each marker left after the
// skipped column, and the chosen chromosomes give the lists of a Linkage
// text holding only their markers.
TEST(BatchGenotypeInputs, MapBesideLinkageTextChoosesMarkersByChromosome) {
  const std::vector<GenotypedPerson> persons = GeneratedPersons();
  const std::vector<int> all = Markers(persons, false);
  // Mixes names with and without "chr", and gives X both as a letter and as 23, so that choosing
  // one chromosome has to match its different spellings.
  const char* const names[] = {"1", "chr2", "X", "23", "MT"};
  std::vector<std::string> chromosomes;
  std::string map;
  for (int m : all) {
    // The names go round in turn: markers 0 and 5 are on "1", markers 1 and 6 on "chr2". The list
    // runs parallel to the marker list, which markersOn relies on.
    chromosomes.push_back(names[m % 5]);
    map += chromosomes.back() + "\tm" + std::to_string(m) + "\t0\t" + std::to_string(m) + "\n";
    if (m % 7 == 0) map += "\n";  // blank lines are passed over
  }
  // Compares names exactly, unlike the tool, so a caller has to list every spelling that it
  // expects the tool to accept, such as "X" and "23".
  auto markersOn = [&](std::vector<std::string> chosen) {
    std::vector<int> markers;
    for (size_t i = 0; i < all.size(); i++) {
      if (std::find(chosen.begin(), chosen.end(), chromosomes[i]) != chosen.end()) {
        markers.push_back(all[i]);
      }
    }
    return markers;
  };
  // The Linkage text with a trait column "2" after the five leading ones.
  std::string withTrait;
  for (const std::string& line : SplitLines(LinkageText(persons, all))) {
    size_t at = 0;
    // Moves past five blanks to where the genotypes start: in "f p 0 0 1 1/2" that is position 10,
    // and the line becomes "f p 0 0 1 2 1/2". It relies on single blanks between the fields.
    for (int field = 0; field < 5; field++) at = line.find(' ', at) + 1;
    withTrait += line.substr(0, at) + "2 " + line.substr(at) + "\n";
  }
  TempFolder folder;
  WriteBytes(folder.File("study.ped"), withTrait);
  WriteBytes(folder.File("study.map"), map);
  // The three comparison texts have no .map beside them, so all their markers are used without any
  // choice by chromosome.
  WriteBytes(folder.File("autosomes.ped"), LinkageText(persons, markersOn({"1", "chr2"})));
  WriteBytes(folder.File("two.ped"), LinkageText(persons, markersOn({"chr2"})));
  WriteBytes(folder.File("x.ped"), LinkageText(persons, markersOn({"X", "23"})));

  const std::vector<std::string> skip = {"--skip-first", "1"};
  const auto autosomes = Lists(folder, folder.File("autosomes.ped"), {});
  ASSERT_GT(SplitLines(autosomes.second).size(), 20u);
  // With a map but no --chromosomes, the markers on X, 23 and MT are left out, and the lists equal
  // those of "1" and "chr2" alone.
  EXPECT_EQ(Lists(folder, folder.File("study.ped"), skip), autosomes);
  std::vector<std::string> chosen = {"--skip-first", "1", "--chromosomes", "2"};
  EXPECT_EQ(Lists(folder, folder.File("study.ped"), chosen), Lists(folder, folder.File("two.ped"), {}));
  // Replaces the value of --chromosomes, which therefore has to stay last in the list. The small
  // letter also checks that case does not matter.
  chosen.back() = "x";
  EXPECT_EQ(Lists(folder, folder.File("study.ped"), chosen), Lists(folder, folder.File("x.ped"), {}));

  // Skipping the last marker too leaves the map one line too long.
  const std::vector<std::string> before = folder.Entries();
  // The value 2 takes off one marker, because the option counts alleles and a genotype has two;
  // the message below accordingly expects one marker fewer than the map has lines.
  BatchResult result = RunBatch({"--skip-first", "1", "--skip-last", "2", "--summary",
                                 folder.File("new.txt"), folder.File("study.ped")},
                                folder.path());
  EXPECT_EQ(result.status, 1) << result.err;
  EXPECT_NE(result.err.find("Marker map " + folder.File("study.map") + " has " +
                            std::to_string(all.size()) + " marker lines, but " +
                            std::to_string(all.size() - 1) + " markers are loaded from " +
                            folder.File("study.ped")),
            std::string::npos)
      << result.err;
  EXPECT_EQ(folder.Entries(), before);
}

TEST(BatchGenotypeInputs, VcfWithoutPedigreeAndBadChromosomeListsAreRefused) {
  TempFolder folder;
  // The text ends after its first line, yet the missing --pedigree is what has to be reported,
  // with the status of a bad command line and not that of an unreadable file.
  WriteBytes(folder.File("in.vcf"), "##fileformat=VCFv4.2\n");
  // The lists that are refused for their form are a range that runs backwards and one with an
  // empty item between two commas.
  const std::vector<std::vector<std::string>> cases = {
      {folder.File("in.vcf")},
      {"--chromosomes", "5-3", folder.File("in.vcf")},
      {"--chromosomes", "1,,2", BatchData("tiny.ped")},
      // Linkage text without a .map beside it has no chromosomes to choose.
      {"--chromosomes", "1-22", BatchData("tiny.ped")},
  };
  for (const auto& arguments : cases) {
    SCOPED_TRACE(arguments[0]);
    BatchResult result = RunBatch(arguments, folder.path());
    EXPECT_EQ(result.status, 2) << result.err;
    // Only the first case has a single argument, the VCF by itself, so the argument count tells
    // which option the message must name.
    EXPECT_NE(result.err.find(arguments.size() == 1 ? "--pedigree" : "--chromosomes"),
              std::string::npos)
        << result.err;
    EXPECT_EQ(result.out, "");
  }
}

}  // namespace
