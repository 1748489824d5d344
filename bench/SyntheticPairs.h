// Synthetic stored pairs for the benchmarks of scoring, ordering and
// drawing: random counts and classes, the same records for the same seed.
#ifndef PELMARK_BENCH_SYNTHETICPAIRS_H_
#define PELMARK_BENCH_SYNTHETICPAIRS_H_

#include <cstdint>
#include <random>
#include <vector>

#include "analysis/PairStore.h"

// count stored pairs of random counts (1 to 1 000 markers) and classes,
// in analysis order and not yet scored: the same records for the same seed.
inline std::vector<pelmark::PairRecord> SyntheticPairRecords(size_t count, uint64_t seed = 7) {
  std::vector<pelmark::PairRecord> records(count);
  std::mt19937_64 random(seed);
  for (uint32_t i = 0; i < records.size(); i++) {
    pelmark::PairRecord& record = records[i];
    record.analysisIndex = i;
    const uint32_t markers = 1 + static_cast<uint32_t>(random() % 1000);
    record.markers = markers;
    record.ibs2 = static_cast<uint32_t>(random() % (markers + 1));
    record.ibs1 = static_cast<uint32_t>(random() % (markers - record.ibs2 + 1));
    record.relationship =
        pelmark::ClassAt(static_cast<int>(random() % pelmark::RelationshipClassCount));
  }
  return records;
}

#endif  // PELMARK_BENCH_SYNTHETICPAIRS_H_
