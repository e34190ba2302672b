/*
 * Provides small dense matrix and vector operations on vectors of rows, in double precision with a
 * few single-precision counterparts. Inversion and transposition check or pass on their input and
 * leave the arithmetic to the platform's matrix routines. The single-precision product is built
 * row by row from DotS, which also does the length check.
 */
#include "core/numerics/MatrixAlgebra.h"

#include "platform/Exceptions.h"
#include "platform/numerics/Matrices.h"

#include <algorithm>

namespace zentrel {

int32_t MatrixRows(const TDoubleMatrix& M) { return static_cast<int32_t>(M.size()); }

int32_t MatrixRowsS(const TSingleMatrix& M) { return static_cast<int32_t>(M.size()); }

int32_t MatrixCols(const TDoubleMatrix& M) { return M.empty() ? 0 : static_cast<int32_t>(M[0].size()); }

TDoubleVector VectorDivide(const TDoubleVector& v, double x) {
    if (x == 0.0) return TDoubleVector(v.size(), 0.0);
    TDoubleVector result(v.size());
    std::transform(v.begin(), v.end(), result.begin(), [x](double e) { return e / x; });
    return result;
}

TDoubleMatrix MatrixInverse(const TDoubleMatrix& M) {
    // Has to come before the square test, because MatrixCols looks at the first row alone and
    // would miss a later row of another length.
    CheckRectangular(M, "MatrixInverse");
    if (MatrixRows(M) != MatrixCols(M))
        throw Exception(QStringLiteral("To invert non square matrix use PseudoInvert"));
    // An empty matrix has 0 rows and 0 columns and so passes the square test; it needs this test
    // of its own.
    if (M.empty()) throw Exception(QStringLiteral("The Matrix is empty"));
    TDoubleMatrix inverse;
    if (!GaussJordan(M, inverse)) throw Exception(QStringLiteral("Matrix is singular"));
    return inverse;
}

TSingleMatrix MatrixToSingle(const TDoubleMatrix& M) {
    TSingleMatrix result;
    result.reserve(M.size());
    for (const TDoubleVector& row : M) result.push_back(DoubleVectorToSingle(row));
    return result;
}

TDoubleMatrix MatrixTranspose(const TDoubleMatrix& M) { return TransposeDoubleMatrix(M); }

float DotS(const TSingleVector& a, const TSingleVector& b) {
    const size_t n = CoveredLength(a, b, "DotS");
    double sum = 0.0;
    // The cast makes the product and the sum double, so rounding to single happens once, at the
    // return.
    for (size_t i = 0; i < n; ++i) sum += static_cast<double>(a[i]) * b[i];
    return static_cast<float>(sum);
}

TSingleVector MatVecMulS(const TSingleMatrix& M, const TSingleVector& v) {
    TSingleVector result;
    result.reserve(M.size());
    for (const TSingleVector& row : M) result.push_back(DotS(row, v));
    return result;
}

}  // namespace zentrel
