// Matrix: a rectangular table of doubles stored as owned row Vectors (holds
// one family's kinship coefficients).
//
// Rows are allocated like vector values (smallest even count above the
// request) and kept for reuse when the matrix shrinks. Values are never
// cleared: after a change of shape the caller writes what it will read.
// Row indexing checks i < Rows() in every build type. Not copyable.
#ifndef PELMARK_LIB_MATHMATRIX_H_
#define PELMARK_LIB_MATHMATRIX_H_

#include "lib/Check.h"
#include "lib/MathVector.h"
#include "lib/TirveshString.h"

namespace pelmark {

class Matrix {
 public:
  static const int growthStep = 2;

  Matrix();
  ~Matrix();
  Matrix(const Matrix&) = delete;
  Matrix& operator=(const Matrix&) = delete;

  // Gives the matrix r rows of c columns (see the growth rules above).
  void SetDimensions(int r, int c);

  Vector& operator[](int i) {
    PELMARK_CHECK(i < rows);
    return *data[i];
  }
  const Vector& operator[](int i) const {
    PELMARK_CHECK(i < rows);
    return *data[i];
  }

  int Rows() const { return rows; }
  int Cols() const { return cols; }
  int RowCapacity() const { return rowCapacity; }
  // Any allocated row, in use or spare. REQUIRES: 0 <= i < RowCapacity().
  const Vector& AllocatedRow(int i) const { return *data[i]; }

  TirveshString label;  // "[Matrix]" unless set

 private:
  int rows;
  int cols;
  int rowCapacity;
  Vector** data;
};

}  // namespace pelmark

#endif  // PELMARK_LIB_MATHMATRIX_H_
