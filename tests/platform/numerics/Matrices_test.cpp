// The conversions, copies, transposes, statistics and inversion of the
// numerical matrix unit.

#include "platform/numerics/Matrices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zentrel {
namespace {

// Pins down the numerical matrix routines with small literal inputs, among them empty matrices and
// rows of uneven length. Conversions, copies and transposes return new containers, while the
// statistics and the inversion write into arguments passed by reference. A row shorter than the
// first makes a transpose raise, whereas a singular matrix is reported through the return value.
TEST(MatricesTest, ConversionsKeepLengthAndValues) {
    EXPECT_EQ(IntVectorToDouble({-3, 0, 2147483647}), (TDoubleVector{-3.0, 0.0, 2147483647.0}));
    EXPECT_EQ(DoubleVectorToSingle({0.1, -2.5}), (TSingleVector{0.1f, -2.5f}));
    // Widening keeps the value already rounded to float, which is not the double 0.1.
    EXPECT_EQ(SingleVectorToDouble({0.1f}), (TDoubleVector{static_cast<double>(0.1f)}));
    EXPECT_TRUE(IntVectorToDouble({}).empty());
}

TEST(MatricesTest, CopiesAreDeepAndKeepRowLengths) {
    TDoubleMatrix m{{1, 2, 3}, {4}};
    TDoubleMatrix copy = CopyDoubleMatrix(m);
    // Writing to the copy must leave the original's 4 in place.
    copy[1][0] = 9;
    EXPECT_EQ(m[1][0], 4);
    EXPECT_EQ(copy[0].size(), 3u);
    EXPECT_EQ(copy[1].size(), 1u);
    TComplexMatrix c{{{1, 2}}, {}};
    EXPECT_EQ(CopyComplexMatrix(c), c);
    EXPECT_EQ(CopySingleMatrix({{1.5f}}), (TSingleMatrix{{1.5f}}));
}

TEST(MatricesTest, MeanAndSD) {
    struct Case {
        TDoubleVector v;
        double mean, sd;
    };
    // The deviation divides by n - 1: the eight values around mean 5 have squared distances
    // summing to 32, hence sqrt(32 / 7). Empty input and a single value give 0 rather than a
    // division by zero.
    const Case cases[] = {
        {{}, 0, 0}, {{5}, 5, 0}, {{1, 2, 3}, 2, 1}, {{2, 4, 4, 4, 5, 5, 7, 9}, 5, std::sqrt(32.0 / 7)},
        {{-1, -1}, -1, 0},
    };
    for (const Case& c : cases) {
        // No case expects -7, so an output left unwritten shows up.
        double mean = -7, sd = -7;
        MeanAndSD(c.v, mean, sd);
        EXPECT_DOUBLE_EQ(mean, c.mean) << c.v.size();
        EXPECT_DOUBLE_EQ(sd, c.sd) << c.v.size();
    }
}

TEST(MatricesTest, MatrixMaxOverAllRows) {
    EXPECT_EQ(MatrixMax({}), 0);
    // With only negative elements, a maximum that started from 0 would be wrong.
    EXPECT_EQ(MatrixMax({{-5, -2}, {-3}}), -2);
    EXPECT_EQ(MatrixMax({{1}, {7, 2}}), 7);
}

TEST(MatricesTest, MatrixMaxWithEmptyFirstRowReadsOnlyExistingElements) {
    // The starting value cannot be taken from the first row here, as it has no elements.
    EXPECT_EQ(MatrixMax({{}, {-4, -6}}), -4);
    EXPECT_EQ(MatrixMax({{}, {}}), 0);
}

TEST(MatricesTest, Transposes) {
    const TDoubleMatrix m{{1, 2, 3}, {4, 5, 6}};
    EXPECT_EQ(TransposeDoubleMatrix(m), (TDoubleMatrix{{1, 4}, {2, 5}, {3, 6}}));
    EXPECT_TRUE(TransposeDoubleMatrix({}).empty());
    EXPECT_EQ(TransposeSingleMatrix({{1, 2}}), (TSingleMatrix{{1}, {2}}));
}

TEST(MatricesTest, ShorterRowRaisesInsteadOfReadingPast) {
    EXPECT_THROW(TransposeDoubleMatrix({{1, 2, 3}, {4}}), Exception);
    EXPECT_THROW(TransposeSingleMatrix({{1, 2}, {3, 4}, {5}}), Exception);
    try {
        TransposeDoubleMatrix({{1, 2, 3}, {4}});
    } catch (const Exception& e) {
        // Rows are counted from 0 in the message.
        EXPECT_EQ(e.Message(), "TransposeDoubleMatrix: row 1 has 1 elements, the first row has 3");
    }
}

TEST(MatricesTest, GaussJordanInverts) {
    TDoubleMatrix inverse;
    ASSERT_TRUE(GaussJordan({{2, 0}, {0, 4}}, inverse));
    EXPECT_EQ(inverse, (TDoubleMatrix{{0.5, 0}, {0, 0.25}}));
    // A matrix whose first pivot is 0 needs pivoting.
    ASSERT_TRUE(GaussJordan({{0, 1, 0}, {1, 0, 0}, {0, 0, 3}}, inverse));
    // Swapping the first two rows undoes itself, so that part of the inverse equals the input.
    const TDoubleMatrix expected{{0, 1, 0}, {1, 0, 0}, {0, 0, 1.0 / 3}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(inverse[i][j], expected[i][j], 1e-15);
}

TEST(MatricesTest, GaussJordanReportsSingularByAbsolutePivot) {
    const TDoubleMatrix before{{7}};
    TDoubleMatrix inverse = before;
    // The second row is twice the first, so elimination leaves a zero pivot. The output keeps its
    // earlier content.
    EXPECT_FALSE(GaussJordan({{1, 2}, {2, 4}}, inverse));
    EXPECT_EQ(inverse, before);
    const double eps = std::numeric_limits<double>::epsilon();
    // The limit lies at the machine epsilon: half of it is refused, the epsilon itself is
    // accepted.
    EXPECT_FALSE(GaussJordan({{eps / 2}}, inverse));
    EXPECT_TRUE(GaussJordan({{eps}}, inverse));
    EXPECT_DOUBLE_EQ(inverse[0][0], 1 / eps);
    // A tiny but regular matrix is inverted, not judged against its largest pivot.
    EXPECT_TRUE(GaussJordan({{1e6, 0}, {0, 1e-12}}, inverse));
    EXPECT_DOUBLE_EQ(inverse[1][1], 1e12);
}

}  // namespace
}  // namespace zentrel
