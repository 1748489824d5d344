// The size of a file, for checks that compare what an input declares with
// what it can hold.
#ifndef PELMARK_LIB_FILEBYTES_H_
#define PELMARK_LIB_FILEBYTES_H_

#include <sys/stat.h>

#include <cstdint>

namespace pelmark {

// Bytes of the regular file at path; -1 when path names no regular file (a
// pipe, a device, nothing), whose size is unknown.
inline int64_t RegularFileBytes(const char* path) {
  struct stat status;
  if (stat(path, &status) != 0 || !S_ISREG(status.st_mode)) return -1;
  return static_cast<int64_t>(status.st_size);
}

}  // namespace pelmark

#endif  // PELMARK_LIB_FILEBYTES_H_
