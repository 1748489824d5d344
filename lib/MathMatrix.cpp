// Matrix: rows of Vectors, allocated in steps of two and kept for reuse.

#include "lib/MathMatrix.h"

#include <climits>
#include <new>

namespace pelmark {

Matrix::Matrix() : label("[Matrix]"), rows(0), cols(0), rowCapacity(0), data(nullptr) {}

Matrix::~Matrix() {
  for (int i = 0; i < rowCapacity; i++) delete data[i];
  delete[] data;
}

void Matrix::SetDimensions(int r, int c) {
  PELMARK_CHECK(r >= 0);
  PELMARK_CHECK(c >= 0);
  if (r == rows && c == cols) return;

  if (r > rowCapacity) {
    if (r > INT_MAX - growthStep) throw std::bad_alloc();
    const int newCapacity = growthStep * ((r + growthStep) / growthStep);
    Vector** newData = new Vector*[newCapacity];
    for (int i = 0; i < rowCapacity; i++) newData[i] = data[i];
    for (int i = rowCapacity; i < newCapacity; i++) {
      newData[i] = new Vector();
      newData[i]->SetDimension(c);
    }
    delete[] data;
    data = newData;
    rowCapacity = newCapacity;
  }

  // Rows in use before the call take the new width, including rows that a
  // shrink drops; spare rows keep theirs until they come into use below.
  if (c != cols) {
    for (int i = 0; i < rows; i++) data[i]->SetDimension(c);
  }
  for (int i = rows; i < r; i++) data[i]->SetDimension(c);

  rows = r;
  cols = c;
}

}  // namespace pelmark
