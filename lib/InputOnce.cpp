/*
 * Tests a path's type with stat, and reads a path in 64 KiB blocks until end, error, zero byte or
 * stop.
 */
#include "lib/InputOnce.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

namespace pelmark {

bool IsRegularFile(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

bool ReadInputOnce(const std::string& path, std::string* text, const StopRequest& stop) {
  FILE* file = std::fopen(path.c_str(), "r");
  if (file == nullptr) return false;
  text->clear();
  char block[1 << 16];
  size_t got = 0;
  bool stopped = false;
  while (!(stopped = StopAsked(stop)) && (got = std::fread(block, 1, sizeof(block), file)) > 0) {
    text->append(block, got);
    if (std::memchr(block, '\0', got) != nullptr) break;
  }
  // fread gives 0 at the end and on an error alike; ferror tells them apart, and must run before
  // fclose.
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  return !failed && !stopped;
}

}  // namespace pelmark
