// The reader of Linkage-format pedigree files: one line per person with
// family, individual, father, mother and sex, then the data columns of the
// pedigree's layout. Every problem ends the program through FatalError.
#include <sys/stat.h>

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

#include "lib/FatalError.h"
#include "lib/StringArray.h"
#include "pedigree/Pedigree.h"

namespace {

const char* const tokenSeparators = " \t\n\r\f/";

const char* const internalErrorMessage = "Inconsistent Pedigree Description -- Internal Error";

// An integer token read the way atol reads it (leading white space, an
// optional sign, then the leading decimal digits; no digits give 0), but
// without atol's undefined behaviour on overflow: values beyond the range of
// long saturate. Written out because it runs for every allele of the file.
long ReadLong(const TirveshString& token) {
  const char* c = token.Text();
  while (*c == ' ' || (*c >= '\t' && *c <= '\r')) c++;
  const bool negative = *c == '-';
  if (*c == '-' || *c == '+') c++;
  // Accumulate toward the sign so that LONG_MIN itself fits.
  long value = 0;
  for (; *c >= '0' && *c <= '9'; c++) {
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
int ReadInt(const TirveshString& token) {
  long value = ReadLong(token);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

// Sex code of a token, or -1 when it is none of 0, 1, 2.
int ReadSex(const TirveshString& token) {
  switch (token[0]) {
    case '1': case 'M': case 'm': return SexMale;
    case '2': case 'F': case 'f': return SexFemale;
    case '?': case 'X': case 'x': return SexUnknown;
  }
  long value = ReadLong(token);
  return value >= 0 && value <= 2 ? static_cast<int>(value) : -1;
}

// Affection status of a token, or -1 when it is none of 0, 1, 2.
int ReadAffection(const TirveshString& token) {
  switch (toupper(static_cast<unsigned char>(token[0]))) {
    case '1': case 'N': case 'U': return 1;
    case '2': case 'A': case 'D': case 'Y': return 2;
  }
  long value = ReadLong(token);
  return value >= 0 && value <= 2 ? static_cast<int>(value) : -1;
}

int ReadZygosity(const TirveshString& token) {
  switch (token[0]) {
    case 'D': case 'd': return 2;
    case 'M': case 'm': return 1;
  }
  return ReadInt(token);
}

// A trait or covariate value: the missing-value code, or a number that
// takes up the whole token; anything else is MissingValue.
double ReadValue(const TirveshString& token) {
  if (strcmp(token.Text(), PedigreeGlobals::missingValueCode.Text()) == 0) return MissingValue;
  char* end = nullptr;
  double value = strtod(token.Text(), &end);
  if (end == token.Text() || *end != '\0') return MissingValue;
  return value;
}

bool SameUnorderedPair(const AllelePair& stored, int a, int b) {
  return (stored.allele1 == a && stored.allele2 == b) ||
         (stored.allele1 == b && stored.allele2 == a);
}

// Ends the program when the layout's arrays do not cover every column it
// counts, a column has an unknown code, or a column names a registry entry
// that does not exist. Checked once per read, so that the per-line code can
// trust the layout.
void CheckLayout(const PedigreeDescription& columns) {
  if (columns.columnCount < 0 || columns.columnTypes.Count() < columns.columnCount ||
      columns.columnIndexes.Count() < columns.columnCount)
    FatalError("%s", internalErrorMessage);
  for (int c = 0; c < columns.columnCount; c++) {
    int registered;
    switch (columns.columnTypes[c]) {
      case ColumnMarker: registered = PedigreeGlobals::markerCount; break;
      case ColumnTrait: registered = PedigreeGlobals::traitCount; break;
      case ColumnAffection: registered = PedigreeGlobals::affectionCount; break;
      case ColumnCovariate: registered = PedigreeGlobals::covariateCount; break;
      case ColumnSkip:
      case ColumnZygosity:
      case ColumnEnd:
        continue;
      default:
        FatalError("%s", internalErrorMessage);
    }
    const int index = columns.columnIndexes[c];
    if (index < 0 || index >= registered) FatalError("%s", internalErrorMessage);
  }
}

// Stores the data columns of one line (tokens from the sixth on) in person.
// REQUIRES: the layout passed CheckLayout.
void ReadDataColumns(const PedigreeDescription& columns, const StringArray& tokens,
                     Person& person) {
  const char* familyId = person.familyId.Text();
  const char* personId = person.personId.Text();
  int t = 5;
  for (int c = 0; c < columns.columnCount; c++) {
    int x = columns.columnIndexes[c];
    switch (columns.columnTypes[c]) {
      case ColumnSkip:
        t++;
        break;
      case ColumnMarker: {
        int a = ReadInt(tokens[t++]);
        int b = ReadInt(tokens[t++]);
        AllelePair& stored = person.genotypes[x];
        bool typed = a != 0 && b != 0;
        if (stored.IsTyped() && typed && !SameUnorderedPair(stored, a, b))
          FatalError(
              "Conflict with previous genotype - Col %d, Marker %s\n"
              "Family: %s  Individual: %s  Old: %d/%d New: %d/%d",
              c, PedigreeGlobals::markerNames[x].Text(), familyId, personId, stored.allele1,
              stored.allele2, a, b);
        if (typed) {
          stored.allele1 = a;
          stored.allele2 = b;
        }
        break;
      }
      case ColumnTrait: {
        double value = ReadValue(tokens[t++]);
        double& stored = person.traits[x];
        if (stored != MissingValue && value != MissingValue && stored != value)
          FatalError(
              "Conflict with previous phenotype - Col %d, Trait %s\n"
              "Family: %s  Individual: %s  Old: %f New: %f",
              c, PedigreeGlobals::traitNames[x].Text(), familyId, personId, stored, value);
        if (value != MissingValue) stored = value;
        break;
      }
      case ColumnAffection: {
        const TirveshString& token = tokens[t++];
        int status = ReadAffection(token);
        const char* name = PedigreeGlobals::affectionNames[x].Text();
        if (status < 0)
          FatalError(
              "Incorrect formating for affection status Col %d, Affection %s\n"
              "Family: %s  Individual: %s  Status: %s",
              c, name, familyId, personId, token.Text());
        int& stored = person.affections[x];
        if (stored != 0 && status != 0 && stored != status)
          FatalError(
              "Conflict with previous affection status - Col %d, Affection %s\n"
              "Family: %s  Individual: %s  Old: %d New: %d",
              c, name, familyId, personId, stored, status);
        if (status != 0) stored = status;
        break;
      }
      case ColumnCovariate: {
        double value = ReadValue(tokens[t++]);
        double& stored = person.covariates[x];
        if (stored != MissingValue && value != MissingValue && stored != value)
          FatalError(
              "Conflict with previous value - Col %d, Covariate %s\n"
              "Family: %s  Individual: %s  Old: %f New: %f",
              c, PedigreeGlobals::covariateNames[x].Text(), familyId, personId, stored, value);
        if (value != MissingValue) stored = value;
        break;
      }
      case ColumnZygosity: {
        int zygosity = ReadZygosity(tokens[t++]);
        if (person.zygosity != 0 && person.zygosity != zygosity)
          FatalError(
              "Conflict with previous zygosity - Column %d in pedigree\n"
              "Family: %s  Individual: %s  Old: %d New: %d\n",
              c, familyId, personId, person.zygosity, zygosity);
        person.zygosity = zygosity;
        break;
      }
      case ColumnEnd:
        break;
    }
  }
}

// Consumes the spaces, tabs and line breaks that follow a data line, so that
// the end of the file is noticed right after the last line.
void SkipWhitespace(FILE* input) {
  int c;
  do {
    c = fgetc(input);
  } while (c == ' ' || c == '\t' || c == '\n' || c == '\r');
  if (c != EOF) ungetc(c, input);
}

bool IsDirectory(FILE* file) {
  struct stat status;
  return fstat(fileno(file), &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

void Pedigree::LoadFile(const char* fileName) {
  FILE* input = fopen(fileName, "r");
  // A directory opens for reading on some systems but yields no lines.
  if (input != nullptr && IsDirectory(input)) {
    fclose(input);
    input = nullptr;
  }
  if (input == nullptr) FatalError("Couldn't open pedigree file %s", fileName);
  ReadFile(input);
  fclose(input);
}

void Pedigree::ReadFile(FILE* input) {
  CheckLayout(columns);

  const int required = columns.LineTokenCount();
  const int earlierCount = personCount;
  const TirveshString separators(tokenSeparators);
  TirveshString line;
  StringArray tokens;

  while (!feof(input)) {
    line.ReadLine(input);
    // A read error never reaches the end of the file; stop rather than spin.
    if (ferror(input)) FatalError("Couldn't read pedigree file");
    tokens.Clear();
    tokens.AddTokens(line, separators);

    if (tokens.Count() == 0) continue;
    if (tokens[0].CompareNoCase("end") == 0) break;
    if (tokens.Count() < required)
      FatalError(
          "Loading Pedigree...\nThe following line includes too few data items:\n"
          "[Expecting %d columns, but read %d columns]\n%s\n",
          required, tokens.Count(), line.Text());

    Person* person = FindPerson(tokens[0], tokens[1], earlierCount);
    if (person == nullptr) {
      if (personCount == personCapacity) GrowPersons();
      person = new Person;
      persons[personCount++] = person;
    } else {
      // Names registered since the earlier read need room in its arrays.
      person->CoverRegistry();
    }

    person->familyId = tokens[0];
    person->personId = tokens[1];
    person->fatherId = tokens[2];
    person->motherId = tokens[3];
    int sex = ReadSex(tokens[4]);
    if (sex < 0)
      FatalError(
          "Can't interpret the sex of individual #%d\n"
          "Family: %s  Individual: %s  Sex Code: %s",
          personCount, person->familyId.Text(), person->personId.Text(), tokens[4].Text());
    person->sex = sex;

    ReadDataColumns(columns, tokens, *person);
    SkipWhitespace(input);
  }

  Prepare();
}

void Pedigree::GrowPersons() {
  if (personCapacity == INT_MAX) FatalError("Out of memory");
  int newCapacity = personCapacity > INT_MAX / 2 ? INT_MAX : personCapacity * 2;
  Person** larger = new (std::nothrow) Person*[newCapacity];
  if (larger == nullptr) FatalError("Out of memory");
  memcpy(larger, persons, sizeof(Person*) * static_cast<size_t>(personCount));
  delete[] persons;
  persons = larger;
  personCapacity = newCapacity;
}
