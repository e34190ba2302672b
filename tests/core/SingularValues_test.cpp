// Singular value decomposition and the solution of a linear system through it.

#include <gtest/gtest.h>

#include "platform/Exceptions.h"
#include "platform/numerics/SingularValues.h"

namespace zentrel {
namespace {

// Multiplies U, the diagonal S and the transpose of V. The index V[j][k] shows that the right
// singular vectors are the columns of V, not its rows.
TDoubleMatrix Product(const TDoubleMatrix& U, const TDoubleVector& S, const TDoubleMatrix& V) {
    TDoubleMatrix A(U.size(), TDoubleVector(V.size(), 0.0));
    for (size_t i = 0; i < U.size(); ++i)
        for (size_t j = 0; j < V.size(); ++j)
            for (size_t k = 0; k < S.size(); ++k) A[i][j] += U[i][k] * S[k] * V[j][k];
    return A;
}

TEST(SingularValuesTest, DecompositionReproducesTheMatrix) {
    const TDoubleMatrix A{{4, 1, 0}, {1, 3, 1}, {0, 1, 2}, {1, 0, 1}};
    TDoubleMatrix U, V;
    TDoubleVector S;
    SVDecompose(A, U, S, V);
    ASSERT_EQ(U.size(), 4u);
    ASSERT_EQ(S.size(), 3u);
    ASSERT_EQ(V.size(), 3u);
    // The values come largest first. Product would accept any order that matches the columns, so
    // the order needs its own check.
    EXPECT_GE(S[0], S[1]);
    EXPECT_GE(S[1], S[2]);
    const TDoubleMatrix back = Product(U, S, V);
    for (size_t i = 0; i < A.size(); ++i)
        for (size_t j = 0; j < 3; ++j) EXPECT_NEAR(back[i][j], A[i][j], 1e-12);
}

TEST(SingularValuesTest, SolveLeavesOutZeroComponents) {
    // Regular: the exact solution.
    TDoubleMatrix U, V;
    TDoubleVector S;
    // Check by hand: 2 * 0.8 + 1.4 = 3 and 0.8 + 3 * 1.4 = 5.
    SVDecompose({{2, 1}, {1, 3}}, U, S, V);
    const TDoubleVector x = SVSolve(U, S, V, {3, 5});  // x = (0.8, 1.4)
    EXPECT_NEAR(x[0], 0.8, 1e-14);
    EXPECT_NEAR(x[1], 1.4, 1e-14);
    // Rank one: the minimum-norm solution, no division by zero.
    const TDoubleVector y = SVSolve({{1, 0}, {0, 1}}, {2, 0}, {{1, 0}, {0, 1}}, {4, 7});
    // The first component is 4 / 2 = 2. The second has the singular value 0, so it is left out and
    // gives 0 instead of 7 / 0.
    EXPECT_EQ(y, (TDoubleVector{2, 0}));
}

TEST(SingularValuesTest, RefusesMisfittingSizes) {
    TDoubleMatrix U, V;
    TDoubleVector S;
    // Refused in turn: fewer rows than columns, rows of unequal length, and a right side of one
    // value for two rows.
    EXPECT_THROW(SVDecompose({{1, 2, 3}}, U, S, V), Exception);
    EXPECT_THROW(SVDecompose({{1, 2}, {3}}, U, S, V), Exception);
    EXPECT_THROW(SVSolve({{1, 0}, {0, 1}}, {1, 1}, {{1, 0}, {0, 1}}, {1}), Exception);
}

}  // namespace
}  // namespace zentrel
