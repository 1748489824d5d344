#include "analysis/PairSums.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "analysis/ParallelWork.h"
#include "lib/Check.h"

namespace pelmark {

namespace {

// Fraction bits of the fixed point.
const int FractionBits = 128;

// 128-bit arithmetic for the adds below (a GCC extension).
__extension__ typedef unsigned __int128 Wide;

// The centre and spread of one class: means 0, variances 1 and covariance
// 0 for a class of at most one pair.
struct ClassMoments {
  int64_t n = 0;
  double meanM = 0, meanS = 0;
  double varM = 1, varS = 1, cov = 0;
};

ClassMoments MomentsOf(const ClassSums& sums) {
  ClassMoments c;
  c.n = sums.n;
  if (c.n <= 1) return c;
  double n = static_cast<double>(c.n);
  c.meanM = sums.mean.Value() / n;
  c.meanS = sums.sd.Value() / n;
  c.varM = sums.meanSquared.Value() / (n - 1) - c.meanM * c.meanM * n / (n - 1);
  c.varS = sums.sdSquared.Value() / (n - 1) - c.meanS * c.meanS * n / (n - 1);
  c.cov = sums.cross.Value() / (n - 1) - c.meanM * c.meanS * n / (n - 1);
  return c;
}

}  // namespace

void ExactSum::AddNonZero(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  PELMARK_CHECK((bits >> 63) == 0);
  int exponent = static_cast<int>((bits >> 52) & 0x7FF);
  PELMARK_CHECK(exponent != 0x7FF);
  uint64_t mantissa = bits & ((uint64_t{1} << 52) - 1);
  if (exponent == 0) {
    exponent = 1;  // subnormal: no hidden bit
  } else {
    mantissa |= uint64_t{1} << 52;
  }
  // value = mantissa * 2^(exponent - 1075): its place in the fixed point.
  int shift = exponent - 1075 + FractionBits;
  if (shift < 0) {
    // Only whole zero bits may fall off the bottom.
    PELMARK_CHECK(shift > -53 && (mantissa & ((uint64_t{1} << -shift) - 1)) == 0);
    mantissa >>= -shift;
    shift = 0;
  }
  PELMARK_CHECK(shift + 53 <= 3 * 64 - 8);
  // mantissa << shift lies within words 0 and 1 or within words 1 and 2:
  // it is added to that pair as one 128-bit number (hot: five adds per
  // pair scored), a carry out of words 0 and 1 going into word 2.
  if (shift < 64) {
    const Wide low = (static_cast<Wide>(words[1]) << 64) | words[0];
    const Wide sum = low + (static_cast<Wide>(mantissa) << shift);
    words[0] = static_cast<uint64_t>(sum);
    words[1] = static_cast<uint64_t>(sum >> 64);
    words[2] += sum < low ? 1 : 0;
  } else {
    const Wide high = (static_cast<Wide>(words[2]) << 64) | words[1];
    const Wide sum = high + (static_cast<Wide>(mantissa) << (shift - 64));
    words[1] = static_cast<uint64_t>(sum);
    words[2] = static_cast<uint64_t>(sum >> 64);
  }
}

void ExactSum::AddScaled(uint64_t significand, int exponent) {
  if (significand == 0) return;
  const int position = exponent + FractionBits;  // of the significand's lowest bit
  PELMARK_CHECK(position >= 0 && position + 64 - __builtin_clzll(significand) <= 128 + 55);
  const int word = position / 64, offset = position % 64;
  uint64_t add[3] = {0, 0, 0};
  add[word] = significand << offset;
  if (offset != 0 && word < 2) add[word + 1] = significand >> (64 - offset);
  uint64_t carry = 0;
  for (int i = 0; i < 3; i++) {
    const uint64_t a = words[i];
    const uint64_t sum = a + add[i];
    const uint64_t withCarry = sum + carry;
    carry = (sum < a || withCarry < sum) ? 1 : 0;
    words[i] = withCarry;
  }
}

void BinnedSum::Flush(ExactSum* sum) {
  for (int b = 0; b < Bins; b++) {
    if (bins[b] == 0) continue;
    // Bin b holds significands of values significand * 2^(e - 1075), e
    // its biased exponent.
    sum->AddScaled(bins[b], static_cast<int>(FirstBinExponent) + b - 1075);
    bins[b] = 0;
  }
}

void PairSumsAdder::Flush() {
  for (int k = 0; k < RelationshipClassCount; k++) {
    ClassSums& c = sums->classes[k];
    ClassBins& b = bins[k];
    b.mean.Flush(&c.mean);
    b.meanSquared.Flush(&c.meanSquared);
    b.sd.Flush(&c.sd);
    b.sdSquared.Flush(&c.sdSquared);
    b.cross.Flush(&c.cross);
  }
  unflushed = 0;
}

void ExactSum::Merge(const ExactSum& other) {
  uint64_t carry = 0;
  for (int i = 0; i < 3; i++) {
    const uint64_t a = words[i];
    const uint64_t sum = a + other.words[i];
    const uint64_t withCarry = sum + carry;
    carry = (sum < a || withCarry < sum) ? 1 : 0;
    words[i] = withCarry;
  }
}

double ExactSum::Value() const {
  int top = 2;
  while (top > 0 && words[top] == 0) top--;
  if (top == 0) return std::ldexp(static_cast<double>(words[0]), -FractionBits);
  // The 64 bits from the highest set bit down, with a sticky bit for every
  // set bit below them: converting those to a double rounds as the whole
  // number would round (the sticky bit lies far below the 53 kept bits).
  const int lead = __builtin_clzll(words[top]);
  const int highest = top * 64 + 63 - lead;  // bit index of the highest set bit
  const int low = highest - 63;              // bit index of the window's lowest bit
  const int index = low / 64, offset = low % 64;
  uint64_t window = words[index] >> offset;
  if (offset != 0) window |= words[index + 1] << (64 - offset);
  bool sticky = offset != 0 && (words[index] & ((uint64_t{1} << offset) - 1)) != 0;
  for (int i = 0; i < index; i++) sticky = sticky || words[i] != 0;
  if (sticky) window |= 1;
  return std::ldexp(static_cast<double>(window), low - FractionBits);
}

std::string ExactSum::Text() const {
  char text[64];
  std::snprintf(text, sizeof text, "%016" PRIx64 "%016" PRIx64 "%016" PRIx64, words[2], words[1],
                words[0]);
  return text;
}

bool ExactSum::Parse(const std::string& text) {
  if (text.size() != 48) return false;
  uint64_t parsed[3] = {0, 0, 0};
  for (size_t i = 0; i < 48; i++) {
    const char c = text[i];
    int digit = 0;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else {
      return false;
    }
    uint64_t& word = parsed[2 - i / 16];
    word = (word << 4) | static_cast<uint64_t>(digit);
  }
  std::memcpy(words, parsed, sizeof words);
  return true;
}

bool ExactSum::operator==(const ExactSum& other) const {
  return std::memcmp(words, other.words, sizeof words) == 0;
}

void PairSums::Merge(const PairSums& other) {
  for (int k = 0; k < RelationshipClassCount; k++) {
    ClassSums& c = classes[k];
    const ClassSums& o = other.classes[k];
    c.n += o.n;
    c.mean.Merge(o.mean);
    c.meanSquared.Merge(o.meanSquared);
    c.sd.Merge(o.sd);
    c.sdSquared.Merge(o.sdSquared);
    c.cross.Merge(o.cross);
  }
  if (other.pairs == 0) return;
  if (pairs == 0) {
    meanMin = other.meanMin, meanMax = other.meanMax;
    sdMin = other.sdMin, sdMax = other.sdMax;
  } else {
    meanMin = std::min(meanMin, other.meanMin), meanMax = std::max(meanMax, other.meanMax);
    sdMin = std::min(sdMin, other.sdMin), sdMax = std::max(sdMax, other.sdMax);
  }
  pairs += other.pairs;
}

PairSums SumPairs(const PairStore& store, int minGenotypes, int threads,
                  ProgressSink* progress) {
  const int64_t count = store.Count();
  const int64_t chunk = 1 << 16;
  const int64_t tasks = (count + chunk - 1) / chunk;
  std::vector<PairSums> parts(static_cast<size_t>(tasks));
  const ReportedProgress reported(progress);
  RunTasks(ThreadCount(threads), tasks, [&](int64_t task) {
    const int64_t end = std::min(count, (task + 1) * chunk);
    // Summed apart and copied in at the end: neighbouring parts share cache
    // lines, and writing into them pair by pair from two threads would make
    // the threads wait on each other.
    PairSums local;
    {
      PairSumsAdder sums(&local);
      const int64_t first = task * chunk;
      VisitWithMoments(store.records.data() + first, end - first,
                       [&](const PairRecord& record, double mean, double sd) {
                         PELMARK_CHECK(IsKnownClass(record.relationship));
                         sums.Add(mean, sd, record.relationship,
                                  static_cast<int64_t>(record.markers) > minGenotypes);
                       });
    }
    parts[static_cast<size_t>(task)] = local;
  }, [&reported] { reported.CheckStop(); });
  PairSums total;
  for (const PairSums& part : parts) total.Merge(part);
  return total;
}

PairScorer::PairScorer(const PairSums& sums, ScoreMethod method) : method(method) {
  ClassMoments moments[RelationshipClassCount];
  for (int k = 0; k < RelationshipClassCount; k++) moments[k] = MomentsOf(sums.classes[k]);
  for (int k = 0; k < RelationshipClassCount; k++) {
    const ClassMoments& c = moments[k];
    meanM[k] = c.meanM;
    meanS[k] = c.meanS;
    varM[k] = c.varM;
    varS[k] = c.varS;
    cov[k] = c.cov;
    sdM[k] = (c.n > 1 && c.varM > 1e-7) ? std::sqrt(c.varM) : 1;
    sdS[k] = (c.n > 1 && c.varS > 1e-7) ? std::sqrt(c.varS) : 1;
    double det = c.varM * c.varS - c.cov * c.cov;
    if (std::fabs(det) > 1e-8) {
      inverseDet[k] = 1 / det;
    } else {
      // A degenerate class (points on a line): score the axes separately.
      cov[k] = 0;
      inverseDet[k] = 1;
    }
  }

  double weight = 0, pooledM = 0, pooledS = 0;
  for (int k = 0; k < RelationshipClassCount; k++) {
    const double n = static_cast<double>(moments[k].n);
    weight += n;
    pooledM += n * sdM[k];
    pooledS += n * sdS[k];
  }
  if (weight != 0) {
    pooledM /= weight;
    pooledS /= weight;
    // Floor each class's spread at half the pooled spread: a class of a few
    // nearly identical pairs would otherwise divide by a tiny deviation and
    // flood the top of the order with pairs that fit their class well.
    for (int k = 0; k < RelationshipClassCount; k++) {
      if (sdM[k] < pooledM / 2) sdM[k] = pooledM / 2;
      if (sdS[k] < pooledS / 2) sdS[k] = pooledS / 2;
    }
  }
}

double PairScorer::ClassicScore(double mean, double sd, int k) const {
  double zM = std::fabs(mean - meanM[k]) / sdM[k];
  double zS = std::fabs(sd - meanS[k]) / sdS[k];
  return zM > zS ? zM : zS;
}

double PairScorer::MahalanobisScore(double mean, double sd, int k) const {
  double dM = mean - meanM[k];
  double dS = sd - meanS[k];
  return std::fabs((dM * dM * varS[k] - 2 * dM * dS * cov[k] + dS * dS * varM[k]) * inverseDet[k]);
}

}  // namespace pelmark
