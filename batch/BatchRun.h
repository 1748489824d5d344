// BatchRun: one run of the batch tool, from the pedigree file to the
// written outputs, on the same core as the desktop program.
//
// The road: probe the file and count its markers as the Load dialog does,
// check that every output can be written, analyse the file (with a
// progress bar on a terminal), score and order the pairs, pick the pairs
// the chart shows, make every output in memory, and write them all or
// nothing (OutputFiles.h).
#ifndef PELMARK_BATCH_BATCHRUN_H_
#define PELMARK_BATCH_BATCHRUN_H_

#include "batch/BatchOptions.h"

namespace pelmark::batch {

// Exit status when the pedigree file or an output cannot be used.
const int FailureExitStatus = 1;

// Runs the tool as options ask and returns the exit status (0, 1 or
// UsageExitStatus), with a message on standard error for every failure.
// argv[0] names the program for Qt. A problem inside the pedigree file
// (memory running out included) is reported with the core's message and
// gives status 1 before anything is written.
int RunBatch(const BatchOptions& options, char* programName);

}  // namespace pelmark::batch

#endif  // PELMARK_BATCH_BATCHRUN_H_
