// The batch tool's pair table lines.
#include "batch/PairTexts.h"

#include <charconv>
#include <cstring>
#include <string_view>

#include "analysis/PairList.h"
#include "lib/ExactScaling.h"
#include "pedigree/Person.h"

namespace pelmark::batch {

namespace {

// The two digits of 0 to 99, one after another ("00" to "99").
struct TwoDigitTable {
  char digits[200] = {};

  constexpr TwoDigitTable() {
    for (int i = 0; i < 100; i++) {
      digits[2 * i] = static_cast<char>('0' + i / 10);
      digits[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
  }
};

constexpr TwoDigitTable twoDigits;

// Writes value (below 100) as two digits.
inline char* WriteTwoDigits(uint32_t value, char* out) {
  std::memcpy(out, twoDigits.digits + 2 * value, 2);
  return out + 2;
}

}  // namespace

// As std::to_chars with chars_format::fixed and precision 6. A table line
// holds seven such numbers and a large table hundreds of millions, so the
// common case skips the general conversion: a finite
// value m * 2^e (m the 53-bit significand) with -e below 128 is exactly
// m * 10^6 / 2^-e millionths, which fits in 128 bits and is rounded to the
// nearest, ties to even, as the library rounds. Other values take the
// library's way. (Hot: one call per number of the table.)
char* WriteSixDecimals(double value, char* out, char* end) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  const int biased = static_cast<int>((bits >> 52) & 0x7ff);
  const bool negative = (bits >> 63) != 0;
  if ((bits << 1) == 0) {  // zero, with its sign
    if (negative) *out++ = '-';
    std::memcpy(out, "0.000000", 8);
    return out + 8;
  }
  // |value| = significand / 2^shift; subnormals, infinities, NaNs and
  // values from 2^53 on are left to the library.
  const int shift = 1075 - biased;
  if (biased == 0 || biased == 0x7ff || shift < 0 || shift > 127) {
    return std::to_chars(out, end, value, std::chars_format::fixed, 6).ptr;
  }
  const uint64_t significand = (bits & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52);
  const WideUnsigned exact = ScaledAndRounded(significand, shift, 1000000u);
  if (negative) *out++ = '-';
  // Values below about 1.8e13 have fewer than 2^64 millionths.
  uint64_t whole;
  uint32_t part;
  if ((exact >> 64) == 0) {
    const uint64_t millionths = static_cast<uint64_t>(exact);
    whole = millionths / 1000000u;
    part = static_cast<uint32_t>(millionths % 1000000u);
  } else {
    whole = static_cast<uint64_t>(exact / 1000000u);
    part = static_cast<uint32_t>(exact % 1000000u);
  }
  // Most values in a table are below 100.
  if (whole < 10) {
    *out++ = static_cast<char>('0' + whole);
  } else if (whole < 100) {
    out = WriteTwoDigits(static_cast<uint32_t>(whole), out);
  } else {
    out = std::to_chars(out, end, whole).ptr;
  }
  *out++ = '.';
  out = WriteTwoDigits(part / 10000, out);
  out = WriteTwoDigits(part / 100 % 100, out);
  return WriteTwoDigits(part % 100, out);
}

namespace {

// familyId, a tab and personId, as the table shows a person.
std::string TableIdentifiers(const Person& person) {
  return std::string(person.familyId.Text()) + '\t' + person.personId.Text();
}

}  // namespace

PersonTexts::PersonTexts(const Pedigree* pedigree, std::string (*textOf)(const Person&)) {
  const int persons = pedigree != nullptr ? pedigree->personCount : 0;
  starts.reserve(persons + 1);
  for (int p = 0; p < persons; p++) {
    starts.push_back(texts.size());
    texts += textOf(*pedigree->persons[p]);
  }
  starts.push_back(texts.size());
}

PairTableLines::PairTableLines(const PairStore& store, const EvidenceSource& evidence)
    : evidence(evidence), identifiers(store.pedigree.get(), TableIdentifiers) {}

void PairTableLines::Prefetch(const PairRecord& record) const {
  evidence.Prefetch(record);
  __builtin_prefetch(identifiers.Of(record.person1).data());
  __builtin_prefetch(identifiers.Of(record.person2).data());
}

void PairTableLines::Append(const PairRecord& record, std::string* text) const {
  const PairEvidence pairEvidence = evidence.Of(record);
  const char* relationship = RelationshipName(record.relationship);
  text->append(identifiers.Of(record.person1));
  *text += '\t';
  text->append(identifiers.Of(record.person2));
  // The numbers go through a buffer with room for the longest of them
  // (a double in fixed notation takes at most 309 digits before the
  // point).
  char numbers[4096];
  char* const end = numbers + sizeof(numbers);
  char* out = numbers;
  *out++ = '\t';
  out = std::to_chars(out, end, static_cast<uint32_t>(record.markers)).ptr;
  *out++ = '\t';
  out = WriteSixDecimals(IbsMean(record), out, end);
  *out++ = '\t';
  out = WriteSixDecimals(IbsStdDev(record), out, end);
  *out++ = '\t';
  const size_t nameLength = std::strlen(relationship);
  std::memcpy(out, relationship, nameLength);
  out += nameLength;
  *out++ = '\t';
  out = WriteSixDecimals(record.score, out, end);
  for (uint32_t count : {pairEvidence.ibs.ibs0, pairEvidence.ibs.ibs1, pairEvidence.ibs.ibs2,
                         pairEvidence.kin.markers}) {
    *out++ = '\t';
    out = std::to_chars(out, end, count).ptr;
  }
  for (double value : {pairEvidence.hethetShare, pairEvidence.ibs0Share, pairEvidence.kinship,
                       pairEvidence.expectedKinship}) {
    *out++ = '\t';
    out = WriteSixDecimals(value, out, end);
  }
  *out++ = '\t';
  const char* degree = DegreeName(pairEvidence.inferred);
  const size_t degreeLength = std::strlen(degree);
  std::memcpy(out, degree, degreeLength);
  out += degreeLength;
  std::memcpy(out, pairEvidence.flagged ? "\t1\n" : "\t0\n", 3);
  out += 3;
  text->append(numbers, out);
}

PairSummaryLines::PairSummaryLines(const PairStore& store)
    : labels(store.pedigree.get(), PersonLabelText) {}

namespace {

// Appends field right-aligned in width (a longer one whole), as printf's
// "%10s" writes it.
void AppendAligned(std::string_view field, size_t width, std::string* text) {
  if (field.size() < width) text->append(width - field.size(), ' ');
  text->append(field);
}

// A number of the summary with two decimals, as FormatFixed writes it.
std::string_view TwoDecimals(double value, char (&room)[CommonFixedLength], std::string* other) {
  if (const char* end = WriteCommonFixed(value, 2, room)) {
    return std::string_view(room, static_cast<size_t>(end - room));
  }
  *other = FormatFixed(value, 2).Text();
  return *other;
}

}  // namespace

void PairSummaryLines::Append(const PairRecord& record, std::string* text) const {
  AppendAligned(labels.Of(record.person1), 10, text);
  *text += ' ';
  AppendAligned(labels.Of(record.person2), 10, text);
  *text += ' ';
  char markers[16];
  const char* markersEnd =
      std::to_chars(markers, markers + sizeof markers, static_cast<uint32_t>(record.markers)).ptr;
  AppendAligned(std::string_view(markers, static_cast<size_t>(markersEnd - markers)), 10, text);
  *text += ' ';
  char mean[CommonFixedLength], deviation[CommonFixedLength];
  std::string otherMean, otherDeviation;
  AppendAligned(TwoDecimals(IbsMean(record), mean, &otherMean), 10, text);
  *text += ' ';
  AppendAligned(TwoDecimals(IbsStdDev(record), deviation, &otherDeviation), 10, text);
  *text += ' ';
  AppendAligned(RelationshipName(record.relationship), 15, text);
  *text += '\n';
}

}  // namespace pelmark::batch
