// RunInputs: the files a batch run reads, kept apart from the files it
// writes, and a Linkage input that is no regular file read once.
//
// An output that names an input by any spelling (another path, a symbolic
// or hard link) would destroy it: the run refuses it before anything is
// read. A pipe, a FIFO or a device cannot be opened twice (once by the
// probe, once by the reader): its bytes are read once into memory
// (lib/InputOnce.h).
#ifndef PELMARK_BATCH_RUNINPUTS_H_
#define PELMARK_BATCH_RUNINPUTS_H_

#include <string>
#include <vector>

#include "batch/BatchOptions.h"
#include "lib/InputOnce.h"

namespace pelmark::batch {

// The files the run reads: the Linkage file; the .bed, .bim and .fam of a
// PLINK fileset; the VCF or BCF file and its pedigree file.
std::vector<std::string> InputFilesOf(const BatchOptions& options);

// True when both paths name one existing file (same device and inode).
bool SameExistingFile(const std::string& a, const std::string& b);

}  // namespace pelmark::batch

#endif  // PELMARK_BATCH_RUNINPUTS_H_
