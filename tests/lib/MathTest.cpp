// Tests of Vector (growth, statistics) and Matrix (shape changes).

#include <gtest/gtest.h>

#include <vector>

#include "lib/MathMatrix.h"
#include "lib/MathVector.h"
#include "tests/support/ErrorMessage.h"

using namespace pelmark;

namespace {

// Pins down how Vector grows and computes statistics and how Matrix changes shape, with each test
// building its own object. Storage is watched through Capacity, RowCapacity and AllocatedRow,
// which still show what a smaller Dim or Rows hides. Statistics of an empty vector come back as
// messages through ErrorMessageOf, whereas an index out of range aborts the process and so needs a
// death test.
TEST(Vector, NewVectorIsEmptyAndLabelledUnknown) {
  const Vector v;
  EXPECT_EQ(v.Dim(), 0);
  EXPECT_EQ(v.Capacity(), 0);
  EXPECT_STREQ(v.label.Text(), "Unknown");
}

// An odd request is rounded up to the next even count and an even one is met exactly: five pushes
// give 6, the sixth fits, the seventh gives 8.
TEST(Vector, CapacityIsSmallestEvenCountAboveRequest) {
  Vector v;
  const int expected[] = {2, 2, 4, 4, 6, 6, 8};
  for (int n = 1; n <= 7; n++) {
    v.Push(n * 0.5);
    EXPECT_EQ(v.Dim(), n);
    EXPECT_EQ(v.Capacity(), expected[n - 1]) << "after " << n << " pushes";
  }
  for (int n = 0; n < 7; n++) EXPECT_EQ(v[n], (n + 1) * 0.5);

  v.SetDimension(8);
  EXPECT_EQ(v.Capacity(), 8);
  v.SetDimension(9);
  EXPECT_EQ(v.Capacity(), 10);
  // Only the seven pushed values are compared, since nothing was written to the elements that
  // SetDimension added.
  for (int n = 0; n < 7; n++) EXPECT_EQ(v[n], (n + 1) * 0.5);
  v.SetDimension(3);
  EXPECT_EQ(v.Dim(), 3);
  EXPECT_EQ(v.Capacity(), 10);
}

TEST(Vector, ClearKeepsStorage) {
  Vector v;
  for (int i = 0; i < 5; i++) v.Push(i);
  v.Clear();
  EXPECT_EQ(v.Dim(), 0);
  v.Push(7);
  EXPECT_EQ(v.Dim(), 1);
  // An average of 7 shows that the five values from before Clear no longer count.
  EXPECT_EQ(v.Average(), 7);
  EXPECT_EQ(v.Capacity(), 6);
}

// The divisor is n - 1: for 1, 2, 3, 4 the squared deviations add up to 5, giving 5/3. A single
// value gives 0 instead of 0/0.
TEST(Vector, StatisticsUseSampleVariance) {
  struct Case {
    std::vector<double> values;
    double sum;
    double average;
    double variance;
  };
  const Case cases[] = {
      {{1, 2, 3, 4}, 10, 2.5, 5.0 / 3.0},
      {{5}, 5, 5, 0},
      {{0, 2}, 2, 1, 2},
      {{2, 2, 2}, 6, 2, 0},
      {{0, 1, 2, 2, 1, 0}, 6, 1, 0.8},
  };
  for (const Case& c : cases) {
    Vector v;
    for (double x : c.values) v.Push(x);
    EXPECT_DOUBLE_EQ(v.Sum(), c.sum);
    EXPECT_DOUBLE_EQ(v.Average(), c.average);
    EXPECT_DOUBLE_EQ(v.Variance(), c.variance);
    double mean = -1;
    double variance = -1;
    v.AverageAndVariance(mean, variance);
    EXPECT_DOUBLE_EQ(mean, c.average);
    EXPECT_DOUBLE_EQ(variance, c.variance);
  }
}

// Values far from zero with a small spread: a one-pass sum of squares
// loses all the digits here, the two-pass formula does not.
TEST(Vector, VarianceStaysAccurateForLargeOffsets) {
  // The deviations are -0.1, 0 and 0.1, so the variance is 0.02 / 2 = 0.01. The squares are near
  // 1e16, where neighbouring doubles lie 2 apart.
  Vector v;
  v.Push(1e8 + 0.1);
  v.Push(1e8 + 0.2);
  v.Push(1e8 + 0.3);
  EXPECT_NEAR(v.Variance(), 0.01, 1e-6);
}

TEST(Vector, StatisticsOfEmptyVectorAreErrors) {
  Vector unnamed;
  EXPECT_EQ(ErrorMessageOf([&] { unnamed.Average(); }),
            "Average undefined for null vector Unknown");
  Vector named;
  named.label = "IBS F1->3 F1->4";
  EXPECT_EQ(ErrorMessageOf([&] { named.Variance(); }),
            "Average and Variance undefined for null vector IBS F1->3 F1->4");
  double mean = 0;
  double variance = 0;
  EXPECT_EQ(ErrorMessageOf([&] { named.AverageAndVariance(mean, variance); }),
            "Average and Variance undefined for null vector IBS F1->3 F1->4");
}

// The limit is Dim, not Capacity: after one push there is room for two elements, yet index 1 must
// fail.
TEST(VectorDeathTest, IndexAtDimFailsCheck) {
  Vector v;
  v.Push(1);
  EXPECT_EQ(v[0], 1);
  EXPECT_DEATH(v[1] = 2, "MathVector\\.h:[0-9]+: Assertion `n < dim' failed");
  v.Clear();
  EXPECT_DEATH(v[0] = 2, "Assertion `n < dim' failed");
}

TEST(Matrix, NewMatrixIsEmptyAndLabelled) {
  const Matrix m;
  EXPECT_EQ(m.Rows(), 0);
  EXPECT_EQ(m.Cols(), 0);
  EXPECT_EQ(m.RowCapacity(), 0);
  EXPECT_STREQ(m.label.Text(), "[Matrix]");
}

TEST(Matrix, ShrinkKeepsRowsAndRegrowReusesThem) {
  Matrix m;
  m.SetDimensions(5, 5);
  EXPECT_EQ(m.Rows(), 5);
  EXPECT_EQ(m.Cols(), 5);
  ASSERT_EQ(m.RowCapacity(), 6);
  for (int i = 0; i < 6; i++) {
    EXPECT_EQ(m.AllocatedRow(i).Dim(), 5) << i;
    EXPECT_EQ(m.AllocatedRow(i).Capacity(), 6) << i;
    EXPECT_STREQ(m.AllocatedRow(i).label.Text(), "Unknown");
  }
  // Five rows leave a sixth allocated but unused. Its address is kept to prove later that
  // regrowing takes up this same row.
  const Vector* spare = &m.AllocatedRow(5);

  m.SetDimensions(3, 3);
  EXPECT_EQ(m.Rows(), 3);
  EXPECT_EQ(m.Cols(), 3);
  EXPECT_EQ(m.RowCapacity(), 6);
  for (int i = 0; i < 5; i++) EXPECT_EQ(m.AllocatedRow(i).Dim(), 3) << i;
  // Shrinking resizes the rows that were in use and leaves the spare at its old width, so
  // regrowing has to set that width to 3.
  EXPECT_EQ(m.AllocatedRow(5).Dim(), 5);

  m.SetDimensions(6, 3);
  EXPECT_EQ(m.Rows(), 6);
  EXPECT_EQ(m.RowCapacity(), 6);
  for (int i = 0; i < 6; i++) EXPECT_EQ(m[i].Dim(), 3) << i;
  EXPECT_EQ(&m[5], spare);
}

TEST(Matrix, GrowingKeepsWrittenValues) {
  Matrix m;
  m.SetDimensions(3, 4);
  // Each value encodes its place, so row 2, column 3 holds 23 and a misplaced row or column would
  // show.
  for (int i = 0; i < 3; i++) {
    for (int n = 0; n < 4; n++) m[i][n] = 10 * i + n;
  }
  m.SetDimensions(9, 4);
  EXPECT_EQ(m.RowCapacity(), 10);
  for (int i = 0; i < 3; i++) {
    for (int n = 0; n < 4; n++) EXPECT_EQ(m[i][n], 10 * i + n);
  }
  for (int i = 0; i < 10; i++) EXPECT_EQ(m.AllocatedRow(i).Dim(), 4);
  m.SetDimensions(9, 7);
  for (int i = 0; i < 9; i++) EXPECT_EQ(m[i].Dim(), 7);
  EXPECT_EQ(m[2][3], 23);
}

TEST(MatrixDeathTest, IndexBeyondShapeFailsCheck) {
  Matrix m;
  m.SetDimensions(2, 3);
  m[1][2] = 1;
  EXPECT_DEATH(m[2][0] = 1, "MathMatrix\\.h:[0-9]+: Assertion `i < rows' failed");
  // The row index passes here, and the row's own Vector check refuses the column.
  EXPECT_DEATH(m[1][3] = 1, "Assertion `n < dim' failed");
}

}  // namespace
