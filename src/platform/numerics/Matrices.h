#pragma once
// Matrix unit of the numerical routines: the matrix inversion, and the small
// conversions, copies, transposes and statistics the program adds to it.
// Matrices are vectors of rows; the number of columns is the length of the
// first row. Routines that walk columns need rows of equal length and raise
// Exception when a row differs, instead of reading past a shorter row.

#include "platform/numerics/MatrixTypes.h"
#include "platform/Exceptions.h"

#include <QString>
#include <cstddef>

namespace zentrel {

// Raises Exception naming the routine when a row is not as long as the first.
template <typename Row>
void CheckRectangular(const std::vector<Row>& M, const char* routine) {
    for (size_t r = 1; r < M.size(); ++r) {
        if (M[r].size() != M[0].size()) {
            throw Exception(QStringLiteral("%1: row %2 has %3 elements, the first row has %4")
                                .arg(QLatin1String(routine))
                                .arg(r)
                                .arg(M[r].size())
                                .arg(M[0].size()));
        }
    }
}

// The length of v1, which sets how many elements two vectors share; raises
// Exception naming the routine when v2 is shorter.
template <typename T>
size_t CoveredLength(const std::vector<T>& v1, const std::vector<T>& v2, const char* routine) {
    if (v2.size() < v1.size()) {
        throw Exception(QStringLiteral("%1: the second vector has %2 elements, the first %3")
                            .arg(QLatin1String(routine))
                            .arg(v2.size())
                            .arg(v1.size()));
    }
    return v1.size();
}

TDoubleVector IntVectorToDouble(const TIntVector& v);
TSingleVector DoubleVectorToSingle(const TDoubleVector& v);
TDoubleVector SingleVectorToDouble(const TSingleVector& v);

// Deep copies: a new outer array and a copy of every row (rows keep their lengths).
TDoubleMatrix CopyDoubleMatrix(const TDoubleMatrix& M);
TSingleMatrix CopySingleMatrix(const TSingleMatrix& M);
TComplexMatrix CopyComplexMatrix(const TComplexMatrix& M);

// Mean and sample standard deviation (divisor n - 1): 0, 0 for no values,
// the value and 0 for one value.
void MeanAndSD(const TDoubleVector& v, double& Mean, double& SD);

// The largest element of all rows; 0 when the matrix holds no element.
double MatrixMax(const TDoubleMatrix& M);

// result[j][i] = M[i][j]; an empty matrix gives an empty matrix.
TDoubleMatrix TransposeDoubleMatrix(const TDoubleMatrix& M);
TSingleMatrix TransposeSingleMatrix(const TSingleMatrix& M);

// Inverts the square matrix A by elimination with full pivoting. Returns false,
// leaving Inverse untouched, when A is singular: a pivot, the largest element
// left in the remaining block, is below the double machine epsilon in magnitude.
// A must be square with rows of equal length.
bool GaussJordan(const TDoubleMatrix& A, TDoubleMatrix& Inverse);

}  // namespace zentrel
