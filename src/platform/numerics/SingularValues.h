#pragma once
// Singular value decomposition of the numerical routines, and the
// back-substitution that solves a linear system through it. Used for normal
// equations that may be singular: components whose singular value is not
// positive are left out of the solution instead of failing.

#include "platform/numerics/MatrixTypes.h"

namespace zentrel {

// A (m rows of n values, m >= n) = U diag(S) V^T with U m x n, S of n values
// in decreasing order, V n x n. Raises Exception when A is not rectangular or
// has fewer rows than columns.
void SVDecompose(const TDoubleMatrix& A, TDoubleMatrix& U, TDoubleVector& S, TDoubleMatrix& V);

// X = V diag(1/S) U^T B, summed over the components k with S[k] > 0 only.
// Raises Exception when the sizes do not fit together.
TDoubleVector SVSolve(const TDoubleMatrix& U, const TDoubleVector& S, const TDoubleMatrix& V,
                      const TDoubleVector& B);

}  // namespace zentrel
