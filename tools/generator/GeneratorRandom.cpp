// Distributions over mt19937_64 that give the same numbers everywhere.
#include "tools/generator/GeneratorRandom.h"

namespace {

uint64_t SplitMix64(uint64_t x) {
  x += 0x9E3779B97F4A7C15u;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9u;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBu;
  return x ^ (x >> 31);
}

}  // namespace

uint64_t StreamSeed(uint64_t seed, uint64_t purpose, uint64_t index) {
  return SplitMix64(SplitMix64(SplitMix64(seed) ^ purpose) ^ index);
}

int GeneratorRandom::Below(int n) {
  // Rejection keeps every value equally likely: draws at or above the
  // largest multiple of n are thrown away.
  const uint64_t range = static_cast<uint64_t>(n);
  const uint64_t limit = UINT64_MAX - UINT64_MAX % range;
  uint64_t x;
  do {
    x = engine();
  } while (x >= limit);
  return static_cast<int>(x % range);
}

bool GeneratorRandom::Coin() {
  if (spareCount == 0) {
    spareBits = engine();
    spareCount = 64;
  }
  const bool heads = (spareBits & 1u) != 0;
  spareBits >>= 1;
  spareCount--;
  return heads;
}
