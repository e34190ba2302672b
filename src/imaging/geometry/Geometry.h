#pragma once
// Line geometry on TPointDouble for the triangle interpolation of coordinate
// maps. Only X and Y take part; Index is ignored unless a function says so.
// Lines are A x + B y + C = 0.

#include "imaging/geometry/Points.h"

namespace zentrel {

// The line through P and Q: A = P.Y - Q.Y, B = Q.X - P.X, C = P.X Q.Y - Q.X P.Y.
void LineThrough(const TPointDouble& P, const TPointDouble& Q, double& A, double& B, double& C);

// -1 on the side of the origin, 1 on the other side, 0 on the line. For a line
// through the origin (C = 0): the sign of A P.X + B P.Y.
int SideOfLine(double A, double B, double C, const TPointDouble& P);

// C + (A.Y - B.Y, B.X - A.X): a second point on the line through C at right
// angles to A -> B.
TPointDouble PerpendicularPoint(const TPointDouble& A, const TPointDouble& B,
                                const TPointDouble& C);

// C + (B - A): a second point on the line through C parallel to A -> B.
TPointDouble ParallelPoint(const TPointDouble& A, const TPointDouble& B, const TPointDouble& C);

// The t at which A + t (B - A) lies on the line through C and D; not finite
// when the two lines are parallel.
double IntersectionParameter(const TPointDouble& A, const TPointDouble& B, const TPointDouble& C,
                             const TPointDouble& D);

// P carried by the affine map that takes S1, S2, S3 to T1, T2, T3 (P may lie
// outside the triangle); the result keeps P's Index. When S1, S2 and S3 lie on
// one line, or P lies on the line through S1 parallel to S2 S3 (S1 included),
// the construction divides by zero and the coordinates are not finite.
TPointDouble TriangleMap(const TPointDouble& S1, const TPointDouble& S2, const TPointDouble& S3,
                         const TPointDouble& T1, const TPointDouble& T2, const TPointDouble& T3,
                         const TPointDouble& P);

}  // namespace zentrel
