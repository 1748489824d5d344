// PairSums: the per-class sums that scoring needs, and the scorer made from
// them.
//
// Every sum is exact: each pair's IBS mean, IBS SD and their squares and
// product are the same doubles as ever, but they are added without
// rounding into a fixed-point integer and rounded once when the scores are
// worked out. So the sums, and with them every score, are the same whatever
// order the pairs are added in and however the pairs are cut into parts
// that are summed apart and merged (threads, a streamed run's row blocks,
// the shards of a cluster run).
#ifndef PELMARK_ANALYSIS_PAIRSUMS_H_
#define PELMARK_ANALYSIS_PAIRSUMS_H_

#include <cstdint>
#include <cstring>
#include <string>

#include "analysis/PairStore.h"
#include "analysis/Progress.h"
#include "analysis/ScoreMethod.h"

namespace pelmark {

// The exact sum of non-negative doubles from 2^-128 up to 2^55 (the
// IBS means and deviations of pairs and their products lie far inside),
// held as a 192-bit fixed-point integer with 128 bits after the point.
class ExactSum {
 public:
  // Adds value exactly. REQUIRES: value is finite, not negative, and its
  // lowest set bit is not below 2^-128.
  void Add(double value) {
    if (value == 0) return;
    AddNonZero(value);
  }
  void Merge(const ExactSum& other);
  // Adds the whole number significand * 2^exponent exactly. REQUIRES:
  // exponent >= -128 and significand * 2^exponent below 2^55.
  void AddScaled(uint64_t significand, int exponent);
  // The sum rounded once to the nearest double (ties to even).
  double Value() const;

  // Text of the three words, most significant first, in hexadecimal, and
  // back. Parse returns false on any other text.
  std::string Text() const;
  bool Parse(const std::string& text);

  bool operator==(const ExactSum& other) const;

 private:
  void AddNonZero(double value);
  uint64_t words[3] = {0, 0, 0};  // least significant first
};

// Many values added into one ExactSum faster than one ExactSum::Add at a
// time: the significands of the values in each of 64 binades (2^-61 up to
// 2^3, where IBS means, deviations and their products lie) are added as
// plain integers, and each bin goes into the sum when Flush is called;
// other values go into it at once. A bin takes FlushEvery significands
// before it could overflow, so Flush must come at least that often.
class BinnedSum {
 public:
  static const int FlushEvery = 2048;

  void Add(double value, ExactSum* sum) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    // Hot (five adds per pair summed): one subtraction and compare finds
    // the bin; a negative value's sign bit puts it out of range.
    const uint64_t bin = (bits >> 52) - FirstBinExponent;
    if (bin < Bins) {
      bins[bin] += (bits & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52);
    } else {
      sum->Add(value);
    }
  }
  void Flush(ExactSum* sum);

 private:
  static const int Bins = 64;
  static const uint64_t FirstBinExponent = 1023 - 61;  // biased exponent of bin 0
  uint64_t bins[Bins] = {};
};

// The sums of one relationship class over its included pairs.
struct ClassSums {
  int64_t n = 0;
  ExactSum mean, meanSquared, sd, sdSquared, cross;
};

// The sums of every class, and the axis ranges over every counted pair
// (included or not).
struct PairSums {
  ClassSums classes[RelationshipClassCount];
  int64_t pairs = 0;  // pairs counted, included or not
  double meanMin = 0, meanMax = 0, sdMin = 0, sdMax = 0;  // when pairs > 0

  // Counts a pair with this mean and SD in pairs and the axis ranges.
  void CountInRanges(double mean, double sd) {
    if (pairs == 0) {
      meanMin = meanMax = mean;
      sdMin = sdMax = sd;
    } else {
      meanMin = mean < meanMin ? mean : meanMin;
      meanMax = mean > meanMax ? mean : meanMax;
      sdMin = sd < sdMin ? sd : sdMin;
      sdMax = sd > sdMax ? sd : sdMax;
    }
    pairs++;
  }
  void Merge(const PairSums& other);
};

// Adds pairs into PairSums by way of BinnedSum: the same exact sums as
// adding each value to its ExactSum, several times faster.
class PairSumsAdder {
 public:
  explicit PairSumsAdder(PairSums* sums) : sums(sums) {}
  ~PairSumsAdder() { Flush(); }
  PairSumsAdder(const PairSumsAdder&) = delete;
  PairSumsAdder& operator=(const PairSumsAdder&) = delete;

  // Counts one pair of class k with this IBS mean and SD; included pairs
  // (more markers than the minimum) also go into their class's sums.
  void Add(double mean, double sd, RelationshipClass k, bool included) {
    sums->CountInRanges(mean, sd);
    if (!included) return;
    const int index = ClassIndex(k);
    ClassSums& c = sums->classes[index];
    ClassBins& b = bins[index];
    c.n++;
    b.mean.Add(mean, &c.mean);
    b.meanSquared.Add(mean * mean, &c.meanSquared);
    b.sd.Add(sd, &c.sd);
    b.sdSquared.Add(sd * sd, &c.sdSquared);
    b.cross.Add(mean * sd, &c.cross);
    if (++unflushed == BinnedSum::FlushEvery) Flush();
  }
  // Puts what the bins hold into the sums; the destructor does too.
  void Flush();

 private:
  struct ClassBins {
    BinnedSum mean, meanSquared, sd, sdSquared, cross;
  };
  PairSums* sums;
  ClassBins bins[RelationshipClassCount];
  int unflushed = 0;
};

// The class sums of store's pairs, on `threads` threads (0: one per core).
// Asks progress (when given) between blocks of pairs whether to stop, and
// then raises the ErrorKind::Cancelled error.
PairSums SumPairs(const PairStore& store, int minGenotypes, int threads = 0,
                  ProgressSink* progress = nullptr);

// The outlier score of a pair from the class sums: the Classic score (the
// larger of the two standardised distances from the class centre, each
// class's spread floored at half the pooled spread) or the squared
// Mahalanobis distance from the class centre.
class PairScorer {
 public:
  PairScorer(const PairSums& sums, ScoreMethod method);
  double Score(double mean, double sd, RelationshipClass c) const {
    const int k = ClassIndex(c);
    return method == ScoreMethod::Mahalanobis ? MahalanobisScore(mean, sd, k)
                                              : ClassicScore(mean, sd, k);
  }

 private:
  double ClassicScore(double mean, double sd, int k) const;
  double MahalanobisScore(double mean, double sd, int k) const;

  ScoreMethod method;
  // The centre and spread of each class.
  double meanM[RelationshipClassCount], meanS[RelationshipClassCount];
  double varM[RelationshipClassCount], varS[RelationshipClassCount];
  double cov[RelationshipClassCount];
  double sdM[RelationshipClassCount], sdS[RelationshipClassCount];  // Classic
  double inverseDet[RelationshipClassCount];                          // Mahalanobis
};

}  // namespace pelmark

#endif  // PELMARK_ANALYSIS_PAIRSUMS_H_
