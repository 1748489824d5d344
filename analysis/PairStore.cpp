#include "analysis/PairStore.h"

#include <cmath>
#include <cstring>

#include "analysis/ParallelWork.h"
#include "lib/Check.h"
#include "lib/HugePages.h"

namespace pelmark {

const char* const RelationshipNames[RelationshipClassCount] = {"SIB-SIB", "HALF-SIB", "PARENT",
                                                               "Unrelated", "Related"};

std::vector<PairRecord> NewPairRecords(size_t count, int threads) {
  std::vector<PairRecord> records;
  records.reserve(count);
  const size_t bytes = count * sizeof(PairRecord);
  AdviseHugePages(records.data(), bytes);
  // The system clears each page at its first touch, which for hundreds of
  // megabytes takes longer than counting the pairs. The threads touch their
  // parts of the room side by side; the one pass that then gives the
  // records their values finds the pages ready.
  const int threadCount = ThreadCount(threads);
  if (threadCount > 1 && bytes >= (size_t{1} << 24)) {
    unsigned char* room = reinterpret_cast<unsigned char*>(records.data());
    RunTasks(threadCount, threadCount, [&](int64_t t) {
      const size_t begin = bytes * static_cast<size_t>(t) / threadCount;
      const size_t end = bytes * static_cast<size_t>(t + 1) / threadCount;
      std::memset(room + begin, 0, end - begin);
    });
  }
  records.resize(count);
  return records;
}

PairSummary PairStore::Summary(const PairRecord& record) const {
  PairSummary pair;
  pair.person1 = pedigree ? pedigree->persons[record.person1] : nullptr;
  pair.person2 = pedigree ? pedigree->persons[record.person2] : nullptr;
  pair.relationship = record.relationship;
  pair.markers = static_cast<int>(record.markers);
  pair.ibs1 = static_cast<int>(record.ibs1);
  pair.ibs2 = static_cast<int>(record.ibs2);
  pair.ibs0 = pair.markers - pair.ibs1 - pair.ibs2;
  pair.ibsMean = IbsMean(record);
  pair.ibsStdDev = IbsStdDev(record);
  pair.outlierScore = record.score;
  return pair;
}

PairSummary PairStore::Ranked(int rank) const {
  PELMARK_CHECK(rank >= 0 && rank < Count());
  return Summary(records[rank]);
}

void PairStore::AddPair(const PairRecord& record) {
  PELMARK_CHECK(records.size() < UINT32_MAX);
  records.push_back(record);
  records.back().analysisIndex = static_cast<uint32_t>(records.size() - 1);
  records.back().score = 0;
}

void PairStore::Reset() {
  records = std::vector<PairRecord>();
  genotypes.reset();
  pedigree.reset();
  meanMin = meanMax = sdMin = sdMax = 0;
}

}  // namespace pelmark
