/*
 * Converts, copies, transposes, summarises and inverts vectors and matrices, with no state shared
 * between calls. The copies and MatrixMax follow each row's own length and so accept uneven rows.
 * The transposes and GaussJordan check the shape before they read elements, and raise Exception
 * when it does not fit.
 */
#include "platform/numerics/Matrices.h"

#include <Eigen/LU>
#include <algorithm>
#include <cmath>
#include <limits>

namespace zentrel {

namespace {

template <typename To, typename From>
std::vector<To> ConvertVector(const std::vector<From>& v) {
    // Each element converts implicitly, so a Double loses precision on becoming a Single.
    return std::vector<To>(v.begin(), v.end());
}

template <typename T>
std::vector<std::vector<T>> Transpose(const std::vector<std::vector<T>>& M, const char* routine) {
    if (M.empty()) return {};
    // The result is sized from the first row, so a longer row further down would write past its
    // end; hence the check comes first.
    CheckRectangular(M, routine);
    std::vector<std::vector<T>> result(M[0].size(), std::vector<T>(M.size()));
    for (size_t i = 0; i < M.size(); ++i)
        for (size_t j = 0; j < M[i].size(); ++j) result[j][i] = M[i][j];
    return result;
}

}  // namespace

TDoubleVector IntVectorToDouble(const TIntVector& v) { return ConvertVector<double>(v); }

TSingleVector DoubleVectorToSingle(const TDoubleVector& v) { return ConvertVector<float>(v); }

TDoubleVector SingleVectorToDouble(const TSingleVector& v) { return ConvertVector<double>(v); }

TDoubleMatrix CopyDoubleMatrix(const TDoubleMatrix& M) { return M; }

TSingleMatrix CopySingleMatrix(const TSingleMatrix& M) { return M; }

TComplexMatrix CopyComplexMatrix(const TComplexMatrix& M) { return M; }

void MeanAndSD(const TDoubleVector& v, double& Mean, double& SD) {
    Mean = 0.0;
    SD = 0.0;
    if (v.empty()) return;
    // One value has no spread, and the divisor n - 1 below would be 0.
    if (v.size() == 1) {
        Mean = v[0];
        return;
    }
    double sum = 0.0;
    for (double x : v) sum += x;
    Mean = sum / static_cast<double>(v.size());
    double squares = 0.0;
    for (double x : v) squares += (Mean - x) * (Mean - x);
    // For 1, 2, 3 the mean is 2 and the squares add up to 2, so SD is the root of 2 / 2, which is
    // 1.
    SD = std::sqrt(squares / static_cast<double>(v.size() - 1));
}

double MatrixMax(const TDoubleMatrix& M) {
    // The flag lets the first element replace the initial 0, so a matrix of only -3 and -1 gives
    // -1 and not 0.
    bool found = false;
    double result = 0.0;
    for (const TDoubleVector& row : M) {
        for (double x : row) {
            if (!found || x > result) result = x;
            found = true;
        }
    }
    return result;
}

TDoubleMatrix TransposeDoubleMatrix(const TDoubleMatrix& M) {
    return Transpose(M, "TransposeDoubleMatrix");
}

TSingleMatrix TransposeSingleMatrix(const TSingleMatrix& M) {
    return Transpose(M, "TransposeSingleMatrix");
}

bool GaussJordan(const TDoubleMatrix& A, TDoubleMatrix& Inverse) {
    CheckRectangular(A, "GaussJordan");
    const Eigen::Index n = static_cast<Eigen::Index>(A.size());
    Assert(A.empty() || static_cast<Eigen::Index>(A[0].size()) == n,
           QStringLiteral("GaussJordan: the matrix is not square"));
    Eigen::MatrixXd a(n, n);
    for (Eigen::Index i = 0; i < n; ++i)
        for (Eigen::Index j = 0; j < n; ++j) a(i, j) = A[i][j];
    // Full pivoting takes the largest remaining element as each pivot, so the
    // smallest pivot decides singularity exactly as in Gauss-Jordan elimination.
    Eigen::FullPivLU<Eigen::MatrixXd> lu(a);
    // With a zero threshold Eigen counts every nonzero pivot towards the rank, leaving the verdict
    // on singularity to the epsilon test below.
    lu.setThreshold(0.0);
    const double epsilon = std::numeric_limits<double>::epsilon();
    // The n > 0 test comes first because minCoeff needs at least one element.
    if (n > 0 && !(lu.matrixLU().diagonal().cwiseAbs().minCoeff() >= epsilon)) return false;
    const Eigen::MatrixXd inverse = lu.inverse();
    // Written only after the pivot test, so a singular A leaves Inverse as it was. A has been
    // copied into a by now, so both arguments may be the same matrix.
    Inverse.assign(n, TDoubleVector(n));
    for (Eigen::Index i = 0; i < n; ++i)
        for (Eigen::Index j = 0; j < n; ++j) Inverse[i][j] = inverse(i, j);
    return true;
}

}  // namespace zentrel
