// StreamRun: the batch tool's runs that never hold every pair.
//
// A streamed run computes the pairs twice: the first pass gathers the
// class sums (PairSums.h) and axis ranges, the second scores every pair
// and keeps only what the outputs need (PairParts.h): the lists' pairs
// (--top, --min-score, --flagged-only) and the chart's topmost square per
// pixel (StreamChart.h). Its outputs equal those of the run that holds
// every pair. The same road serves chosen pairs (--versus, --pairs) and
// the steps of a sharded run: --sums-out after the first pass, --sums
// instead of it, --part-out after the second, and the merge command.
#ifndef PELMARK_BATCH_STREAMRUN_H_
#define PELMARK_BATCH_STREAMRUN_H_

#include "batch/BatchOptions.h"

namespace pelmark::batch {

// True when a run of these options streams its pairs: asked for, or all
// pairs of the input would take more than half the memory while the lists
// keep only some pairs (--top, --min-score, --flagged-only, or no list).
bool StreamsPairs(const BatchOptions& options);

// Runs a streamed run (markers: the Linkage markers to load, as RunBatch
// counted them) and returns the exit status.
int RunStreamed(const BatchOptions& options, int markers, char* programName);

// pelmark-batch merge: writes the outputs of the part files.
int RunMerge(const BatchOptions& options, char* programName);

}  // namespace pelmark::batch

#endif  // PELMARK_BATCH_STREAMRUN_H_
