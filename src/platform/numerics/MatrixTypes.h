#pragma once
// Vectors and matrices shared by the whole program. A vector is a dynamic
// array; a matrix is a dynamic array of rows, each row a vector of its own,
// indexed [row][column]. The number of columns is the length of the first row.

#include <cstdint>
#include <vector>

namespace zentrel {

using TDoubleVector = std::vector<double>;
using TSingleVector = std::vector<float>;
using TIntVector = std::vector<int32_t>;
using TByteVector = std::vector<uint8_t>;
using TWordVector = std::vector<uint16_t>;
using TBoolVector = std::vector<bool>;

using TDoubleMatrix = std::vector<TDoubleVector>;
using TSingleMatrix = std::vector<TSingleVector>;
using TIntMatrix = std::vector<TIntVector>;
using TByteMatrix = std::vector<TByteVector>;
using TWordMatrix = std::vector<TWordVector>;
using TBoolMatrix = std::vector<TBoolVector>;

// A complex number: X is the real part, Y the imaginary part.
struct Complex {
    double X = 0.0;
    double Y = 0.0;
    friend bool operator==(const Complex&, const Complex&) = default;
};
using TComplexVector = std::vector<Complex>;
using TComplexMatrix = std::vector<TComplexVector>;

}  // namespace zentrel
