// Pedigree: the persons and families of one Linkage-format pedigree file.
//
// Life: empty (the caller fills `columns` and registers the markers in the
// pedigree's own `registry`), then LoadFile/ReadFile append the persons in
// file order and end in Prepare, which sorts them by family and person
// (CompareNoCase), rejects duplicates, links parents within each family and
// builds the families. Every problem in the file comes back as an Error
// (lib/Error.h) with a message naming the line, person or value; a pedigree
// whose read failed may only be destroyed. The pedigree owns its persons,
// families and registry. Not copyable.
#ifndef PELMARK_PEDIGREE_PEDIGREE_H_
#define PELMARK_PEDIGREE_PEDIGREE_H_

#include <cstddef>
#include <cstdio>

#include "lib/BlockArena.h"
#include "lib/Error.h"
#include "lib/StopRequest.h"
#include "lib/TirveshString.h"
#include "pedigree/Family.h"
#include "pedigree/PedigreeDescription.h"
#include "pedigree/PedigreeGlobals.h"
#include "pedigree/Person.h"

namespace pelmark {

class LineSource;

class Pedigree {
 public:
  Pedigree();
  ~Pedigree();
  Pedigree(const Pedigree&) = delete;
  Pedigree& operator=(const Pedigree&) = delete;

  // Reads the named file (Error "Couldn't open pedigree file %s" when it
  // cannot be opened or is a folder), then prepares the pedigree.
  //
  // Each read asks stop (when given) every few thousand lines or megabytes
  // whether to go on, so that a stop takes effect within a fraction of a
  // second in any file: when it says stop, the read ends with the
  // ErrorKind::Cancelled error.
  [[nodiscard]] ErrorOutcome LoadFile(const char* fileName, const StopRequest& stop = {});
  // Reads every line of an open text file, then runs Prepare. Merges into
  // persons of earlier reads (their arrays then cover the registry). A new
  // person gets genotype slots up to the largest marker index of `columns`,
  // whatever else the registry holds, in storage of the pedigree's own. A read error of the stream ends the
  // program with "Couldn't read pedigree file". The stream is read ahead in
  // large blocks; what was read beyond the last line used (an "end" line)
  // is given back where the stream can seek.
  [[nodiscard]] ErrorOutcome ReadFile(FILE* input, const StopRequest& stop = {});
  // As ReadFile, from the size bytes at data (the whole file in memory).
  [[nodiscard]] ErrorOutcome ReadText(const char* data, size_t size,
                                      const StopRequest& stop = {});

  // Frees every person's genotypes (each keeps no slots): for a load that
  // has copied them into its genotype matrix and never reads them again,
  // so that their memory serves what the load makes next.
  void ReleaseGenotypes();

  // Sorts, checks duplicates, links parents, builds families.
  [[nodiscard]] ErrorOutcome Prepare();
  // Discards the families and builds them anew from the sorted persons.
  void BuildFamilies();

  // The person with these identifiers (CompareNoCase) among the first n
  // entries of persons, or nullptr. REQUIRES: those entries are sorted.
  Person* FindPerson(const TirveshString& familyId, const TirveshString& personId, int n);
  // The family with this identifier (CompareNoCase), or nullptr.
  Family* FindFamily(const TirveshString& familyId);

  // CompareFunction on two Person* slots: by familyId, then personId, both
  // with CompareNoCase.
  static int ComparePersons(const void* left, const void* right);

  // The names of the markers `columns` refers to.
  MarkerRegistry registry;
  PedigreeDescription columns;

  int personCapacity;
  int personCount;
  Person** persons;

  int familyCount;
  Family** families;

 private:
  // The reading of ReadFile and ReadText, and the preparing of Prepare;
  // they raise their errors (RaiseError).
  void ReadLines(LineSource& lines, const StopRequest& stop);
  void PrepareOrRaise();

  // The genotype arrays of the persons the reader makes, in a few large
  // blocks; they live as long as the pedigree.
  BlockArena genotypeStore;

  // Doubles personCapacity (capped at the largest int) and moves the person
  // pointers into the larger array. raises "Out of memory" when the
  // array cannot grow.
  void GrowPersons();
};

}  // namespace pelmark

#endif  // PELMARK_PEDIGREE_PEDIGREE_H_
