// Vector: a labelled, growable array of doubles with the statistics the pair
// analysis needs (Sum, Average, sample Variance by the corrected two-pass
// formula).
//
// The capacity grows to the smallest even count strictly above a request
// that exceeds it, and never shrinks (the storage behind it at least
// doubles, so n pushes cost O(n)); Clear keeps it, so one Vector can
// be reused for many pairs without allocating. New positions are not
// cleared. Indexing checks n < Dim() in every build type. Average and
// Variance of an empty vector raise an Error (RaiseError). Not
// copyable.
#ifndef PELMARK_LIB_MATHVECTOR_H_
#define PELMARK_LIB_MATHVECTOR_H_

#include "lib/Check.h"
#include "lib/TirveshString.h"

namespace pelmark {

class Vector {
 public:
  static const int growthStep = 2;

  Vector();
  ~Vector();
  Vector(const Vector&) = delete;
  Vector& operator=(const Vector&) = delete;

  // REQUIRES: n >= 0. Grows the storage when n > Capacity(), then Dim() = n.
  void SetDimension(int n);
  void Clear() { dim = 0; }
  void Push(double value);

  double& operator[](int n) {
    PELMARK_CHECK(n < dim);
    return data[n];
  }
  double operator[](int n) const {
    PELMARK_CHECK(n < dim);
    return data[n];
  }

  double Sum() const;
  // RaiseError "Average undefined for null vector %s" when empty.
  double Average() const;
  // Mean and sample variance (divisor n - 1; 0 for one value).
  // RaiseError "Average and Variance undefined for null vector %s" when empty.
  void AverageAndVariance(double& mean, double& variance) const;
  double Variance() const;

  int Dim() const { return dim; }
  int Capacity() const { return capacity; }

  TirveshString label;  // shown in messages; "Unknown" unless set

 private:
  int dim;
  int capacity;   // the capacity promised by the growth rule
  int allocated;  // the length of data, at least capacity; at least doubles
  double* data;
};

}  // namespace pelmark

#endif  // PELMARK_LIB_MATHVECTOR_H_
