// The reader of Linkage-format pedigree files: one line per person with
// family, individual, father, mother and sex, then the data columns of the
// pedigree's layout. Every problem raises an Error (RaiseError).
//
// The reader runs over every byte of files of hundreds of megabytes, so it
// avoids a string object per token: lines come in place from a LineSource
// (large block reads), each line is split once into spans of its bytes, and
// the fields are parsed straight from those bytes.
#include <sys/stat.h>

#include <cctype>
#include <cstdint>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

#include "lib/Error.h"
#include "lib/LineSource.h"
#include "pedigree/Pedigree.h"

namespace pelmark {

namespace {

const char* const internalErrorMessage = "Inconsistent Pedigree Description -- Internal Error";

// How often the reader asks whether to stop: after this many lines or this
// many bytes, whichever comes first (a few milliseconds of reading).
const int StopCheckLines = 4096;
const int64_t StopCheckBytes = int64_t{1} << 20;

// One field of a line: the bytes [begin, end), never empty, never holding a
// zero byte.
struct Token {
  const char* begin;
  const char* end;

  int Length() const { return static_cast<int>(end - begin); }
};

// Byte classes of the tokeniser. The separators are space, tab, LF, CR, form
// feed and '/'; the zero byte that LineSource puts after a line stops the
// scan (a line holds no other zero byte).
enum ByteClass : unsigned char { TokenByte = 0, SeparatorByte = 1, LineEndByte = 2 };

struct ByteClasses {
  unsigned char of[256] = {};

  constexpr ByteClasses() {
    for (unsigned char c : {' ', '\t', '\n', '\r', '\f', '/'}) of[c] = SeparatorByte;
    of[0] = LineEndByte;
  }
};

constexpr ByteClasses byteClasses;

// Splits the zero-terminated line at runs of separators into at most limit
// tokens; returns how many it found. Fewer than limit means the line holds
// no more. Runs for every byte of the file, hence the table and the
// terminator as the only bound.
int SplitLine(const char* line, int limit, Token* tokens) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(line);
  int count = 0;
  while (count < limit) {
    while (byteClasses.of[*p] == SeparatorByte) p++;
    if (byteClasses.of[*p] == LineEndByte) break;
    const unsigned char* start = p;
    while (byteClasses.of[*p] == TokenByte) p++;
    tokens[count++] = {reinterpret_cast<const char*>(start), reinterpret_cast<const char*>(p)};
  }
  return count;
}

// The token equals "end" ignoring case (CompareNoCase: only a-z fold).
bool IsEndToken(const Token& token) {
  if (token.Length() != 3) return false;
  const char* end = "END";
  for (int i = 0; i < 3; i++) {
    char c = token.begin[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != end[i]) return false;
  }
  return true;
}

// An integer token read the way atol reads it (leading white space, an
// optional sign, then the leading decimal digits; no digits give 0), but
// without atol's undefined behaviour on overflow: values beyond the range of
// long saturate. Written out because it runs for every allele of the file.
long ReadLong(const Token& token) {
  const char* c = token.begin;
  const char* end = token.end;
  while (c < end && (*c == ' ' || (*c >= '\t' && *c <= '\r'))) c++;
  const bool negative = c < end && *c == '-';
  if (c < end && (*c == '-' || *c == '+')) c++;
  // Accumulate toward the sign so that LONG_MIN itself fits.
  long value = 0;
  for (; c < end && *c >= '0' && *c <= '9'; c++) {
    const int digit = *c - '0';
    if (negative) {
      if (value < (LONG_MIN + digit) / 10) return LONG_MIN;
      value = value * 10 - digit;
    } else {
      if (value > (LONG_MAX - digit) / 10) return LONG_MAX;
      value = value * 10 + digit;
    }
  }
  return value;
}

// As ReadLong, saturated to the range of int, so that a huge number never
// wraps around to a small one (4294967297 must not read as 1).
int ReadInt(const Token& token) {
  long value = ReadLong(token);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

// An allele, or -1 when the token is a number outside 0 to INT_MAX (a
// larger one cannot be kept apart from its neighbours, a negative one is
// no allele). A single digit, by far the most common allele token, is read
// at once; anything else as ReadLong reads it.
inline int ReadAllele(const Token& token) {
  const unsigned digit = static_cast<unsigned char>(token.begin[0]) - unsigned{'0'};
  if (token.end - token.begin == 1 && digit <= 9) return static_cast<int>(digit);
  const long value = ReadLong(token);
  return value < 0 || value > INT_MAX ? -1 : static_cast<int>(value);
}

[[noreturn]] void ReportAllele(const MarkerRegistry& registry, int column, int marker,
                               const Person& person, const Token& token) {
  RaiseError(
      "Allele out of range - Col %d, Marker %s\n"
      "Family: %s  Individual: %s  Allele: %.*s\n"
      "Alleles are numbered from 1 to 2147483647 (0 for untyped)",
      column, registry.markerNames[marker].Text(), person.familyId.Text(),
      person.personId.Text(), token.Length(), token.begin);
}

// The sex a token states, or none when it is none of 0, 1, 2.
std::optional<Sex> ReadSex(const Token& token) {
  switch (token.begin[0]) {
    case '1': case 'M': case 'm': return Sex::Male;
    case '2': case 'F': case 'f': return Sex::Female;
    case '?': case 'X': case 'x': return Sex::Unknown;
  }
  long value = ReadLong(token);
  if (value < 0 || value > 2) return std::nullopt;
  return static_cast<Sex>(value);
}

// Affection status of a token, or -1 when it is none of 0, 1, 2.
int ReadAffection(const Token& token) {
  switch (toupper(static_cast<unsigned char>(token.begin[0]))) {
    case '1': case 'N': case 'U': return 1;
    case '2': case 'A': case 'D': case 'Y': return 2;
  }
  long value = ReadLong(token);
  return value >= 0 && value <= 2 ? static_cast<int>(value) : -1;
}

int ReadZygosity(const Token& token) {
  switch (token.begin[0]) {
    case 'D': case 'd': return 2;
    case 'M': case 'm': return 1;
  }
  return ReadInt(token);
}

// A trait or covariate value: the missing-value code, or a number that
// takes up the whole token; anything else is MissingValue. The token is
// copied into scratch for strtod, which needs a terminated text.
double ReadValue(const Token& token, TirveshString& scratch) {
  scratch.Assign(token.begin, token.Length());
  if (strcmp(scratch.Text(), MissingValueCode) == 0) return MissingValue;
  char* end = nullptr;
  double value = strtod(scratch.Text(), &end);
  if (end == scratch.Text() || *end != '\0') return MissingValue;
  return value;
}

bool SameUnorderedPair(const AllelePair& stored, int a, int b) {
  return (stored.allele1 == a && stored.allele2 == b) ||
         (stored.allele1 == b && stored.allele2 == a);
}

// Ends the program when the layout's arrays do not cover every column it
// counts, a column has an unknown code, or a column names a registry entry
// that does not exist. Checked once per read, so that the per-line code can
// trust the layout. Returns the genotype slots a person needs for the
// layout: the largest marker index it names plus one (0 without markers).
int CheckLayout(const PedigreeDescription& columns, const MarkerRegistry& registry) {
  if (columns.columnCount < 0 ||
      static_cast<int>(columns.columnTypes.size()) < columns.columnCount ||
      columns.columnIndexes.Count() < columns.columnCount)
    RaiseError("%s", internalErrorMessage);
  int genotypeSlots = 0;
  for (int c = 0; c < columns.columnCount; c++) {
    int registered;
    switch (columns.columnTypes[c]) {
      case ColumnType::Marker: registered = registry.markerCount; break;
      case ColumnType::Trait: registered = registry.traitCount; break;
      case ColumnType::Affection: registered = registry.affectionCount; break;
      case ColumnType::Covariate: registered = registry.covariateCount; break;
      case ColumnType::Skip:
      case ColumnType::Zygosity:
      case ColumnType::End:
        continue;
      default:
        RaiseError("%s", internalErrorMessage);
    }
    const int index = columns.columnIndexes[c];
    if (index < 0 || index >= registered) RaiseError("%s", internalErrorMessage);
    if (columns.columnTypes[c] == ColumnType::Marker && index >= genotypeSlots)
      genotypeSlots = index + 1;
  }
  return genotypeSlots;
}

// Stores the data columns of one line (tokens from the sixth on) in person.
// REQUIRES: the layout passed CheckLayout and the line holds the tokens it
// asks for; person's arrays cover the layout.
void ReadDataColumns(const PedigreeDescription& columns, const MarkerRegistry& registry,
                     const Token* tokens, Person& person, TirveshString& scratch) {
  const char* familyId = person.familyId.Text();
  const char* personId = person.personId.Text();
  int t = 5;
  for (int c = 0; c < columns.columnCount; c++) {
    int x = columns.columnIndexes[c];
    switch (columns.columnTypes[c]) {
      case ColumnType::Skip:
        t++;
        break;
      case ColumnType::Marker: {
        int a = ReadAllele(tokens[t]);
        if (a < 0) ReportAllele(registry, c, x, person, tokens[t]);
        t++;
        int b = ReadAllele(tokens[t]);
        if (b < 0) ReportAllele(registry, c, x, person, tokens[t]);
        t++;
        AllelePair& stored = person.genotypes[x];
        bool typed = a != 0 && b != 0;
        if (stored.IsTyped() && typed && !SameUnorderedPair(stored, a, b))
          RaiseError(
              "Conflict with previous genotype - Col %d, Marker %s\n"
              "Family: %s  Individual: %s  Old: %d/%d New: %d/%d",
              c, registry.markerNames[x].Text(), familyId, personId, stored.allele1,
              stored.allele2, a, b);
        if (typed) {
          stored.allele1 = a;
          stored.allele2 = b;
        }
        break;
      }
      case ColumnType::Trait: {
        double value = ReadValue(tokens[t++], scratch);
        double& stored = person.traits[x];
        if (stored != MissingValue && value != MissingValue && stored != value)
          RaiseError(
              "Conflict with previous phenotype - Col %d, Trait %s\n"
              "Family: %s  Individual: %s  Old: %f New: %f",
              c, registry.traitNames[x].Text(), familyId, personId, stored, value);
        if (value != MissingValue) stored = value;
        break;
      }
      case ColumnType::Affection: {
        const Token& token = tokens[t++];
        int status = ReadAffection(token);
        const char* name = registry.affectionNames[x].Text();
        if (status < 0)
          RaiseError(
              "Incorrect formating for affection status Col %d, Affection %s\n"
              "Family: %s  Individual: %s  Status: %.*s",
              c, name, familyId, personId, token.Length(), token.begin);
        int& stored = person.affections[x];
        if (stored != 0 && status != 0 && stored != status)
          RaiseError(
              "Conflict with previous affection status - Col %d, Affection %s\n"
              "Family: %s  Individual: %s  Old: %d New: %d",
              c, name, familyId, personId, stored, status);
        if (status != 0) stored = status;
        break;
      }
      case ColumnType::Covariate: {
        double value = ReadValue(tokens[t++], scratch);
        double& stored = person.covariates[x];
        if (stored != MissingValue && value != MissingValue && stored != value)
          RaiseError(
              "Conflict with previous value - Col %d, Covariate %s\n"
              "Family: %s  Individual: %s  Old: %f New: %f",
              c, registry.covariateNames[x].Text(), familyId, personId, stored, value);
        if (value != MissingValue) stored = value;
        break;
      }
      case ColumnType::Zygosity: {
        int zygosity = ReadZygosity(tokens[t++]);
        if (person.zygosity != 0 && person.zygosity != zygosity)
          RaiseError(
              "Conflict with previous zygosity - Column %d in pedigree\n"
              "Family: %s  Individual: %s  Old: %d New: %d\n",
              c, familyId, personId, person.zygosity, zygosity);
        person.zygosity = zygosity;
        break;
      }
      case ColumnType::End:
        break;
    }
  }
}

bool IsDirectory(FILE* file) {
  struct stat status;
  return fstat(fileno(file), &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

ErrorOutcome Pedigree::LoadFile(const char* fileName, const StopRequest& stop) {
  FILE* input = fopen(fileName, "r");
  // A directory opens for reading on some systems but yields no lines.
  if (input != nullptr && IsDirectory(input)) {
    fclose(input);
    input = nullptr;
  }
  if (input == nullptr) {
    return CatchErrors([&] { RaiseError("Couldn't open pedigree file %s", fileName); });
  }
  ErrorOutcome outcome = ReadFile(input, stop);
  fclose(input);
  return outcome;
}

ErrorOutcome Pedigree::ReadFile(FILE* input, const StopRequest& stop) {
  return CatchErrors([&] {
    LineSource lines(input);
    ReadLines(lines, stop);
  });
}

ErrorOutcome Pedigree::ReadText(const char* data, size_t size, const StopRequest& stop) {
  return CatchErrors([&] {
    LineSource lines(data, size);
    ReadLines(lines, stop);
  });
}

void Pedigree::ReadLines(LineSource& lines, const StopRequest& stop) {
  // New persons get genotype slots for this layout's markers only, not for
  // every marker an earlier, wider load registered.
  const int genotypeSlots = CheckLayout(columns, registry);

  const int required = columns.LineTokenCount();
  const int earlierCount = personCount;
  // A large file's genotypes take hundreds of megabytes, which the system
  // hands out while the lines are read.
  BlockArena::FillingAhead filling(genotypeStore);
  std::vector<Token> tokens(static_cast<size_t>(required));
  TirveshString familyKey;
  TirveshString personKey;
  TirveshString scratch;
  char* line = nullptr;
  int length = 0;
  int linesToCheck = StopCheckLines;
  int64_t bytesToCheck = StopCheckBytes;

  for (;;) {
    if (!lines.Next(&line, &length)) {
      // A read error never reaches the end of the file; report it.
      if (lines.ReadFailed()) RaiseError("Couldn't read pedigree file");
      ReportNoText(lines, "pedigree file");
      break;
    }
    bytesToCheck -= length + 1;
    if (--linesToCheck == 0 || bytesToCheck <= 0) {
      if (StopAsked(stop)) RaiseCancelled();
      linesToCheck = StopCheckLines;
      bytesToCheck = StopCheckBytes;
    }
    // Only the tokens the layout uses are split off; a shorter count means
    // the line holds no more.
    const int count = SplitLine(line, required, tokens.data());

    if (count == 0) continue;
    if (IsEndToken(tokens[0])) break;
    if (count < required)
      RaiseError(
          "Loading Pedigree...\nThe following line includes too few data items:\n"
          "[Expecting %d columns, but read %d columns]\n%s\n",
          required, count, line);

    Person* person = nullptr;
    if (earlierCount > 0) {
      familyKey.Assign(tokens[0].begin, tokens[0].Length());
      personKey.Assign(tokens[1].begin, tokens[1].Length());
      person = FindPerson(familyKey, personKey, earlierCount);
    }
    if (person == nullptr) {
      if (personCount == personCapacity) GrowPersons();
      AllelePair* genotypes = static_cast<AllelePair*>(
          genotypeStore.Allocate(sizeof(AllelePair) * static_cast<size_t>(genotypeSlots)));
      person = new Person(registry, genotypes, genotypeSlots);
      persons[personCount++] = person;
    } else {
      // Names registered since the earlier read need room in its arrays.
      person->CoverRegistry(registry);
    }

    person->familyId.Assign(tokens[0].begin, tokens[0].Length());
    person->personId.Assign(tokens[1].begin, tokens[1].Length());
    person->fatherId.Assign(tokens[2].begin, tokens[2].Length());
    person->motherId.Assign(tokens[3].begin, tokens[3].Length());
    const std::optional<Sex> sex = ReadSex(tokens[4]);
    if (!sex)
      RaiseError(
          "Can't interpret the sex of individual #%d\n"
          "Family: %s  Individual: %s  Sex Code: %.*s",
          personCount, person->familyId.Text(), person->personId.Text(), tokens[4].Length(),
          tokens[4].begin);
    person->sex = *sex;
    // "0" stands for a missing parent: a person of that name would become
    // the parent of every founder of the family.
    if (tokens[1].Length() == 1 && tokens[1].begin[0] == '0')
      RaiseError(
          "Can't use 0 as the identifier of individual #%d: 0 marks a missing parent\n"
          "Family: %s  Individual: %s",
          personCount, person->familyId.Text(), person->personId.Text());

    ReadDataColumns(columns, registry, tokens.data(), *person, scratch);
    // Blanks after a data line are passed over, as the reader always has:
    // a line shown in a message after a data line starts at its first
    // non-blank character.
    lines.SkipBlanks();
  }

  PrepareOrRaise();
}

void Pedigree::GrowPersons() {
  if (personCapacity == INT_MAX) RaiseError("Out of memory");
  int newCapacity = personCapacity > INT_MAX / 2 ? INT_MAX : personCapacity * 2;
  Person** larger = new (std::nothrow) Person*[newCapacity];
  if (larger == nullptr) RaiseError("Out of memory");
  memcpy(larger, persons, sizeof(Person*) * static_cast<size_t>(personCount));
  delete[] persons;
  persons = larger;
  personCapacity = newCapacity;
}

}  // namespace pelmark
