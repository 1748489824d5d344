// PairEvidence: what the genotypes and the pedigree say a pair is, worked
// out on demand for the pairs that are listed or drawn (the stored 32-byte
// records stay as they are).
//
// From the genotypes: the IBS 0/1/2 counts and, over the biallelic markers
// typed in both, the KING-robust kinship estimate with its HETHET and IBS0
// shares, the degree it infers by the usual bounds (2^-1.5, 2^-2.5, 2^-3.5,
// 2^-4.5; first degree split by an IBS0 share below 0.005). From the
// prepared pedigree: the expected kinship coefficient (0 across families)
// and the degree it states by the same bounds. The flag marks a pair whose
// two degrees differ where either is a duplicate, first or second degree;
// a difference between third degree and unrelated alone is not flagged.
#ifndef PELMARK_ANALYSIS_PAIREVIDENCE_H_
#define PELMARK_ANALYSIS_PAIREVIDENCE_H_

#include <cstdint>
#include <vector>

#include "analysis/IbsKernel.h"
#include "analysis/PairStore.h"
#include "analysis/Progress.h"

namespace pelmark {

// A degree of relationship. Unknown: no kinship could be estimated (no
// biallelic marker typed in both, or no heterozygous one).
enum class Degree { Duplicate, ParentOffspring, FullSib, Second, Third, Unrelated, Unknown };

// "duplicate", "parent-offspring", "full-sib", "second", "third",
// "unrelated"; "NA" for Unknown.
const char* DegreeName(Degree degree);

// The lower kinship bounds of duplicate, first, second and third degree:
// 2^-1.5, 2^-2.5, 2^-3.5, 2^-4.5; a kinship must lie above a bound.
extern const double DegreeBounds[4];
// First degree with an IBS0 share below this is parent-offspring.
const double ParentOffspringIbs0Share = 0.005;

// The degree that kinship and IBS0 share give; Unknown for a NaN kinship.
Degree InferDegree(double kinship, double ibs0Share);
// The degree a pedigree kinship coefficient states; first degree is
// parent-offspring when one person is the other's parent, full sib
// otherwise.
Degree StatedDegree(double expectedKinship, bool parentAndChild);
// True when the degrees differ and either is a duplicate, first or second
// degree (Unknown is never flagged).
bool ContradictsPedigree(Degree inferred, Degree stated);

// PLINK 2's KING-robust between-family estimator:
// 1/2 - (4 IBS0 + het1 + het2) / (4 (HETHET + min(het1, het2))); NaN when
// the denominator is 0.
double KingRobustKinship(const KinshipCounts& counts);

struct PairEvidence {
  IbsCounts ibs;          // over every marker typed in both
  KinshipCounts kin;      // over the biallelic ones
  double hethetShare = 0;  // kin.hethet / kin.markers (NaN without markers)
  double ibs0Share = 0;    // kin.ibs0 / kin.markers (NaN without markers)
  double kinship = 0;      // KingRobustKinship(kin)
  double expectedKinship = 0;
  Degree inferred = Degree::Unknown;
  Degree stated = Degree::Unrelated;
  bool flagged = false;
};

// The evidence of the pairs of one store. Sets up the pedigree's kinship
// coefficients once (a triangle of doubles per family); Of may then be
// called from several threads at once. The store must outlive it and keep
// its pedigree and genotypes; without genotypes the kinship counts are 0.
class EvidenceSource {
 public:
  explicit EvidenceSource(const PairStore& store);

  PairEvidence Of(const PairRecord& record) const;
  // Asks the processor for what Of(record) will read (the two persons'
  // genotype planes and pedigree facts), so that a caller going through
  // records in scored order, where the persons jump about, can ask a few
  // records ahead and not wait on memory at each. Changes nothing.
  void Prefetch(const PairRecord& record) const;
  // The pedigree's kinship coefficient of persons p1 and p2 (pedigree
  // indexes); 0 across families.
  double ExpectedKinship(int p1, int p2) const;

 private:
  // What Of needs of a person, by pedigree index, in one small array
  // rather than in the scattered Person objects.
  struct PersonFacts {
    int family = -1;
    int familyOrder = -1;
    int father = -1;  // pedigree index, -1 for none
    int mother = -1;
  };

  const PairStore& store;
  const IbsCounter counter;
  std::vector<PersonFacts> facts;              // by person index
  std::vector<std::vector<double>> triangles;  // by family, rows by familyOrder
};

// One pair's place on the kinship view: KING-robust kinship and IBS0 share
// (NaN when unknown).
struct KinshipPoint {
  float kinship = 0;
  float ibs0Share = 0;
};
// The points of every stored pair, indexed by analysisIndex, counted on
// `threads` threads (0: one per core). With a progress sink it moves the
// bar and ends with Error Cancelled when the sink asks to stop before it
// returns.
std::vector<KinshipPoint> KinshipPoints(const PairStore& store, int threads,
                                        ProgressSink* progress = nullptr);

}  // namespace pelmark

#endif  // PELMARK_ANALYSIS_PAIREVIDENCE_H_
