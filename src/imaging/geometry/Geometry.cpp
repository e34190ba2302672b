/*
 * Builds lines, tests sides and maps points by an affine triangle construction using plain
 * arithmetic and no shared state. The triangle map rests on the parallel and intersection helpers,
 * and degenerate input shows up as coordinates that are not finite, which the caller has to test
 * for.
 */
#include "imaging/geometry/Geometry.h"

namespace zentrel {

namespace {

int Sign(double v) { return (v > 0.0) - (v < 0.0); }

}  // namespace

void LineThrough(const TPointDouble& P, const TPointDouble& Q, double& A, double& B, double& C) {
    A = P.Y - Q.Y;
    B = Q.X - P.X;
    C = P.X * Q.Y - Q.X * P.Y;
}

int SideOfLine(double A, double B, double C, const TPointDouble& P) {
    const double v = A * P.X + B * P.Y;
    if (C == 0.0) return Sign(v);
    // Multiplying by the sign of C makes the result independent of the order of the line's two
    // points. For y - 1 = 0, the point (0, 3) gives 1 and the origin -1.
    return -Sign(v + C) * Sign(C);
}

TPointDouble PerpendicularPoint(const TPointDouble& A, const TPointDouble& B,
                                const TPointDouble& C) {
    return C + TPointDouble(A.Y - B.Y, B.X - A.X);
}

TPointDouble ParallelPoint(const TPointDouble& A, const TPointDouble& B, const TPointDouble& C) {
    return C + (B - A);
}

double IntersectionParameter(const TPointDouble& A, const TPointDouble& B, const TPointDouble& C,
                             const TPointDouble& D) {
    const double num = (A.X - C.X) * (D.Y - C.Y) - (A.Y - C.Y) * (D.X - C.X);
    const double den = (B.Y - A.Y) * (D.X - C.X) - (B.X - A.X) * (D.Y - C.Y);
    return num / den;
}

TPointDouble TriangleMap(const TPointDouble& S1, const TPointDouble& S2, const TPointDouble& S3,
                         const TPointDouble& T1, const TPointDouble& T2, const TPointDouble& T3,
                         const TPointDouble& P) {
    // The parallel to S2 S3 through P cuts the other two sides at Q1 and Q2, and affine maps keep
    // the ratios t1, t2 and u. For (0, 0), (4, 0), (0, 4) and P = (1, 1), all three are 0.5.
    const TPointDouble L = ParallelPoint(S2, S3, P);
    const double t1 = IntersectionParameter(S1, S2, P, L);
    const double t2 = IntersectionParameter(S1, S3, P, L);
    const TPointDouble Q1 = S1 + t1 * (S2 - S1);
    const TPointDouble Q2 = S1 + t2 * (S3 - S1);
    // Y takes over when Q1 and Q2 share the same X, where the X quotient would divide by zero.
    const double u = Q1.X != Q2.X ? (P.X - Q1.X) / (Q2.X - Q1.X) : (P.Y - Q1.Y) / (Q2.Y - Q1.Y);
    const TPointDouble R1 = T1 + t1 * (T2 - T1);
    const TPointDouble R2 = T1 + t2 * (T3 - T1);
    TPointDouble result = R1 + u * (R2 - R1);
    result.Index = P.Index;
    return result;
}

}  // namespace zentrel
