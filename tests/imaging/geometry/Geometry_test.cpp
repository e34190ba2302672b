// Line functions of the triangle interpolation.

#include <gtest/gtest.h>

#include <cmath>

#include "imaging/geometry/Geometry.h"

using namespace zentrel;

// A, B and C are the coefficients of A x + B y + C, and SideOfLine gives the sign of that
// expression. They are not normalised: for the first line it is 2y - 2, so (5, 0) gives -2 and
// side -1.
TEST(Geometry, LineThroughAndSides) {
    double A, B, C;
    LineThrough(PointDouble(0, 1), PointDouble(2, 1), A, B, C);  // y = 1
    EXPECT_EQ(A, 0);
    EXPECT_EQ(B, 2);
    EXPECT_EQ(C, -2);
    EXPECT_EQ(SideOfLine(A, B, C, PointDouble(5, 0)), -1);  // the origin's side
    EXPECT_EQ(SideOfLine(A, B, C, PointDouble(-3, 4)), 1);
    EXPECT_EQ(SideOfLine(A, B, C, PointDouble(7, 1)), 0);
    // Here C is 0 and the origin lies on the line, so it can't tell the sides apart; the signs of
    // A and B alone decide.
    LineThrough(PointDouble(0, 0), PointDouble(1, 1), A, B, C);  // through the origin
    EXPECT_EQ(C, 0);
    EXPECT_EQ(SideOfLine(A, B, C, PointDouble(1, 0)), -1);  // -x + y
    EXPECT_EQ(SideOfLine(A, B, C, PointDouble(0, 1)), 1);
    EXPECT_EQ(SideOfLine(A, B, C, PointDouble(3, 3)), 0);
}

TEST(Geometry, PerpendicularParallelAndIntersection) {
    const TPointDouble a = PointDouble(1, 1), b = PointDouble(4, 5), c = PointDouble(-2, 3);
    // The result is c plus b - a turned by a quarter counter-clockwise: (3, 4) becomes (-4, 3),
    // giving (-6, 6). ParallelPoint adds (3, 4) unturned.
    EXPECT_EQ(PerpendicularPoint(a, b, c), PointDouble(-2 + (1 - 5), 3 + (4 - 1)));
    EXPECT_EQ(ParallelPoint(a, b, c), PointDouble(1, 7));
    // A + t (B - A) on the line x = 2: t = 0.25 for A = (1, 0), B = (5, 0).
    EXPECT_EQ(IntersectionParameter(PointDouble(1, 0), PointDouble(5, 0), PointDouble(2, -1),
                                    PointDouble(2, 3)),
              0.25);
    // The lines y = 0 and y = 1 never meet. The function reports this by a value that is not
    // finite instead of raising, so a caller has to test for it.
    EXPECT_FALSE(std::isfinite(IntersectionParameter(PointDouble(0, 0), PointDouble(1, 0),
                                                     PointDouble(0, 1), PointDouble(1, 1))));
}

TEST(Geometry, TriangleMapTable) {
    // With this unit triangle as the source, P = (x, y) maps to T1 + x (T2 - T1) + y (T3 - T1).
    // The general case gives (1, 1) + 0.5 (2, 1) + 0.5 (-1, 3) = (1.5, 3).
    const TPointDouble S1 = PointDouble(0, 0), S2 = PointDouble(1, 0), S3 = PointDouble(0, 1);
    const struct {
        TPointDouble T1, T2, T3, P, expected;
        const char* what;
    } cases[] = {
        {PointDouble(0, 0), PointDouble(2, 0), PointDouble(0, 2), PointDouble(0.25, 0.25),
         PointDouble(0.5, 0.5), "scaled by 2"},
        {PointDouble(5, -3), PointDouble(6, -3), PointDouble(5, -2), PointDouble(3, -7),
         PointDouble(8, -10), "shift, P outside"},
        {PointDouble(0, 0), PointDouble(0, 1), PointDouble(-1, 0), PointDouble(0.5, 0.25),
         PointDouble(-0.25, 0.5), "quarter turn"},
        {PointDouble(1, 1), PointDouble(3, 2), PointDouble(0, 4), PointDouble(0.5, 0.5),
         PointDouble(1.5, 3), "general affine"},
    };
    for (const auto& c : cases) {
        TPointDouble P = c.P;
        // The result has to take its Index from P; the corners all carry 0, so 17 can't come from
        // them.
        P.Index = 17;
        const TPointDouble r = TriangleMap(S1, S2, S3, c.T1, c.T2, c.T3, P);
        EXPECT_NEAR(r.X, c.expected.X, 1e-12) << c.what;
        EXPECT_NEAR(r.Y, c.expected.Y, 1e-12) << c.what;
        EXPECT_EQ(r.Index, 17) << c.what;
    }
}

TEST(Geometry, TriangleMapOfDegenerateTrianglesIsNotFinite) {
    // The three source corners lie on y = x and span no area, so no affine map is defined. One
    // coordinate that is not finite is enough, so callers must check both.
    const TPointDouble r = TriangleMap(PointDouble(0, 0), PointDouble(1, 1), PointDouble(2, 2),
                                       PointDouble(0, 0), PointDouble(1, 0), PointDouble(0, 1),
                                       PointDouble(0.5, 0.2));
    EXPECT_FALSE(std::isfinite(r.X) && std::isfinite(r.Y));
    // P on the line through S1 parallel to S2 S3.
    const TPointDouble q = TriangleMap(PointDouble(0, 0), PointDouble(1, 0), PointDouble(0, 1),
                                       PointDouble(0, 0), PointDouble(1, 0), PointDouble(0, 1),
                                       PointDouble(-1, 1));
    EXPECT_FALSE(std::isfinite(q.X) && std::isfinite(q.Y));
}
