/*
 * Loads a PLINK fileset in two stages. Opening reads the .fam into the pedigree, then the .bim
 * into a marker count and a list of kept line indexes, and last checks the .bed, whose expected
 * size follows from both counts. Reading the genotypes then maps the .bed, or takes the bytes
 * given in memory, finds the row of each kept marker and passes the rows on to fill the matrix.
 * The map from .fam line to pedigree index, made while opening, puts each sample in its place, so
 * both stages need the same pedigree.
 */
#include "analysis/PlinkFileset.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <memory>
#include <cstring>
#include <string_view>

#include "analysis/PairAnalysis.h"
#include "analysis/PairStore.h"
#include "analysis/SnpMajorPlanes.h"
#include "lib/Error.h"
#include "lib/LineSource.h"

namespace pelmark {

namespace {

const unsigned char bedMagic[3] = {0x6c, 0x1b, 0x01};

// Splits line at runs of the separator bytes into at most limit fields.
std::vector<std::string_view> Fields(const char* line, const char* separators, size_t limit) {
  // The views point into line, so they hold only as long as its text does. Separators are skipped
  // before each field, so leading, trailing or doubled ones give no empty fields. Anything after
  // the last wanted field is not looked at.
  std::vector<std::string_view> fields;
  const char* p = line;
  while (fields.size() < limit) {
    p += std::strspn(p, separators);
    if (*p == '\0') break;
    const size_t length = std::strcspn(p, separators);
    fields.emplace_back(p, length);
    p += length;
  }
  return fields;
}

FILE* OpenOrFail(const std::string& path, const char* what) {
  FILE* file = std::fopen(path.c_str(), "r");
  if (file == nullptr) RaiseError("Couldn't open %s %s", what, path.c_str());
  return file;
}

bool IsEnd(std::string_view field) {
  return field.size() == 3 && (field[0] == 'e' || field[0] == 'E') &&
         (field[1] == 'n' || field[1] == 'N') && (field[2] == 'd' || field[2] == 'D');
}

// The family and individual identifiers of the .fam's persons in file
// order, split as the pedigree reader splits them (it has read the text
// without complaint, so every person line holds five fields).
std::vector<std::pair<std::string, std::string>> FamIdentifiers(std::string_view text,
                                                                const std::string& path) {
  std::vector<std::pair<std::string, std::string>> ids;
  LineSource lines(text.data(), text.size());
  char* line = nullptr;
  int length = 0;
  while (lines.Next(&line, &length)) {
    // The slash separates too, so "F1/2" gives family F1 and person 2.
    std::vector<std::string_view> fields = Fields(line, " \t\n\r\f/", 2);
    if (fields.empty()) continue;
    if (IsEnd(fields[0])) break;
    if (fields.size() < 2) RaiseError("Couldn't read pedigree file %s", path.c_str());
    // Copied into strings, because the views refer to the line source's text and the list outlives
    // it.
    ids.emplace_back(std::string(fields[0]), std::string(fields[1]));
  }
  return ids;
}

// The whole file at path, read once (it may be a pipe). A zero byte ends
// the reading (the reader then tells where it is), so that a device of
// endless zeros cannot fill the memory.
std::string ReadWholeFile(const std::string& path, const char* what) {
  FILE* file = std::fopen(path.c_str(), "r");
  struct stat status;
  // On POSIX systems fopen can succeed on a directory, so it is turned away here. Pipes pass,
  // which is why the size is not taken from the status.
  if (file != nullptr && (fstat(fileno(file), &status) != 0 || S_ISDIR(status.st_mode))) {
    std::fclose(file);
    file = nullptr;
  }
  if (file == nullptr) RaiseError("Couldn't open %s %s", what, path.c_str());
  std::string text;
  char block[1 << 16];
  size_t got = 0;
  while ((got = std::fread(block, 1, sizeof(block), file)) > 0) {
    text.append(block, got);
    if (std::memchr(block, '\0', got) != nullptr) break;
  }
  // The error state must be asked for before the file is closed.
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) RaiseError("Couldn't read %s %s", what, path.c_str());
  return text;
}

std::string WithoutBedExtension(const std::string& path) {
  if (path.size() >= 4) {
    std::string tail = path.substr(path.size() - 4);
    // The cast to unsigned char matters: tolower is undefined for the negative values a plain char
    // can hold.
    for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (tail == ".bed") return path.substr(0, path.size() - 4);
  }
  return path;
}

// A read-only view of a whole file, unmapped when it goes away.
class MappedFile {
 public:
  MappedFile(const std::string& path, size_t size) : size(size) {
    int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) RaiseError("Couldn't open genotype file %s", path.c_str());
    void* mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    // The mapping stays valid after its descriptor is closed.
    close(fd);
    if (mapped == MAP_FAILED) RaiseError("Couldn't read genotype file %s", path.c_str());
    // Only a hint to start reading ahead, so its result is ignored.
    madvise(mapped, size, MADV_WILLNEED);
    bytes = static_cast<const uint8_t*>(mapped);
  }
  ~MappedFile() { munmap(const_cast<uint8_t*>(bytes), size); }
  // A copy would unmap the same bytes a second time.
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  const uint8_t* Bytes() const { return bytes; }

 private:
  const uint8_t* bytes = nullptr;
  size_t size = 0;
};

}  // namespace

PlinkFileset::PlinkFileset(const std::string& path) {
  const std::string prefix = WithoutBedExtension(path);
  bed = prefix + ".bed";
  bim = prefix + ".bim";
  fam = prefix + ".fam";
}

void PlinkFileset::Open(const ChromosomeChoice& chromosomes, Pedigree& pedigree) {
  // The .fam is read once into memory: it may come through a pipe, and its
  // lines are gone through twice.
  ReadFam(ReadWholeFile(fam, "pedigree file"), pedigree);
  FILE* file = OpenOrFail(bim, "marker file");
  {
    // The inner block ends the line source before the file it reads from is closed.
    LineSource lines(file);
    ReadBim(lines, chromosomes);
  }
  std::fclose(file);

  int fd = open(bed.c_str(), O_RDONLY);
  struct stat status;
  // Only a regular file will do: the check relies on its size, and ReadGenotypes maps it later.
  if (fd < 0 || fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    if (fd >= 0) close(fd);
    RaiseError("Couldn't open genotype file %s", bed.c_str());
  }
  unsigned char magic[3] = {0, 0, 0};
  // A failed or short read gives a count other than 3, which CheckBed refuses.
  const ssize_t got = pread(fd, magic, 3, 0);
  close(fd);
  CheckBed(magic, got, static_cast<long long>(status.st_size), pedigree);
}

void PlinkFileset::OpenInMemory(std::string_view famText, std::string_view bimText,
                                std::string_view bedBytes, const ChromosomeChoice& chromosomes,
                                Pedigree& pedigree) {
  ReadFam(famText, pedigree);
  LineSource lines(bimText.data(), bimText.size());
  ReadBim(lines, chromosomes);
  const long long size = static_cast<long long>(bedBytes.size());
  // With fewer than 3 bytes the true count is passed on, so CheckBed stops before it compares
  // bytes that are not there.
  CheckBed(reinterpret_cast<const unsigned char*>(bedBytes.data()), size < 3 ? size : 3, size,
           pedigree);
  // Only the pointer is kept. Being set, it makes ReadGenotypes use these bytes instead of mapping
  // the file.
  bedInMemory = reinterpret_cast<const uint8_t*>(bedBytes.data());
}

void PlinkFileset::ReadFam(std::string_view text, Pedigree& pedigree) {
  // The .fam's persons with no data columns: the phenotype is not read.
  BuildLoadLayout(pedigree, 0, 0);
  RaiseIfError(pedigree.ReadText(text.data(), text.size()));
  std::vector<std::pair<std::string, std::string>> ids = FamIdentifiers(text, fam);
  // The text was split twice, by the pedigree reader and by FamIdentifiers. Unequal counts would
  // mean that .fam lines and persons cannot be matched one to one.
  if (static_cast<int>(ids.size()) != pedigree.personCount)
    RaiseError("Couldn't read pedigree file %s", fam.c_str());
  rowOfFamLine.resize(ids.size());
  TirveshString familyId, personId;
  for (size_t i = 0; i < ids.size(); i++) {
    familyId.Assign(ids[i].first.c_str());
    personId.Assign(ids[i].second.c_str());
    Person* person = pedigree.FindPerson(familyId, personId, pedigree.personCount);
    if (person == nullptr) RaiseError("Couldn't read pedigree file %s", fam.c_str());
    // The .bed stores samples in .fam order, while the pedigree may order its persons differently.
    // If the second .fam person has pedigree index 5, entry 1 holds 5.
    rowOfFamLine[i] = person->pedigreeIndex;
  }
}

void PlinkFileset::ReadBim(LineSource& lines, const ChromosomeChoice& chromosomes) {
  char* line = nullptr;
  int length = 0;
  int lineNumber = 0;
  // Both results start afresh, so opening again does not add to an earlier count.
  markers = 0;
  chosen.clear();
  std::string lastName;
  bool lastIncluded = false;
  while (lines.Next(&line, &length)) {
    lineNumber++;
    std::vector<std::string_view> fields = Fields(line, " \t\r\n\f", 6);
    if (fields.empty()) continue;
    if (fields.size() < 6)
      RaiseError("Marker file %s, line %d: expected 6 columns (chromosome, marker, position, "
                 "base-pair position, two alleles), found %d",
                 bim.c_str(), lineNumber, static_cast<int>(fields.size()));
    // The choice is asked for only when the chromosome name changes from one line to the next; a
    // run of markers on one chromosome reuses the answer.
    if (fields[0] != lastName || markers == 0) {
      lastName.assign(fields[0]);
      lastIncluded = chromosomes.Includes(lastName, true);
    }
    // The index counts marker lines from 0 and skips blank ones, unlike lineNumber, because it
    // selects a row of the .bed. Markers on chromosomes 1, 2, 1 with only 1 chosen give 0 and 2.
    if (lastIncluded) chosen.push_back(markers);
    // Tested before the increment, so the int cannot overflow.
    if (markers == INT_MAX)
      RaiseError("Marker file %s holds more than %d markers", bim.c_str(), INT_MAX);
    markers++;
  }
  // A read error also ends the loop, and without this test a partial marker list would pass as
  // complete.
  if (lines.ReadFailed()) RaiseError("Couldn't read marker file %s", bim.c_str());
  const std::string what = "marker file " + bim;
  ReportNoText(lines, what.c_str());
  if (static_cast<int64_t>(chosen.size()) > MaxPairMarkers)
    RaiseError("The marker file %s chooses %lld markers, but at most %lld can be compared.",
               bim.c_str(), static_cast<long long>(chosen.size()),
               static_cast<long long>(MaxPairMarkers));
}

void PlinkFileset::CheckBed(const unsigned char* magic, long long magicBytes, long long size,
                            const Pedigree& pedigree) const {
  if (magicBytes != 3 || std::memcmp(magic, bedMagic, 3) != 0)
    RaiseError("%s is not a PLINK .bed file in SNP-major order "
               "(its first three bytes must be 6c 1b 01)",
               bed.c_str());
  // A byte holds four genotypes and each marker starts on a new byte, so the division rounds up: 5
  // persons take 2 bytes, and 10 markers then need 3 + 20 = 23 bytes in all. The arithmetic is in
  // long long because the product can exceed an int.
  const long long rowBytes = (static_cast<long long>(pedigree.personCount) + 3) / 4;
  const long long expected = 3 + rowBytes * markers;
  if (size != expected)
    RaiseError("%s holds %lld bytes, but the %d persons of %s and the %d markers of %s need "
               "%lld: the file is %s, or the .fam or .bim does not belong to it",
               bed.c_str(), size, pedigree.personCount, fam.c_str(), markers, bim.c_str(),
               expected, size < expected ? "truncated" : "longer");
}

GenotypeMatrix PlinkFileset::ReadGenotypes(const Pedigree& pedigree, int threads,
                                           ProgressSink* progress) const {
  const int samples = static_cast<int>(rowOfFamLine.size());
  GenotypeMatrix matrix = GenotypeMatrix::WithPlanesUnset(pedigree.personCount, ChosenMarkers(), 0);
  const size_t rowBytes = (static_cast<size_t>(samples) + 3) / 4;
  // With no kept marker or no person there is nothing to fill, and the file is not mapped.
  if (chosen.empty() || samples == 0) return matrix;
  // Declared outside the branch so that the mapping lasts until the planes are filled; the row
  // pointers lead into it.
  std::unique_ptr<MappedFile> file;
  const uint8_t* bytes = bedInMemory;
  if (bytes == nullptr) {
    file = std::make_unique<MappedFile>(bed, 3 + rowBytes * static_cast<size_t>(markers));
    bytes = file->Bytes();
  }
  std::vector<const uint8_t*> rows(chosen.size());
  for (size_t i = 0; i < chosen.size(); i++) {
    // Skips the 3 magic bytes and the rows before this marker: with 2 bytes a row, marker 3 starts
    // at byte 9. CheckBed has made sure that the size fits these offsets.
    rows[i] = bytes + 3 + rowBytes * static_cast<size_t>(chosen[i]);
  }
  FillPlanesFromSnpMajor(rows, samples, rowOfFamLine, threads, matrix, progress);
  return matrix;
}

}  // namespace pelmark
