// Dense matrix operations: sizes, division, inversion with its errors,
// conversion, transpose and the single-precision products.

#include "core/numerics/MatrixAlgebra.h"

#include "platform/Exceptions.h"

#include <gtest/gtest.h>

namespace zentrel {
namespace {

TEST(MatrixAlgebraTest, Sizes) {
    EXPECT_EQ(MatrixRows({{1, 2, 3}, {4, 5, 6}}), 2);
    EXPECT_EQ(MatrixCols({{1, 2, 3}, {4, 5, 6}}), 3);
    // An empty matrix has no first row to measure, so the column count must come back as 0 rather
    // than be read from row 0.
    EXPECT_EQ(MatrixCols({}), 0);
    EXPECT_EQ(MatrixRowsS({{1}, {2}, {3}}), 3);
}

TEST(MatrixAlgebraTest, VectorDivide) {
    EXPECT_EQ(VectorDivide({2, 4}, 2), (TDoubleVector{1, 2}));
    // A zero divisor gives zeros in the length of the input, not infinities or an exception.
    EXPECT_EQ(VectorDivide({2, 4}, 0), (TDoubleVector{0, 0}));
    EXPECT_EQ(VectorDivide({3}, -0.5), TDoubleVector{-6});
}

TEST(MatrixAlgebraTest, InverseErrors) {
    struct Case {
        const char* name;
        TDoubleMatrix m;
        QString message;
    };
    // The message shows which check fires first. Two rows without columns count as 2 x 0, hence
    // not square, while a matrix without rows has its own message. {{1, 2}, {3}} passes the square
    // check, since it has 2 rows and a first row of 2, and fails on the length of row 1.
    const Case cases[] = {
        {"2 x 3", {{1, 2, 3}, {4, 5, 6}}, "To invert non square matrix use PseudoInvert"},
        {"rows without columns", {{}, {}}, "To invert non square matrix use PseudoInvert"},
        {"empty", {}, "The Matrix is empty"},
        {"singular", {{1, 2}, {2, 4}}, "Matrix is singular"},
        {"zero", {{0}}, "Matrix is singular"},
        {"shorter row", {{1, 2}, {3}}, "MatrixInverse: row 1 has 1 elements, the first row has 2"},
    };
    for (const Case& c : cases) {
        try {
            MatrixInverse(c.m);
            // A missing exception is recorded without leaving the loop, so the remaining cases
            // still run.
            ADD_FAILURE() << c.name << ": no error raised";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), c.message) << c.name;
        }
    }
}

TEST(MatrixAlgebraTest, Inverse) {
    // The pivots 2 and 4 are powers of two, so the reciprocals are exact and can be compared with
    // ==.
    EXPECT_EQ(MatrixInverse({{2, 0}, {0, 4}}), (TDoubleMatrix{{0.5, 0}, {0, 0.25}}));
    const TDoubleMatrix m{{4, 7, 2}, {3, 6, 1}, {2, 5, 3}};
    const TDoubleMatrix inverse = MatrixInverse(m);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            double sum = 0;
            for (int k = 0; k < 3; ++k) sum += m[i][k] * inverse[k][j];
            // The determinant of m is 9, so the inverse holds ninths that binary doubles can't
            // represent. The product with m is therefore compared with the identity within a
            // tolerance.
            EXPECT_NEAR(sum, i == j ? 1.0 : 0.0, 1e-14);
        }
    }
}

TEST(MatrixAlgebraTest, ConversionAndTranspose) {
    // Conversion keeps rows of different lengths as they are, whereas the transpose below needs
    // equal rows and raises without them.
    EXPECT_EQ(MatrixToSingle({{0.1, 2}, {3}}), (TSingleMatrix{{0.1f, 2}, {3}}));
    EXPECT_EQ(MatrixTranspose({{1, 2, 3}, {4, 5, 6}}), (TDoubleMatrix{{1, 4}, {2, 5}, {3, 6}}));
    EXPECT_THROW(MatrixTranspose({{1, 2}, {3}}), Exception);
}

TEST(MatrixAlgebraTest, SingleProducts) {
    EXPECT_EQ(MatVecMulS({{1, 2}, {3, 4}}, {1, 1}), (TSingleVector{3, 7}));
    // 1 * 3 + 2 * 4 = 11; the surplus 5 is ignored.
    EXPECT_EQ(DotS({1, 2}, {3, 4, 5}), 11.0f);  // over the length of the first
    EXPECT_EQ(DotS({}, {}), 0.0f);
    // Accumulated in double: 1e8 + 1 - 1e8 keeps its 1.
    EXPECT_EQ(DotS({1e8f, 1, -1e8f}, {1, 1, 1}), 1.0f);
}

TEST(MatrixAlgebraTest, ShorterVectorRaisesInsteadOfReadingPast) {
    EXPECT_THROW(DotS({1, 2, 3}, {1, 2}), Exception);
    // Here the matrix row is the longer operand: row 0 fits the vector, row 1 has a third element
    // with no partner.
    EXPECT_THROW(MatVecMulS({{1, 2}, {3, 4, 5}}, {1, 1}), Exception);
}

}  // namespace
}  // namespace zentrel
