// All-or-nothing writing of the batch tool's outputs.
#include "batch/OutputFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "analysis/PairList.h"
#include "batch/BatchOptions.h"

namespace pelmark::batch {

namespace {

// An output on its way: the hidden file that holds its bytes until it is
// moved over target.
struct StagedFile {
  std::string hidden;
  std::string target;
};

std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsStandardOutput(const std::string& path) { return path == StandardOutputName; }

// True when path, or a symbolic link on the way from it, lies under /proc
// or /dev: a name the system gives an open file (/dev/stdout,
// /proc/self/fd/1) or a device. What it names is written in place, even a
// regular file: replacing it would cut it off from whoever holds it open.
bool NamesOpenFileOrDevice(const std::string& path) {
  std::string name = path;
  for (int hops = 0; hops < 40; hops++) {
    if (name.rfind("/proc/", 0) == 0 || name.rfind("/dev/", 0) == 0) return true;
    char target[4096];
    const ssize_t length = readlink(name.c_str(), target, sizeof(target) - 1);
    if (length <= 0) return false;
    target[length] = '\0';
    name = target[0] == '/' ? std::string(target) : FolderOf(name) + "/" + target;
  }
  return false;
}

// The standard stream (output or error) open on the file that path names,
// or null: such a file is written through the stream, after what the run
// wrote there already.
FILE* StandardStreamAt(const std::string& path) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return nullptr;
  const struct {
    int fd;
    FILE* stream;
  } streams[] = {{STDOUT_FILENO, stdout}, {STDERR_FILENO, stderr}};
  for (const auto& standard : streams) {
    struct stat open;
    if (fstat(standard.fd, &open) == 0 && open.st_dev == info.st_dev &&
        open.st_ino == info.st_ino)
      return standard.stream;
  }
  return nullptr;
}

// True when path is written in place, never replaced: it exists and is
// neither a regular file nor a folder (a device, a pipe, a terminal), it is
// a system name of an open file or a device, or it is the file of standard
// output or error.
bool IsSpecialFile(const std::string& path) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return false;
  if (!S_ISREG(info.st_mode)) return !S_ISDIR(info.st_mode);
  return NamesOpenFileOrDevice(path) || StandardStreamAt(path) != nullptr;
}

bool WriteStream(FILE* stream, const ByteProducer& produce) {
  bool ok = produce([stream](const char* data, size_t size) {
    return std::fwrite(data, 1, size, stream) == size;
  });
  return std::fflush(stream) == 0 && ok;
}

// Writes a special file (IsSpecialFile) in place.
bool WriteInPlace(const std::string& path, const ByteProducer& produce, bool* couldNotOpen) {
  if (FILE* stream = StandardStreamAt(path)) return WriteStream(stream, produce);
  FILE* file = std::fopen(path.c_str(), "w");
  if (file == nullptr) {
    *couldNotOpen = true;
    return false;
  }
  const bool ok = WriteStream(file, produce);
  return std::fclose(file) == 0 && ok;
}

void RemoveHiddenFiles(const std::vector<StagedFile>& staged, size_t from) {
  for (size_t i = from; i < staged.size(); i++) unlink(staged[i].hidden.c_str());
}


}  // namespace

std::string ResolvedOutputPath(const std::string& path) {
  if (IsStandardOutput(path)) return path;
  if (char* resolved = realpath(path.c_str(), nullptr)) {
    std::string target = resolved;
    std::free(resolved);
    return target;
  }
  // Not there yet: resolve the folder and keep the name.
  std::string folder = FolderOf(path);
  if (char* resolved = realpath(folder.c_str(), nullptr)) {
    std::string target = resolved;
    std::free(resolved);
    if (target != "/") target += "/";
    return target + BaseNameOf(path);
  }
  return path;
}

std::string OutputPathProblem(const std::string& path) {
  if (IsStandardOutput(path)) return std::string();
  if (path.empty()) return "no file name";
  if (IsSpecialFile(path)) return access(path.c_str(), W_OK) == 0 ? "" : std::strerror(errno);
  std::string target = ResolvedOutputPath(path);
  struct stat info;
  if (stat(target.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) return "it is a folder";
    if (access(target.c_str(), W_OK) != 0) return std::strerror(errno);
    if (!S_ISREG(info.st_mode)) return std::string();
  } else if (errno != ENOENT) {
    return std::strerror(errno);
  }
  // A regular file is written by way of a hidden file in its folder: try
  // to make one there.
  std::string folder = FolderOf(target);
  struct stat folderInfo;
  if (stat(folder.c_str(), &folderInfo) != 0) return "the folder " + folder + " does not exist";
  if (!S_ISDIR(folderInfo.st_mode)) return folder + " is not a folder";
  std::string probe = folder + "/.pelmark-probe-XXXXXX";
  int fd = mkstemp(probe.data());
  if (fd < 0) return "cannot create files in " + folder + ": " + std::strerror(errno);
  close(fd);
  unlink(probe.c_str());
  return std::string();
}

bool WriteOutputs(const std::vector<PendingOutput>& outputs, OutputFailure* failure) {
  *failure = OutputFailure();
  std::vector<StagedFile> staged;
  std::vector<const PendingOutput*> inPlace;
  auto fail = [&](const std::string& path, bool couldNotOpen) {
    RemoveHiddenFiles(staged, 0);
    failure->path = path;
    failure->openFailed = couldNotOpen;
    return false;
  };

  // 1. Regular files: the bytes go into hidden files next to them.
  for (const PendingOutput& output : outputs) {
    if (IsStandardOutput(output.path) || IsSpecialFile(output.path)) {
      inPlace.push_back(&output);
      continue;
    }
    std::string target = ResolvedOutputPath(output.path);
    bool couldNotOpen = false;
    std::string hidden = WriteHiddenFileBeside(target, output.produce, &couldNotOpen);
    if (hidden.empty()) return fail(output.path, couldNotOpen);
    staged.push_back({hidden, target});
  }

  // 2. Devices, pipes and standard output, in place.
  for (const PendingOutput* output : inPlace) {
    bool couldNotOpen = false;
    bool ok = IsStandardOutput(output->path)
                  ? WriteStream(stdout, output->produce)
                  : WriteInPlace(output->path, output->produce, &couldNotOpen);
    if (!ok) return fail(output->path, couldNotOpen);
    failure->somethingWritten = true;
  }

  // 3. Every byte is written: move the hidden files over their names.
  for (size_t i = 0; i < staged.size(); i++) {
    if (rename(staged[i].hidden.c_str(), staged[i].target.c_str()) != 0) {
      RemoveHiddenFiles(staged, i);
      failure->path = staged[i].target;
      return false;
    }
    failure->somethingWritten = true;
  }
  return true;
}

}  // namespace pelmark::batch
