#pragma once
// A rectangular matrix of doubles stored row after row in one block, for
// the large working matrices that are written once and then read (the
// normalised feature rows of a project). One block of a few megabytes takes
// a few huge-page faults where a vector of rows takes one allocation per
// row and a fault for every 4 KiB page (on a virtual machine the faults
// cost more than the arithmetic). Row r is operator[](r), a span of
// Columns() values; ToMatrix() gives the same values as a vector of rows.

#include "platform/numerics/LargeBuffer.h"
#include "platform/numerics/MatrixTypes.h"

#include <cstddef>
#include <span>

namespace zentrel {

class TRowMatrix {
public:
    // Explicit, so that {} stays a vector of rows where both are taken.
    explicit TRowMatrix() = default;
    // Rows x columns values, not initialised: the maker writes every one.
    TRowMatrix(size_t rows, size_t columns) : FRows(rows), FColumns(columns), FData(rows * columns) {}

    size_t size() const { return FRows; }
    bool empty() const { return FRows == 0; }
    size_t Columns() const { return FColumns; }

    std::span<double> operator[](size_t r) { return {FData.data() + r * FColumns, FColumns}; }
    std::span<const double> operator[](size_t r) const { return {FData.data() + r * FColumns, FColumns}; }

    TDoubleMatrix ToMatrix() const {
        TDoubleMatrix M(FRows);
        for (size_t r = 0; r < FRows; ++r) M[r].assign((*this)[r].begin(), (*this)[r].end());
        return M;
    }

private:
    size_t FRows = 0;
    size_t FColumns = 0;
    TLargeBuffer<double> FData;
};

}  // namespace zentrel
