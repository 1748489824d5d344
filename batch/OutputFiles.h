// OutputFiles: the batch tool writes its outputs all or nothing.
//
// Before the (long) analysis the tool checks that each output can be
// created; after it, WriteOutputs writes each file's bytes, as its producer
// makes them (through WriteHiddenFileBeside), into a hidden
// file next to it, and only when every one of them was written in full
// moves them over their names. So a failure (a full disk, say) leaves no
// new file behind and every file that existed before with its old content.
// Devices, pipes and terminals, the system's names of open files and
// devices (/dev/stdout, /proc/self/fd/1, and links to them), the file
// standard output or error goes to, and standard output itself are written
// in place, never replaced, after the hidden files and before the moves;
// what a device received cannot be taken back.
#ifndef PELMARK_BATCH_OUTPUTFILES_H_
#define PELMARK_BATCH_OUTPUTFILES_H_

#include <string>
#include <vector>

#include "analysis/PairList.h"

namespace pelmark::batch {

// One output of a run: a file name, or StandardOutputName ("-"), and what
// makes the bytes that go there.
struct PendingOutput {
  std::string path;
  ByteProducer produce;
};

// Why the file at path cannot be written by this run, or "" when it can:
// the folder is missing or not writable, path names a folder, or an
// existing file is not writable. StandardOutputName is always writable.
std::string OutputPathProblem(const std::string& path);

// The file that writing to path changes, as an absolute name: a symbolic
// link at path is followed. Two outputs with the same resolved name are
// the same file.
std::string ResolvedOutputPath(const std::string& path);

// What went wrong when WriteOutputs fails.
struct OutputFailure {
  std::string path;         // the output that failed
  bool openFailed = false;  // it could not even be opened
  // Some output had already reached its place: a device or standard
  // output was written, or (only when moving a hidden file over its name
  // fails) an earlier file was replaced.
  bool somethingWritten = false;
};

// Writes every output, all or nothing (see above). Returns true when all
// were written; otherwise false with *failure filled in.
bool WriteOutputs(const std::vector<PendingOutput>& outputs, OutputFailure* failure);

}  // namespace pelmark::batch

#endif  // PELMARK_BATCH_OUTPUTFILES_H_
