#pragma once
// Dense matrix operations for the spillover compensation and the colony
// counter. They compute with their own loops and the numerical matrix unit,
// not through the BLAS bindings. Matrices need rows of equal length; a row
// that differs, like a vector shorter than the one it is multiplied with,
// raises Exception instead of being read past.

#include "platform/numerics/MatrixTypes.h"

#include <cstdint>

namespace zentrel {

int32_t MatrixRows(const TDoubleMatrix& M);
int32_t MatrixRowsS(const TSingleMatrix& M);
int32_t MatrixCols(const TDoubleMatrix& M);  // length of the first row; 0 without rows

// v[i] / x; zeros of the same length when x is 0.
TDoubleVector VectorDivide(const TDoubleVector& v, double x);

// The inverse of a square matrix. Raises Exception with "To invert non square
// matrix use PseudoInvert", "The Matrix is empty" or "Matrix is singular".
TDoubleMatrix MatrixInverse(const TDoubleMatrix& M);

TSingleMatrix MatrixToSingle(const TDoubleMatrix& M);
TDoubleMatrix MatrixTranspose(const TDoubleMatrix& M);

// Sum of a[i] * b[i] over the length of a, accumulated in double.
float DotS(const TSingleVector& a, const TSingleVector& b);
// One DotS of each row of M with v, in row order.
TSingleVector MatVecMulS(const TSingleMatrix& M, const TSingleVector& v);

}  // namespace zentrel
