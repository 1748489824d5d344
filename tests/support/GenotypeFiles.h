// Test support: one set of genotypes written in each input form Pelmark
// reads (Linkage text, a PLINK binary fileset, VCF text plain or bgzipped),
// so that tests can check the forms give the same pairs. The writers follow
// the formats' published layouts byte by byte; they share no code with the
// readers under test.
#ifndef PELMARK_TESTS_SUPPORT_GENOTYPEFILES_H_
#define PELMARK_TESTS_SUPPORT_GENOTYPEFILES_H_

#include <htslib/bgzf.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// One person of a Linkage text: identifiers, sex, and one allele pair per
// marker (0 0: untyped).
struct GenotypedPerson {
  std::string family, individual, father, mother, sex;
  std::vector<std::pair<int, int>> genotypes;
};

// The persons of a Linkage text whose lines hold the five leading columns
// and then only markers, alleles written "a b" or "a/b".
inline std::vector<GenotypedPerson> ParseLinkage(const std::string& text) {
  std::vector<GenotypedPerson> persons;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::replace(line.begin(), line.end(), '/', ' ');
    std::istringstream fields(line);
    GenotypedPerson p;
    if (!(fields >> p.family >> p.individual >> p.father >> p.mother >> p.sex)) continue;
    int a = 0, b = 0;
    while (fields >> a >> b) p.genotypes.emplace_back(a, b);
    persons.push_back(p);
  }
  return persons;
}

// The Linkage text of the persons at the markers listed.
inline std::string LinkageText(const std::vector<GenotypedPerson>& persons,
                               const std::vector<int>& markers) {
  std::string text;
  for (const GenotypedPerson& p : persons) {
    text += p.family + " " + p.individual + " " + p.father + " " + p.mother + " " + p.sex;
    for (int m : markers) {
      text += " " + std::to_string(p.genotypes[m].first) + "/" +
              std::to_string(p.genotypes[m].second);
    }
    text += "\n";
  }
  return text;
}

// The distinct alleles (nonzero) of a marker, sorted.
inline std::vector<int> AllelesOf(const std::vector<GenotypedPerson>& persons, int marker) {
  std::vector<int> alleles;
  for (const GenotypedPerson& p : persons) {
    for (int a : {p.genotypes[marker].first, p.genotypes[marker].second}) {
      if (a != 0 && std::find(alleles.begin(), alleles.end(), a) == alleles.end()) {
        alleles.push_back(a);
      }
    }
  }
  std::sort(alleles.begin(), alleles.end());
  return alleles;
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// The .fam, .bim and .bed texts of the persons at the markers listed, each
// with at most two alleles; chromosomes[i] is the chromosome of markers[i].
struct FilesetBytes {
  std::string fam, bim, bed;
};

inline FilesetBytes MakeFileset(const std::vector<GenotypedPerson>& persons,
                                const std::vector<int>& markers,
                                const std::vector<std::string>& chromosomes) {
  FilesetBytes files;
  for (const GenotypedPerson& p : persons) {
    files.fam += p.family + "\t" + p.individual + "\t" + p.father + "\t" + p.mother + "\t" +
                 p.sex + "\t-9\n";
  }
  files.bed = std::string("\x6c\x1b\x01", 3);
  for (size_t i = 0; i < markers.size(); i++) {
    const int m = markers[i];
    std::vector<int> alleles = AllelesOf(persons, m);
    const int first = alleles.empty() ? 1 : alleles[0];
    const int second = alleles.size() > 1 ? alleles[1] : first + 1;
    files.bim += chromosomes[i] + "\tm" + std::to_string(m) + "\t0\t" + std::to_string(1000 + m) +
                 "\t" + std::to_string(first) + "\t" + std::to_string(second) + "\n";
    std::string row((persons.size() + 3) / 4, '\0');
    for (size_t s = 0; s < persons.size(); s++) {
      const auto [a, b] = persons[s].genotypes[m];
      // 0: two copies of the first allele, 1: missing, 2: one copy, 3: none.
      int code = 1;
      if (a != 0 && b != 0) code = (a == first) + (b == first) == 2 ? 0 : (a == first) + (b == first) == 1 ? 2 : 3;
      row[s / 4] = static_cast<char>(row[s / 4] | (code << (2 * (s % 4))));
    }
    files.bed += row;
  }
  return files;
}

inline void WriteFileset(const std::string& prefix, const FilesetBytes& files) {
  WriteBytes(prefix + ".fam", files.fam);
  WriteBytes(prefix + ".bim", files.bim);
  WriteBytes(prefix + ".bed", files.bed);
}

// A VCF sample: its name and the person whose genotypes it holds (-1: a
// sample of no person, every call missing).
struct VcfSample {
  std::string name;
  int person = -1;
};

// The VCF text of the samples at the markers listed (chromosomes[i] for
// markers[i]). Linkage allele a is allele index a - 1; calls alternate
// between unphased and phased, and untyped genotypes between "./.", "./1"
// and ".".
inline std::string MakeVcf(const std::vector<GenotypedPerson>& persons,
                           const std::vector<VcfSample>& samples, const std::vector<int>& markers,
                           const std::vector<std::string>& chromosomes) {
  std::string text = "##fileformat=VCFv4.2\n";
  std::vector<std::string> contigs;
  for (const std::string& c : chromosomes) {
    if (std::find(contigs.begin(), contigs.end(), c) == contigs.end()) contigs.push_back(c);
  }
  for (const std::string& c : contigs) text += "##contig=<ID=" + c + ">\n";
  text += "##FORMAT=<ID=GT,Number=1,Type=String,Description=\"Genotype\">\n";
  text += "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT";
  for (const VcfSample& s : samples) text += "\t" + s.name;
  text += "\n";
  const char* const untyped[] = {"./.", "./1", "."};
  for (size_t i = 0; i < markers.size(); i++) {
    const int m = markers[i];
    std::vector<int> alleles = AllelesOf(persons, m);
    const int count = std::max(2, alleles.empty() ? 2 : alleles.back());
    auto name = [](int index) { return std::string(index / 4 + 1, "ACGT"[index % 4]); };
    text += chromosomes[i] + "\t" + std::to_string(1000 + i) + "\tm" + std::to_string(m) + "\t" +
            name(0) + "\t";
    for (int a = 1; a < count; a++) text += (a > 1 ? "," : "") + name(a);
    text += "\t.\t.\t.\tGT";
    for (size_t s = 0; s < samples.size(); s++) {
      std::pair<int, int> g{0, 0};
      if (samples[s].person >= 0) g = persons[samples[s].person].genotypes[m];
      if (g.first == 0 || g.second == 0) {
        text += std::string("\t") + untyped[(s + i) % 3];
      } else {
        text += "\t" + std::to_string(g.first - 1) + ((s + i) % 2 ? "|" : "/") +
                std::to_string(g.second - 1);
      }
    }
    text += "\n";
  }
  return text;
}

// Writes text compressed as BGZF (a .vcf.gz).
inline bool WriteBgzf(const std::string& path, const std::string& text) {
  BGZF* file = bgzf_open(path.c_str(), "w");
  if (file == nullptr) return false;
  const bool written = bgzf_write(file, text.data(), text.size()) ==
                       static_cast<ssize_t>(text.size());
  return bgzf_close(file) == 0 && written;
}

#endif  // PELMARK_TESTS_SUPPORT_GENOTYPEFILES_H_
