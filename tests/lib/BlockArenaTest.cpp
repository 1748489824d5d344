// Tests of BlockArena: slices are zero, aligned and apart from each other,
// also across blocks and for a slice larger than a block, whether or not a
// helper thread faults the blocks in ahead of use.

#include "lib/BlockArena.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

using namespace pelmark;

namespace {

// Sizes that are no multiple of the alignment, enough of them to fill
// several blocks, one slice larger than any block, then small ones again.
std::vector<size_t> SliceSizes() {
  std::vector<size_t> sizes;
  for (int i = 0; i < 6000; i++) sizes.push_back(8000 + static_cast<size_t>(i % 7) * 3);
  sizes.push_back(size_t{40} << 20);
  for (int i = 0; i < 300; i++) sizes.push_back(24 + static_cast<size_t>(i % 5));
  return sizes;
}

// Takes a slice of each size from `first` on, checks it is aligned and
// zero, and stamps it with its own number.
void TakeAndStamp(BlockArena& arena, const std::vector<size_t>& sizes, size_t first, size_t end,
                  std::vector<unsigned char*>* slices) {
  for (size_t k = first; k < end; k++) {
    unsigned char* slice = static_cast<unsigned char*>(arena.Allocate(sizes[k]));
    ASSERT_NE(slice, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(slice) % alignof(std::max_align_t), 0u) << k;
    for (size_t b = 0; b < sizes[k]; b += 997) ASSERT_EQ(slice[b], 0) << k;
    ASSERT_EQ(slice[sizes[k] - 1], 0) << k;
    std::memset(slice, static_cast<int>(k % 251) + 1, sizes[k]);
    slices->push_back(slice);
  }
}

void ExpectStamps(const std::vector<size_t>& sizes, const std::vector<unsigned char*>& slices) {
  for (size_t k = 0; k < slices.size(); k++) {
    const unsigned char stamp = static_cast<unsigned char>(k % 251 + 1);
    ASSERT_EQ(slices[k][0], stamp) << k;
    ASSERT_EQ(slices[k][sizes[k] / 2], stamp) << k;
    ASSERT_EQ(slices[k][sizes[k] - 1], stamp) << k;
  }
}

TEST(BlockArena, SlicesAreZeroAlignedAndDoNotOverlap) {
  BlockArena arena;
  EXPECT_EQ(arena.Allocate(0), nullptr);
  const std::vector<size_t> sizes = SliceSizes();
  std::vector<unsigned char*> slices;
  TakeAndStamp(arena, sizes, 0, sizes.size(), &slices);
  ExpectStamps(sizes, slices);
}

// With a helper faulting blocks in: the slices taken while it runs keep
// what was written when it stops and gives back the rest of the newest
// block, and slices taken from that rest afterwards are zero again. Ended
// in the middle of the small slices, and once right after the large one.
TEST(BlockArena, FillingAheadKeepsWhatWasWrittenAndGivesBackZeros) {
  const std::vector<size_t> sizes = SliceSizes();
  for (const size_t stopAt : {sizes.size() - 150, size_t{6001}}) {
    SCOPED_TRACE(stopAt);
    BlockArena arena;
    std::vector<unsigned char*> slices;
    {
      BlockArena::FillingAhead filling(arena);
      TakeAndStamp(arena, sizes, 0, stopAt, &slices);
    }
    ExpectStamps(sizes, slices);
    TakeAndStamp(arena, sizes, stopAt, sizes.size(), &slices);
    ExpectStamps(sizes, slices);
  }
}

// The helper may still be running when the arena goes: it is stopped
// before the blocks are unmapped.
TEST(BlockArena, ReleasedWhileFillingAhead) {
  auto arena = std::make_unique<BlockArena>();
  BlockArena::FillingAhead filling(*arena);
  for (int i = 0; i < 3; i++) ASSERT_NE(arena->Allocate(size_t{12} << 20), nullptr);
  arena->Release();
  unsigned char* slice = static_cast<unsigned char*>(arena->Allocate(100));
  ASSERT_NE(slice, nullptr);
  EXPECT_EQ(slice[99], 0);
}

}  // namespace
