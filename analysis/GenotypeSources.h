// GenotypeSources: the forms a genotype input comes in, told from its name,
// and the loading of each form into a prepared pedigree and the packed
// genotype matrix of the pair step.
//
// - Linkage text (.ped, .dat, anything else): the pedigree and genotypes in
//   one file, read by the pedigree reader.
// - PLINK binary fileset: study.bed with study.bim and study.fam beside it,
//   named by the .bed path or by the prefix.
// - VCF or BCF (.vcf, .vcf.gz, .bcf), with the persons in a separate
//   pedigree file.
#ifndef PELMARK_ANALYSIS_GENOTYPESOURCES_H_
#define PELMARK_ANALYSIS_GENOTYPESOURCES_H_

#include <string>

namespace pelmark {

enum class InputForm { Linkage, PlinkBinary, Vcf };

// The form of the input at path: by its extension (.bed; .vcf, .vcf.gz,
// .bcf, ignoring case), or a PLINK fileset when path is no file but
// path + ".bed" is one; Linkage text otherwise.
InputForm InputFormOf(const std::string& path);

// True when the form needs a separate pedigree file (VCF and BCF).
inline bool NeedsPedigreeFile(InputForm form) { return form == InputForm::Vcf; }

}  // namespace pelmark

#endif  // PELMARK_ANALYSIS_GENOTYPESOURCES_H_
