// GeneratorRandom: the generator's source of randomness. The engine is the
// standard's mt19937_64 (its output sequence is fixed by the standard); the
// distributions are computed here rather than taken from <random>, whose
// distributions may differ between standard libraries.
#ifndef PELMARK_TOOLS_GENERATOR_GENERATORRANDOM_H_
#define PELMARK_TOOLS_GENERATOR_GENERATORRANDOM_H_

#include <cstdint>
#include <random>

// Seed of an independent stream: the run's seed, what the stream is for, and
// an index (a family). Mixed with SplitMix64 so nearby inputs give unrelated
// seeds.
uint64_t StreamSeed(uint64_t seed, uint64_t purpose, uint64_t index);

class GeneratorRandom {
 public:
  explicit GeneratorRandom(uint64_t seed) : engine(seed) {}

  // Uniform in [0, n). REQUIRES: n >= 1.
  int Below(int n);
  // Uniform in [low, high]. REQUIRES: low <= high.
  int Between(int low, int high) { return low + Below(high - low + 1); }
  // Uniform in [0, 1), 53 random bits.
  double Unit() { return static_cast<double>(engine() >> 11) * 0x1.0p-53; }
  // True with probability p.
  bool Chance(double p) { return Unit() < p; }
  // A fair coin, one engine bit per call.
  bool Coin();

 private:
  std::mt19937_64 engine;
  uint64_t spareBits = 0;
  int spareCount = 0;
};

#endif  // PELMARK_TOOLS_GENERATOR_GENERATORRANDOM_H_
