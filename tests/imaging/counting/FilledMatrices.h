#pragma once
// Matrices of one value, the backgrounds of the colony counting tests.

#include "platform/numerics/MatrixTypes.h"

#include <cstdint>

namespace zentrel::test {

inline TDoubleMatrix Filled(int rows, int cols, double v) { return TDoubleMatrix(rows, TDoubleVector(cols, v)); }
inline TIntMatrix IntFilled(int rows, int cols, int32_t v) { return TIntMatrix(rows, TIntVector(cols, v)); }

}  // namespace zentrel::test
