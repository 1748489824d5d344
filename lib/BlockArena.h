// BlockArena: zero-filled memory handed out in slices of large blocks, all
// given back at once when the arena is destroyed. For the many equal arrays
// of a large load (a genotype array per person): taking them from a few big
// blocks costs a few system calls, and the blocks ask the system for huge
// pages, instead of one page fault per 4 KiB of a hundred megabytes.
//
// Slices are aligned for any scalar type and never move; they are valid
// until the arena is destroyed and must not be freed one by one. Under
// AddressSanitizer every slice is an allocation of its own, so that an
// overrun of one slice is still caught. Not copyable.
//
// A caller about to fill a large load can have the arena fault in its
// blocks ahead of use on a thread of its own (FillingAhead): where fresh
// memory is slow to come (the system zeroes every page it hands out, and
// a virtual machine's host may first have to back it), the caller then
// waits on that for only part of the time.
#ifndef PELMARK_LIB_BLOCKARENA_H_
#define PELMARK_LIB_BLOCKARENA_H_

#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

namespace pelmark {

class BlockArena {
 public:
  BlockArena() = default;
  ~BlockArena();
  BlockArena(const BlockArena&) = delete;
  BlockArena& operator=(const BlockArena&) = delete;

  // `bytes` zero bytes (none for 0). Throws std::bad_alloc when the system
  // has no memory to give.
  void* Allocate(size_t bytes);
  // Gives every block back to the system; what Allocate returned is gone.
  void Release();

  // While one lives, every block the arena takes after its first is
  // faulted in on a helper thread, from its start on, while the caller
  // fills the slices handed out from it. (Small loads, which fit the
  // first block, start no thread.) At its end the helper stops and the
  // pages it faulted in beyond the last slice handed out are given back;
  // they read as zeros again when handed out later. Slices are zero and
  // stay as written either way. Not copyable.
  class FillingAhead {
   public:
    explicit FillingAhead(BlockArena& arena);
    ~FillingAhead();
    FillingAhead(const FillingAhead&) = delete;
    FillingAhead& operator=(const FillingAhead&) = delete;

   private:
    BlockArena& arena;
  };

 private:
  struct Block {
    void* start;
    size_t size;
  };

  // Starts the helper on the newest block (the free part from next on).
  void StartFilling();
  // Stops the helper and waits for it.
  void StopFilling();

  std::vector<Block> blocks;
  char* next = nullptr;  // the free part of the newest block
  size_t left = 0;
  bool fillAhead = false;
  std::thread filler;  // faults in the newest block while fillAhead
  std::atomic<bool> stopFilling{false};
};

}  // namespace pelmark

#endif  // PELMARK_LIB_BLOCKARENA_H_
