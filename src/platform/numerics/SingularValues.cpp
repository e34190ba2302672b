/*
 * Decomposes a matrix with Eigen's Jacobi SVD and solves linear systems from the factors. Data is
 * copied from rows of vectors into an Eigen matrix and back, so the caller sees no Eigen types.
 * SVSolve takes U, S and V as SVDecompose leaves them, so one decomposition can serve several
 * right-hand sides.
 */
#include "platform/numerics/SingularValues.h"

#include <Eigen/SVD>

#include "platform/Exceptions.h"
#include "platform/numerics/Matrices.h"

namespace zentrel {

namespace {

// The first row sets the column count and each row is read to that length, so M must be
// rectangular.
Eigen::MatrixXd ToEigen(const TDoubleMatrix& M) {
    const Eigen::Index rows = static_cast<Eigen::Index>(M.size());
    const Eigen::Index cols = M.empty() ? 0 : static_cast<Eigen::Index>(M[0].size());
    Eigen::MatrixXd m(rows, cols);
    for (Eigen::Index i = 0; i < rows; ++i)
        for (Eigen::Index j = 0; j < cols; ++j) m(i, j) = M[i][j];
    return m;
}

TDoubleMatrix FromEigen(const Eigen::MatrixXd& m) {
    TDoubleMatrix M(static_cast<size_t>(m.rows()), TDoubleVector(static_cast<size_t>(m.cols())));
    for (Eigen::Index i = 0; i < m.rows(); ++i)
        for (Eigen::Index j = 0; j < m.cols(); ++j) M[i][j] = m(i, j);
    return M;
}

}  // namespace

void SVDecompose(const TDoubleMatrix& A, TDoubleMatrix& U, TDoubleVector& S, TDoubleMatrix& V) {
    CheckRectangular(A, "SVDecompose");
    const size_t cols = A.empty() ? 0 : A[0].size();
    Assert(A.size() >= cols, QStringLiteral("SVDecompose: fewer rows than columns"));
    // A is copied before the outputs are written. The thin factors give U one column per singular
    // value, as SVSolve expects.
    const Eigen::JacobiSVD<Eigen::MatrixXd> svd(ToEigen(A),
                                                Eigen::ComputeThinU | Eigen::ComputeThinV);
    U = FromEigen(svd.matrixU());
    V = FromEigen(svd.matrixV());
    const Eigen::VectorXd& s = svd.singularValues();
    S.assign(s.data(), s.data() + s.size());
}

TDoubleVector SVSolve(const TDoubleMatrix& U, const TDoubleVector& S, const TDoubleMatrix& V,
                      const TDoubleVector& B) {
    CheckRectangular(U, "SVSolve");
    CheckRectangular(V, "SVSolve");
    const size_t n = S.size();
    Assert(U.size() == B.size() && (U.empty() || U[0].size() == n) && V.size() == n &&
               (V.empty() || V[0].size() == n),
           QStringLiteral("SVSolve: the sizes of U, S, V and B do not fit together"));
    TDoubleVector X(n, 0.0);
    for (size_t k = 0; k < n; ++k) {
        // The negated test also skips NaN. With S = {2, 0}, only the first component contributes,
        // and nothing is divided by zero.
        if (!(S[k] > 0.0)) continue;
        double ub = 0.0;
        for (size_t i = 0; i < B.size(); ++i) ub += U[i][k] * B[i];
        const double w = ub / S[k];
        for (size_t j = 0; j < n; ++j) X[j] += V[j][k] * w;
    }
    return X;
}

}  // namespace zentrel
