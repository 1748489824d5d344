// Vector: growable labelled doubles with sum, mean and sample variance.

#include "lib/MathVector.h"

#include <climits>
#include <new>

#include "lib/Error.h"
#include "lib/Growth.h"

namespace pelmark {

Vector::Vector() : label("Unknown"), dim(0), capacity(0), allocated(0), data(nullptr) {}

Vector::~Vector() { delete[] data; }

void Vector::SetDimension(int n) {
  PELMARK_CHECK(n >= 0);
  if (n > capacity) {
    if (n > INT_MAX - growthStep) throw std::bad_alloc();
    const int newCapacity = growthStep * ((n + growthStep) / growthStep);
    if (newCapacity > allocated) {
      const int newAllocated = GrownAllocation(newCapacity, allocated);
      double* newData = new double[newAllocated];
      for (int i = 0; i < dim; i++) newData[i] = data[i];
      delete[] data;
      data = newData;
      allocated = newAllocated;
    }
    capacity = newCapacity;
  }
  dim = n;
}

void Vector::Push(double value) {
  SetDimension(dim + 1);
  data[dim - 1] = value;
}

double Vector::Sum() const {
  double sum = 0.0;
  for (int i = 0; i < dim; i++) sum += data[i];
  return sum;
}

double Vector::Average() const {
  if (dim == 0) RaiseError("Average undefined for null vector %s", label.Text());
  return Sum() / dim;
}

void Vector::AverageAndVariance(double& mean, double& variance) const {
  if (dim == 0) {
    RaiseError("Average and Variance undefined for null vector %s", label.Text());
  }
  mean = Sum() / dim;
  // Second pass: s is the sum of the deviations, which would be 0 with an
  // exact mean; subtracting s * s / dim corrects for the rounded mean.
  double s = 0.0;
  double q = 0.0;
  for (int i = 0; i < dim; i++) {
    const double d = data[i] - mean;
    s += d;
    q += d * d;
  }
  variance = dim > 1 ? (q - s * s / dim) / (dim - 1) : q;
}

double Vector::Variance() const {
  double mean = 0.0;
  double variance = 0.0;
  AverageAndVariance(mean, variance);
  return variance;
}

}  // namespace pelmark
