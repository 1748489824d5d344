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
#ifndef PELMARK_LIB_BLOCKARENA_H_
#define PELMARK_LIB_BLOCKARENA_H_

#include <cstddef>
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

 private:
  struct Block {
    void* start;
    size_t size;
  };

  std::vector<Block> blocks;
  char* next = nullptr;  // the free part of the newest block
  size_t left = 0;
};

}  // namespace pelmark

#endif  // PELMARK_LIB_BLOCKARENA_H_
