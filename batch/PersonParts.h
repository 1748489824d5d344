// PersonParts: what the persons list (--persons) and the Mendel list
// (--mendel) need of one shard of a sharded run, as carried in its part
// file (PairParts.h), and how the shards' pieces are joined in merge.
//
// Every shard carries the tallies of its own pairs across families
// (PersonTallies.h). The first shard alone carries what is the same for
// every shard: the persons' identifiers and parents, the class centres,
// the weighing pairs within families (each shard weighs them all, since
// the blame of its pairs across families needs them, but only the first
// passes them on) and the Mendel counts of every trio. So nothing is
// counted twice, and the merge ranks the persons exactly as one run does.
// Numbers are written exactly: doubles in hexadecimal.
#ifndef PELMARK_BATCH_PERSONPARTS_H_
#define PELMARK_BATCH_PERSONPARTS_H_

#include <string>
#include <vector>

#include "analysis/MendelErrors.h"
#include "analysis/PersonTallies.h"

namespace pelmark::batch {

struct PersonPart {
  bool persons = false;        // gathered for the persons list
  bool mendel = false;         // gathered for the Mendel list
  bool carriesFamily = false;  // holds the facts, family pairs and Mendel counts
  SuspectBasis basis;          // its persons (and, for the persons list, the centres)
  SuspectTallies tallies;      // persons list only
  MendelCounts mendelCounts;   // the children only
};

// The lines of a part file for piece (none when nothing was gathered).
std::string PersonPartText(const PersonPart& piece);
// Reads the lines from *at up to the part's "end" line into piece; false
// when they are not such lines.
bool ReadPersonPart(const std::vector<std::string>& lines, size_t* at, PersonPart* piece);
// Joins the pieces of every shard; "" or what is wrong (the list asked for
// was not gathered when the parts were made). persons and mendel: what
// merge is asked to write.
std::string MergePersonParts(const std::vector<PersonPart>& pieces, bool persons, bool mendel,
                             PersonPart* merged);

}  // namespace pelmark::batch

#endif  // PELMARK_BATCH_PERSONPARTS_H_
