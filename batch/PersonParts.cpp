// The persons and Mendel pieces of the part files.
#include "batch/PersonParts.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "batch/ExactNumbers.h"

namespace pelmark::batch {

namespace {

// "-" or "+ score position person1 person2 markers ibs1 ibs2 class flagged".
std::string PairText(bool has, const WeighedPair& pair) {
  // The leading space lets the result follow a line's earlier fields directly, so a missing pair
  // costs one mark and no number fields.
  if (!has) return " -";
  const PairRecord& r = pair.record;
  return " + " + Exact(r.score) + " " + std::to_string(pair.position) + " " +
         std::to_string(r.person1) + " " + std::to_string(r.person2) + " " +
         std::to_string(r.markers) + " " + std::to_string(r.ibs1) + " " + std::to_string(r.ibs2) +
         " " + std::to_string(ClassIndex(r.relationship)) + (pair.flagged ? " 1" : " 0");
}

// Takes one pair from the stream, leaving it just behind the pair, so that several can be read
// from one line. After "-" it succeeds with *has false and *pair untouched. Callers must give up
// on false, as *pair may then be half filled.
bool ReadPair(std::istream& in, int persons, bool* has, WeighedPair* pair) {
  std::string mark;
  if (!(in >> mark)) return false;
  *has = mark == "+";
  if (mark == "-") return true;
  if (mark != "+") return false;
  PairRecord& r = pair->record;
  uint32_t markers = 0, relationship = 0;
  int flagged = 0;
  if (!ReadExact(in, &r.score) ||
      !(in >> pair->position >> r.person1 >> r.person2 >> markers >> r.ibs1 >> r.ibs2 >>
        relationship >> flagged)) {
    return false;
  }
  // Both persons must be valid indices below the person count. The sum of ibs1 and ibs2 is taken
  // in 64 bits so that two large 32-bit counts cannot wrap round and pass: with 100 markers, 60
  // and 41 give 101 and are refused. Markers and class are checked as plain integers before they
  // go into the record.
  if (r.person1 >= static_cast<uint32_t>(persons) || r.person2 >= static_cast<uint32_t>(persons) ||
      markers == 0 || markers > MaxPairMarkers || relationship >= RelationshipClassCount ||
      uint64_t{r.ibs1} + r.ibs2 > markers) {
    return false;
  }
  r.markers = markers;
  r.relationship = ClassAt(static_cast<int>(relationship));
  pair->flagged = flagged != 0;
  return true;
}

// The count after "word " on the line at *at, moving past it.
bool ReadCount(const std::vector<std::string>& lines, size_t* at, const std::string& word,
               int64_t* count) {
  // On a missing line, another word or a negative count, *at stays where it was.
  if (*at >= lines.size()) return false;
  std::istringstream in(lines[*at]);
  std::string got;
  if (!(in >> got >> *count) || got != word || *count < 0) return false;
  ++*at;
  // True only when at least count lines are left, which lets callers size their vectors and index
  // the lines without checking again. With 10 lines and *at now 5, a count of 5 passes and 6
  // fails.
  return lines.size() - *at >= static_cast<size_t>(*count);
}

// Decides both the count on the "tallies" line and which persons get a "U" line, so the two must
// use this same test. A person failing it is read back as a default PersonTally.
bool Tallied(const PersonTally& t) {
  return t.pairs > 0 || t.hasCrossWorst || t.hasCrossIdentical || t.crossOutlying > 0;
}

}  // namespace

// The flags on the first line tell the reader which sections follow. Their order is fixed: facts,
// centres, tallies, candidates, mendel. ReadPersonPart walks the same order, so a change to a
// section or its fields must be made in both.
std::string PersonPartText(const PersonPart& piece) {
  if (!piece.persons && !piece.mendel) return "";
  std::string text = "persons-data " + std::to_string(piece.persons) + " " +
                     std::to_string(piece.mendel) + " " + std::to_string(piece.carriesFamily) +
                     "\n";
  const SuspectBasis& basis = piece.basis;
  if (piece.carriesFamily) {
    text += "facts " + std::to_string(basis.persons.size()) + "\n";
    for (const PersonFacts& f : basis.persons) {
      text += "F " + f.familyId + " " + f.personId + " " + std::to_string(f.family) + " " +
              std::to_string(f.father) + " " + std::to_string(f.mother) + "\n";
    }
    // The number of centres is not written: the reader takes as many values as basis.centre has
    // elements, so both sides must agree on its size.
    if (piece.persons) {
      text += std::string("centres ") +
              (basis.scoreMethod == ScoreMethod::Mahalanobis ? "1" : "0") + " " +
              std::to_string(basis.minGenotypes);
      for (double centre : basis.centre) text += " " + Exact(centre);
      text += "\n";
    }
  }
  if (piece.persons) {
    const std::vector<PersonTally>& persons = piece.tallies.persons;
    // Two numbers go on the line, the "U" lines that follow and the size of the whole vector. With
    // 3 persons tallied out of 1000 it reads "tallies 3 1000", and the other 997 take no space.
    int64_t tallied = 0;
    for (const PersonTally& t : persons) tallied += Tallied(t);
    text += "tallies " + std::to_string(tallied) + " " + std::to_string(persons.size()) + "\n";
    for (size_t p = 0; p < persons.size(); p++) {
      const PersonTally& t = persons[p];
      if (!Tallied(t)) continue;
      text += "U " + std::to_string(p) + " " + std::to_string(t.pairs) + " " +
              std::to_string(t.familyPairs) + " " + std::to_string(t.relativePairs) + " " +
              Exact(t.crossShare) + " " + std::to_string(t.crossOutlying) +
              PairText(t.hasTop, t.top) + PairText(t.hasCrossWorst, t.crossWorst) +
              PairText(t.hasCrossIdentical, t.crossIdentical) + "\n";
    }
    if (piece.carriesFamily) {
      text += "candidates " + std::to_string(piece.tallies.familyCandidates.size()) + "\n";
      for (const WeighedPair& pair : piece.tallies.familyCandidates) {
        text += "C" + PairText(true, pair) + "\n";
      }
    }
  }
  // Written whenever the piece carries the family, even if the Mendel list was not asked for;
  // without children the section is the line "mendel 0", which the reader still expects.
  if (piece.carriesFamily) {
    text += "mendel " + std::to_string(piece.mendelCounts.children.size()) + "\n";
    for (const MendelChild& c : piece.mendelCounts.children) {
      text += "M " + std::to_string(c.trio.child) + " " + std::to_string(c.trio.father) + " " +
              std::to_string(c.trio.mother) + " " + std::to_string(c.tested) + " " +
              std::to_string(c.errors) + "\n";
    }
  }
  return text;
}

bool ReadPersonPart(const std::vector<std::string>& lines, size_t* at, PersonPart* piece) {
  *piece = PersonPart();
  // A part made without either list has no such line. That is no error: the piece stays empty and
  // *at does not move, so the caller reads on from the same line.
  if (*at >= lines.size() || lines[*at].compare(0, 13, "persons-data ") != 0) return true;
  {
    std::istringstream in(lines[*at]);
    std::string word;
    int persons = 0, mendel = 0, family = 0;
    if (!(in >> word >> persons >> mendel >> family) || word != "persons-data") return false;
    piece->persons = persons != 0;
    piece->mendel = mendel != 0;
    piece->carriesFamily = family != 0;
    ++*at;
  }
  SuspectBasis& basis = piece->basis;
  int64_t count = 0;
  if (piece->carriesFamily) {
    if (!ReadCount(lines, at, "facts", &count)) return false;
    basis.persons.resize(static_cast<size_t>(count));
    for (PersonFacts& f : basis.persons) {
      std::istringstream in(lines[(*at)++]);
      std::string word;
      // The identifiers are split at white space, so one that is empty or holds a space would
      // shift the fields after it. A parent is an index into these same facts or -1 for none: with
      // 3 persons, -1 to 2 are accepted.
      if (!(in >> word >> f.familyId >> f.personId >> f.family >> f.father >> f.mother) ||
          word != "F" || f.father < -1 || f.father >= count || f.mother < -1 ||
          f.mother >= count) {
        return false;
      }
    }
    if (piece->persons) {
      // This section has no count line, so ReadCount has not vouched for its line and the end must
      // be checked here.
      if (*at >= lines.size()) return false;
      std::istringstream in(lines[(*at)++]);
      std::string word;
      int mahalanobis = 0;
      if (!(in >> word >> mahalanobis >> basis.minGenotypes) || word != "centres") return false;
      basis.scoreMethod = mahalanobis != 0 ? ScoreMethod::Mahalanobis : ScoreMethod::Classic;
      for (double& centre : basis.centre) {
        if (!ReadExact(in, &centre)) return false;
      }
    }
  }
  if (piece->persons) {
    if (*at >= lines.size()) return false;
    std::istringstream head(lines[*at]);
    std::string word;
    int64_t persons = 0;
    // ReadCount does not fit a line with two numbers, so its check on the remaining lines is
    // repeated here; the 1 taken off is this line itself, as *at has not moved yet.
    if (!(head >> word >> count >> persons) || word != "tallies" || count < 0 || persons < 0 ||
        count > persons || lines.size() - *at - 1 < static_cast<size_t>(count)) {
      return false;
    }
    ++*at;
    // Everyone starts with an empty tally, and the "U" lines fill in only the persons they name.
    piece->tallies.persons.assign(static_cast<size_t>(persons), PersonTally());
    for (int64_t i = 0; i < count; i++) {
      std::istringstream in(lines[(*at)++]);
      int64_t p = -1;
      if (!(in >> word >> p) || word != "U" || p < 0 || p >= persons) return false;
      PersonTally& t = piece->tallies.persons[static_cast<size_t>(p)];
      const int n = static_cast<int>(persons);
      if (!(in >> t.pairs >> t.familyPairs >> t.relativePairs) || !ReadExact(in, &t.crossShare) ||
          !(in >> t.crossOutlying) || !ReadPair(in, n, &t.hasTop, &t.top) ||
          !ReadPair(in, n, &t.hasCrossWorst, &t.crossWorst) ||
          !ReadPair(in, n, &t.hasCrossIdentical, &t.crossIdentical)) {
        return false;
      }
    }
    if (piece->carriesFamily) {
      if (!ReadCount(lines, at, "candidates", &count)) return false;
      piece->tallies.familyCandidates.resize(static_cast<size_t>(count));
      for (WeighedPair& pair : piece->tallies.familyCandidates) {
        std::istringstream in(lines[(*at)++]);
        bool has = false;
        // A candidate has to be present, so the "-" that ReadPair accepts is refused here.
        if (!(in >> word) || word != "C" || !ReadPair(in, static_cast<int>(persons), &has, &pair) ||
            !has) {
          return false;
        }
      }
    }
  }
  if (piece->carriesFamily) {
    if (!ReadCount(lines, at, "mendel", &count)) return false;
    // Trios index the facts, not the tallies, which a piece made for the Mendel list alone does
    // not have. The child must exist, while either parent may be -1.
    const int persons = static_cast<int>(basis.persons.size());
    piece->mendelCounts.children.resize(static_cast<size_t>(count));
    for (MendelChild& c : piece->mendelCounts.children) {
      std::istringstream in(lines[(*at)++]);
      std::string word;
      if (!(in >> word >> c.trio.child >> c.trio.father >> c.trio.mother >> c.tested >>
            c.errors) ||
          word != "M" || c.trio.child < 0 || c.trio.child >= persons || c.trio.father < -1 ||
          c.trio.father >= persons || c.trio.mother < -1 || c.trio.mother >= persons) {
        return false;
      }
    }
  }
  return true;
}

std::string MergePersonParts(const std::vector<PersonPart>& pieces, bool persons, bool mendel,
                             PersonPart* merged) {
  *merged = PersonPart();
  if (!persons && !mendel) return "";
  const PersonPart* family = nullptr;
  for (const PersonPart& piece : pieces) {
    // Each piece must hold every list asked for, since one shard without it would leave the result
    // incomplete. Lists that were gathered but not asked for are ignored.
    if ((persons && !piece.persons) || (mendel && !piece.mendel)) {
      return std::string("the parts were made without ") +
             (persons && !piece.persons ? "--persons" : "--mendel") +
             ": give the shard steps the same --persons and --mendel options as merge";
    }
    if (piece.carriesFamily) family = &piece;
  }
  if (family == nullptr) return "no part holds the persons (the part of the first shard)";
  merged->persons = persons;
  merged->mendel = mendel;
  merged->carriesFamily = true;
  merged->basis = family->basis;
  // Copied, not added up over the pieces, because the one piece already holds the counts of every
  // trio.
  merged->mendelCounts = family->mendelCounts;
  // The Mendel list needs only the facts and counts copied above.
  if (!persons) return "";
  const size_t count = merged->basis.persons.size();
  merged->tallies = SuspectTallies(static_cast<int>(count));
  // Built from the merged basis, which must therefore be filled in first.
  const PairWeigher weigher(merged->basis);
  for (const PersonPart& piece : pieces) {
    // Tallies are matched by person index, so vectors of different lengths, say 500 and 501,
    // cannot belong to the same persons. On this error *merged is left partly joined.
    if (piece.tallies.persons.size() != count) return "the parts come from different runs";
    weigher.Merge(piece.tallies, &merged->tallies);
  }
  return "";
}

}  // namespace pelmark::batch
