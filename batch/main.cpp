// pelmark-batch: checks the relationships of a pedigree file against its
// genotypes from the command line and writes the pair lists and the chart.
// Run it with --help for what it does and how.
#include <cstring>

#include "batch/BatchOptions.h"
#include "batch/BatchRun.h"

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "merge-sums") == 0) return RunMergeSums(argc - 1, argv + 1);
  BatchOptions options;
  int status = ParseBatchOptions(argc, argv, &options);
  if (status >= 0) return status;
  return RunBatch(options, argv[0]);
}
