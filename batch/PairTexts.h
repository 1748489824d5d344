// PairTexts: the batch tool's two lists of pairs as text.
//
// The summary is the details window's pair summary file, byte for byte:
// its header line, then one PairSummaryLine of MakePairRow per pair. The
// table is for programs: tab-separated, one header line, identifiers as in
// the file and numbers with six decimals.
#ifndef PELMARK_BATCH_PAIRTEXTS_H_
#define PELMARK_BATCH_PAIRTEXTS_H_

#include <string>
#include <string_view>
#include <vector>

// PairTableHeader, AppendPairTableLine and FormatSixDecimals: the table's
// texts, shared with the details window.
#include "analysis/PairTable.h"

namespace pelmark::batch {

// One text per person of a pedigree, kept side by side in one string, so
// that a line of a list of millions reads no Person object.
class PersonTexts {
 public:
  // textOf(person) for every person of the pedigree (none without one).
  PersonTexts(const Pedigree* pedigree, std::string (*textOf)(const Person&));

  // The text of the person at pedigree index `person`.
  std::string_view Of(size_t person) const {
    return std::string_view(texts).substr(starts[person], starts[person + 1] - starts[person]);
  }

 private:
  std::string texts;           // every person's text, one after another
  std::vector<size_t> starts;  // by person index, and the end
};

// The table lines of the pairs of one store, byte for byte those of
// AppendPairTableLine, made faster for tables of millions of lines: each
// person's identifiers are kept side by side, so a line reads no Person
// object, and the numbers are written without temporary strings. The store
// and the evidence source must outlive it; Append may be called from
// several threads at once.
class PairTableLines {
 public:
  PairTableLines(const PairStore& store, const EvidenceSource& evidence);

  // Appends the line of record to *text.
  void Append(const PairRecord& record, std::string* text) const;
  // Asks the processor for what Append(record) will read (as
  // EvidenceSource::Prefetch).
  void Prefetch(const PairRecord& record) const;

 private:
  const EvidenceSource& evidence;
  const PersonTexts identifiers;  // "FID\tIID" of every person
};

// The summary lines of the pairs of one store, byte for byte those of
// PairSummaryLine(MakePairRow(store.Summary(record)).text), made without a
// string per field: each person's label is made once, and the numbers are
// written in place. Append may be called from several threads at once.
class PairSummaryLines {
 public:
  explicit PairSummaryLines(const PairStore& store);

  // Appends the line of record to *text.
  void Append(const PairRecord& record, std::string* text) const;

 private:
  const PersonTexts labels;  // PersonLabelText of every person
};

// Writes FormatSixDecimals(value) at out (with room up to end, 320 bytes
// are always enough) and returns the end of the text. Exact: the common
// values are worked out in integers, correctly rounded with ties to even
// as the library rounds; the others go through the library.
char* WriteSixDecimals(double value, char* out, char* end);

}  // namespace pelmark::batch

#endif  // PELMARK_BATCH_PAIRTEXTS_H_
