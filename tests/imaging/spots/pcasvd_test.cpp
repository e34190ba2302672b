/*
 * Checks the principal axes of a data matrix, one row per observation and one column per variable.
 * The constructor does all the computing; evects then holds one axis per row, evals the variance
 * along each, and Projection rotates data onto those axes. Instead of stored numbers, the main
 * test uses the defining properties, with Covariance and Dot as an independent reference. The rest
 * fixes the edge cases: too few rows, uneven rows, values that are not finite and data in a single
 * block.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "imaging/spots/pcasvd.h"
#include "platform/Exceptions.h"
#include "TestSupport.h"

using namespace zentrel;

namespace {

// Sample covariance of the columns, the reference the axes must diagonalise.
TDoubleMatrix Covariance(const TDoubleMatrix& data) {
    // Needs at least two rows of equal length: data[0] is read at once, and the sum below divides
    // by n - 1.
    const size_t n = data.size(), m = data[0].size();
    TDoubleVector mean(m, 0.0);
    for (const auto& row : data)
        for (size_t c = 0; c < m; ++c) mean[c] += row[c] / n;
    TDoubleMatrix cov(m, TDoubleVector(m, 0.0));
    for (const auto& row : data)
        for (size_t i = 0; i < m; ++i)
            for (size_t j = 0; j < m; ++j)
                cov[i][j] += (row[i] - mean[i]) * (row[j] - mean[j]) / (n - 1);
    return cov;
}

// Runs over the length of a, so b must be at least as long.
double Dot(const TDoubleVector& a, const TDoubleVector& b) {
    double s = 0.0;
    for (size_t i = 0; i < a.size(); ++i) s += a[i] * b[i];
    return s;
}

const TDoubleMatrix kFiveByThree = {
    {2.5, 2.4, 0.5}, {0.5, 0.7, 1.9}, {2.2, 2.9, -0.3}, {1.9, 2.2, 0.8}, {3.1, 3.0, 1.1}};

}  // namespace

TEST(Pca, TwoPointsOnTheXAxis) {
    TPca pca({{0, 0}, {2, 0}}, 1, 0);
    ASSERT_EQ(pca.Count(), 2);
    // The sign of an axis is arbitrary, hence the absolute value.
    EXPECT_NEAR(std::fabs(pca.evects[0][0]), 1.0, 1e-12);
    EXPECT_NEAR(pca.evects[0][1], 0.0, 1e-12);
    // The mean of X is 1 and the deviations are -1 and 1, so the variance is (1 + 1) / (2 - 1) =
    // 2.
    EXPECT_NEAR(pca.evals[0], 2.0, 1e-12);
    EXPECT_NEAR(pca.evals[1], 0.0, 1e-12);
}

TEST(Pca, TooFewRowsComputeNothing) {
    // No rows, a single row and two rows without columns: none of them has a variance to split
    // into axes.
    for (const TDoubleMatrix& data : {TDoubleMatrix{}, TDoubleMatrix{{1, 2, 3}},
                                      TDoubleMatrix{{}, {}}}) {
        TPca pca(data, 1, 0);
        EXPECT_EQ(pca.Count(), 0);
        EXPECT_TRUE(pca.evects.empty());
        EXPECT_TRUE(pca.evals.empty());
    }
}

TEST(Pca, AxesAreOrthonormalEigenvectorsOfTheCovariance) {
    const TDoubleMatrix data = kFiveByThree;
    TPca pca(data, 0, 7);
    EXPECT_EQ(data, kFiveByThree);  // the caller's matrix is not changed
    ASSERT_EQ(pca.Count(), 3);
    ASSERT_EQ(pca.evals.size(), 3u);
    const TDoubleMatrix cov = Covariance(data);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(Dot(pca.evects[i], pca.evects[j]), i == j ? 1.0 : 0.0, 1e-12);
        // An eigenvector is only stretched by the covariance, so each component of cov * axis must
        // equal the eigenvalue times that component.
        for (int r = 0; r < 3; ++r)
            EXPECT_NEAR(Dot(cov[r], pca.evects[i]), pca.evals[i] * pca.evects[i][r], 1e-10);
        if (i > 0) {
            // Axes come in order of falling variance, so index 0 is the main direction.
            EXPECT_GE(pca.evals[i - 1], pca.evals[i]);
        }
    }
}

TEST(Pca, OptionAndAlgorithmDoNotChangeTheResult) {
    TPca a(kFiveByThree, 0, 0), b(kFiveByThree, 5, 3);
    // Compared exactly and not within a tolerance: the last two arguments must not change even the
    // rounding.
    EXPECT_EQ(a.evects, b.evects);
    EXPECT_EQ(a.evals, b.evals);
}

TEST(Pca, ProjectionOnOneAxisUsesTheShorterLength) {
    TPca pca(kFiveByThree, 1, 0);
    const TDoubleVector& axis = pca.evects[1];
    // Missing values count as 0; further down, the surplus 99.0 is ignored.
    EXPECT_DOUBLE_EQ(pca.Projection(1, {2.0}), 2.0 * axis[0]);
    EXPECT_DOUBLE_EQ(pca.Projection(1, {1.0, -1.0, 0.5}),
                     axis[0] - axis[1] + 0.5 * axis[2]);
    EXPECT_DOUBLE_EQ(pca.Projection(1, {1.0, -1.0, 0.5, 99.0}),
                     axis[0] - axis[1] + 0.5 * axis[2]);
    EXPECT_THROW(pca.Projection(3, {1.0}), EAssertionFailed);
    EXPECT_THROW(pca.Projection(-1, {1.0}), EAssertionFailed);
}

TEST(Pca, ProjectionOfAMatrixRotatesEveryRow) {
    TPca pca(kFiveByThree, 1, 0);
    TDoubleMatrix rows = {{1, 2, 3}, {-1, 0, 4}};
    // Projection overwrites its argument, so the original rows are kept for the comparison.
    const TDoubleMatrix before = rows;
    pca.Projection(rows);
    for (size_t r = 0; r < rows.size(); ++r)
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(rows[r][k], Dot(before[r], pca.evects[k]), 1e-12);

    // Fewer columns than variables: the leading block of the basis.
    TDoubleMatrix narrow = {{1, 2}};
    pca.Projection(narrow);
    EXPECT_NEAR(narrow[0][0], pca.evects[0][0] + 2 * pca.evects[0][1], 1e-12);
    EXPECT_NEAR(narrow[0][1], pca.evects[1][0] + 2 * pca.evects[1][1], 1e-12);

    // A matrix wider than the basis is refused, unlike the single vector above, whose extra values
    // are ignored.
    TDoubleMatrix wide = {{1, 2, 3, 4}};
    EXPECT_THROW(pca.Projection(wide), EAssertionFailed);
}

TEST(Pca, RaggedMatrixIsRefused) {
    EXPECT_THROW(TPca({{1, 2}, {3}}, 1, 0), EAssertionFailed);
}

// Unlike too few rows, which leave empty results, this keeps the full size and fills it with
// zeros, so a caller can still index the axes.
TEST(Pca, ValuesThatAreNotFiniteLeaveZeroAxes) {
    TPca pca({{1, 2}, {NAN, 3}, {4, 5}}, 1, 0);
    ASSERT_EQ(pca.Count(), 2);
    EXPECT_EQ(pca.evects, TDoubleMatrix(2, TDoubleVector(2, 0.0)));
    EXPECT_EQ(pca.evals, TDoubleVector(2, 0.0));
}

// Rows in one block give the axes the same rows give as vectors, to the bit.
TEST(Pca, RowsInOneBlockGiveTheSameAxes) {
    // The matrix with NAN can be compared by equality because its results are zeros; a NaN in them
    // would not equal itself.
    const TDoubleMatrix cases[] = {kFiveByThree, {{1, 2, 3}}, {{}, {}}, {{1, 2}, {NAN, 3}, {4, 5}}};
    for (const TDoubleMatrix& rows : cases) {
        SCOPED_TRACE(testing::Message() << rows.size() << " rows");
        const TPca expected(rows, 0, 0), pca(test::RowBlock(rows), 0, 0);
        EXPECT_EQ(pca.evals, expected.evals);
        EXPECT_EQ(pca.evects, expected.evects);
    }
}
