// VcfGenotypes: reads the genotypes of a VCF or BCF file (.vcf, .vcf.gz,
// .bcf, through htslib) for the persons of a separate pedigree file into
// the packed genotype matrix.
//
// The pedigree file is read by the pedigree reader as a Linkage file's
// first five columns (family, individual, father, mother, sex; further
// columns ignored). A sample belongs to the person whose individual
// identifier it equals, or whose FAMILY_INDIVIDUAL it equals; an individual
// identifier that occurs in more than one family matches only in the
// second form. Persons without a sample stay untyped; samples without a
// person are left out and counted in one warning line on standard error.
//
// GT fields: phased or not; a call with a missing allele is untyped; a
// haploid call is untyped unless haploidAsHomozygous (then it counts as two
// copies of its allele); calls of more than two alleles are untyped. A site
// with at most two alleles goes into the bit planes, one with more into the
// allele codes. Sites on chromosomes not chosen, and sites without GT, are
// passed over. Every problem raises an Error (RaiseError) naming
// the file (and the record where there is one).
#ifndef PELMARK_ANALYSIS_VCFGENOTYPES_H_
#define PELMARK_ANALYSIS_VCFGENOTYPES_H_

#include <string>
#include <string_view>

#include "analysis/ChromosomeChoice.h"
#include "analysis/GenotypeMatrix.h"
#include "analysis/Progress.h"
#include "pedigree/Pedigree.h"

namespace pelmark {

struct VcfReadOptions {
  ChromosomeChoice chromosomes;
  bool haploidAsHomozygous = false;
  int threads = 0;  // threads for filling the planes; 0: one per core
  // Asked every thousand or so records whether to stop (not owned; nullptr:
  // never): a stop raises the ErrorKind::Cancelled error.
  ProgressSink* progress = nullptr;
};

// Reads pedigreePath into pedigree (new and empty), then the genotypes of
// vcfPath. The pedigree is prepared before the genotype file is opened.
GenotypeMatrix ReadVcfGenotypes(const std::string& vcfPath, const std::string& pedigreePath,
                                const VcfReadOptions& options, Pedigree& pedigree);
// As ReadVcfGenotypes, on the genotype file's bytes and the pedigree file's
// text in memory; messages name them "(genotypes in memory)" and
// "(pedigree in memory)".
GenotypeMatrix ReadVcfGenotypesInMemory(std::string_view vcfBytes, std::string_view pedigreeText,
                                        const VcfReadOptions& options, Pedigree& pedigree);

}  // namespace pelmark

#endif  // PELMARK_ANALYSIS_VCFGENOTYPES_H_
