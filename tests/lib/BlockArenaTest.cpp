// Tests of BlockArena: slices are zero, aligned and apart from each other,
// also across blocks and for a slice larger than a block.

#include "lib/BlockArena.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

using namespace pelmark;

namespace {

TEST(BlockArena, SlicesAreZeroAlignedAndDoNotOverlap) {
  BlockArena arena;
  EXPECT_EQ(arena.Allocate(0), nullptr);
  // Sizes that are no multiple of the alignment, enough of them to fill
  // several blocks, and one slice larger than any block.
  std::vector<size_t> sizes;
  for (int i = 0; i < 6000; i++) sizes.push_back(8000 + static_cast<size_t>(i % 7) * 3);
  sizes.push_back(size_t{40} << 20);
  sizes.push_back(24);

  std::vector<unsigned char*> slices;
  for (size_t k = 0; k < sizes.size(); k++) {
    unsigned char* slice = static_cast<unsigned char*>(arena.Allocate(sizes[k]));
    ASSERT_NE(slice, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(slice) % alignof(std::max_align_t), 0u) << k;
    // Zero before anything is written, then stamped with its own number.
    for (size_t b = 0; b < sizes[k]; b += 997) ASSERT_EQ(slice[b], 0) << k;
    ASSERT_EQ(slice[sizes[k] - 1], 0) << k;
    std::memset(slice, static_cast<int>(k % 251) + 1, sizes[k]);
    slices.push_back(slice);
  }
  for (size_t k = 0; k < slices.size(); k++) {
    const unsigned char stamp = static_cast<unsigned char>(k % 251 + 1);
    ASSERT_EQ(slices[k][0], stamp) << k;
    ASSERT_EQ(slices[k][sizes[k] - 1], stamp) << k;
  }
}

}  // namespace
