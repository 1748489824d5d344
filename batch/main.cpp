// pelmark-batch: checks the relationships of a pedigree file against its
// genotypes from the command line and writes the pair lists and the chart.
// Run it with --help for what it does and how.
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string>

#include "batch/BatchOptions.h"
#include "batch/BatchRun.h"

using namespace pelmark;
using namespace pelmark::batch;

namespace {

int ReportFailure(const char* message) {
  std::fflush(stdout);
  std::fprintf(stderr, "%s\n", message);
  std::fflush(stderr);
  return FailureExitStatus;
}

int Run(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "merge-sums") == 0) return RunMergeSums(argc - 1, argv + 1);
  BatchOptions options;
  int status = ParseBatchOptions(argc, argv, &options);
  if (status >= 0) return status;
  return RunBatch(options, argv[0]);
}

}  // namespace

int main(int argc, char** argv) {
  // Every failure is exit status 1 with a message, never an abort: running
  // out of memory included. Nothing half-made is written (the outputs are
  // written only at the end).
  try {
    return Run(argc, argv);
  } catch (const std::bad_alloc&) {
    return ReportFailure("Out of memory: the pedigree file needs more memory than this computer "
                         "can give");
  } catch (const std::exception& error) {
    std::string message = std::string("pelmark-batch: ") + error.what();
    return ReportFailure(message.c_str());
  } catch (...) {
    return ReportFailure("pelmark-batch: unexpected failure");
  }
}
