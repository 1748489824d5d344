// BlockArena: anonymous mappings, aligned to huge pages, carved in order.

#include "lib/BlockArena.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <system_error>

namespace pelmark {

namespace {

#if defined(__SANITIZE_ADDRESS__)
const bool sliceByAllocation = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
const bool sliceByAllocation = true;
#else
const bool sliceByAllocation = false;
#endif
#else
const bool sliceByAllocation = false;
#endif

const size_t hugePage = size_t{2} << 20;
const size_t minimumBlock = size_t{16} << 20;
const size_t sliceAlignment = alignof(std::max_align_t);

size_t RoundUp(size_t value, size_t step) {
  if (value > SIZE_MAX - (step - 1)) throw std::bad_alloc();
  return (value + step - 1) / step * step;
}

}  // namespace

BlockArena::~BlockArena() { Release(); }

void BlockArena::StartFilling() {
#ifdef MADV_POPULATE_WRITE
  // Faults in the free part a huge page at a time, from the front, where
  // the caller fills next (from the second huge page: the caller is about
  // to write the first). Faulting in a page the caller has written
  // already changes nothing, so the two need not take turns. A system
  // without this advice (before Linux 5.14) refuses it, and the helper
  // ends at once.
  char* const from = next + std::min(left, hugePage);
  char* const to = next + left;
  try {
    filler = std::thread([this, from, to] {
      for (char* page = from; page < to && !stopFilling.load(std::memory_order_relaxed);
           page += hugePage) {
        const size_t length = std::min<size_t>(hugePage, static_cast<size_t>(to - page));
        if (madvise(page, length, MADV_POPULATE_WRITE) != 0) break;
      }
    });
  } catch (const std::system_error&) {
    // No thread to be had: the caller faults the pages in itself.
  }
#endif
}

void BlockArena::StopFilling() {
  if (!filler.joinable()) return;
  stopFilling = true;
  filler.join();
  stopFilling = false;
}

BlockArena::FillingAhead::FillingAhead(BlockArena& arena) : arena(arena) {
  arena.fillAhead = !sliceByAllocation;
}

BlockArena::FillingAhead::~FillingAhead() {
  arena.fillAhead = false;
  if (!arena.filler.joinable()) return;
  arena.StopFilling();
  // The pages of the newest block past the last slice go back to the
  // system (whole pages only: the one holding the last slice's end stays).
  const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const uintptr_t from = RoundUp(reinterpret_cast<uintptr_t>(arena.next), page);
  const uintptr_t to = reinterpret_cast<uintptr_t>(arena.next) + arena.left;
  if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
}

void BlockArena::Release() {
  StopFilling();
  for (const Block& block : blocks) {
    if (sliceByAllocation)
      std::free(block.start);
    else
      munmap(block.start, block.size);
  }
  blocks.clear();
  next = nullptr;
  left = 0;
}

void* BlockArena::Allocate(size_t bytes) {
  if (bytes == 0) return nullptr;
  blocks.reserve(blocks.size() + 1);  // so that recording a block cannot fail
  if (sliceByAllocation) {
    void* slice = std::calloc(1, bytes);
    if (slice == nullptr) throw std::bad_alloc();
    blocks.push_back({slice, bytes});
    return slice;
  }
  const size_t needed = RoundUp(bytes, sliceAlignment);
  if (needed > left) {
    // A fresh mapping reads as zeros. It is one huge page longer than used,
    // so that the used part can start on a huge-page boundary.
    const size_t used = needed > minimumBlock ? RoundUp(needed, hugePage) : minimumBlock;
    const size_t size = used + hugePage;
    void* start = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (start == MAP_FAILED) throw std::bad_alloc();
    blocks.push_back({start, size});
    const uintptr_t aligned = RoundUp(reinterpret_cast<uintptr_t>(start), hugePage);
    next = reinterpret_cast<char*>(aligned);
    left = used;
#ifdef MADV_HUGEPAGE
    // Only advice: where huge pages are off, small pages serve as before.
    madvise(next, used, MADV_HUGEPAGE);
#endif
    if (fillAhead && blocks.size() >= 2) {
      StopFilling();
      StartFilling();
    }
  }
  void* slice = next;
  next += needed;
  left -= needed;
  return slice;
}

}  // namespace pelmark
