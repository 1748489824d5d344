/*
 * Shrinks a range inwards to 2 MiB boundaries and passes what remains to madvise, whose result is
 * ignored.
 */
#include "lib/HugePages.h"

#include <sys/mman.h>

#include <cstdint>

namespace pelmark {

void AdviseHugePages(void* start, size_t bytes) {
#ifdef MADV_HUGEPAGE
  const uintptr_t hugePage = uintptr_t{2} << 20;
  const uintptr_t first = (reinterpret_cast<uintptr_t>(start) + hugePage - 1) & ~(hugePage - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(start) + bytes) & ~(hugePage - 1);
  // From 1 to 3 MiB, first and end both become 2 MiB: nothing is advised.
  if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#else
  (void)start;
  (void)bytes;
#endif
}

}  // namespace pelmark
