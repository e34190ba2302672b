#pragma once
// Angle and distance arithmetic, a straight-line fit, small array builders and
// the point-in-polygon test. Angles are in radians. No state.

#include <QRect>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/numerics/MatrixTypes.h"
#include "platform/PointTypes.h"

namespace zentrel {

// x - floor(x / y) * y, the floor taken in double precision; 0 when y = 0.
double FloatMod(double x, double y);
// The distance of two angles, in 0 to pi.
double AngleDistance(double a, double b);
// a + b brought into [0, 2 pi).
double AddAngles(double a, double b);
// Distance of (x, y) from the infinite line through (x1, y1) and (x2, y2); the
// distance to the point when the two coincide.
double PointLineDistance(double x, double y, double x1, double y1, double x2, double y2);
// Ordinary least-squares line y = intercept + slope * x over the pairs of the
// shorter array. No pairs give 0 and 0; x values that do not vary give the
// mean of y and slope 0.
void LinearFit(const TDoubleVector& x, const TDoubleVector& y, double& intercept, double& slope);
void LinearFitIndexed(const TDoubleVector& y, double& intercept, double& slope);
// Sum of a[i] * b[i] over the shorter array.
double DotProduct(const TDoubleVector& a, const TDoubleVector& b);
float FloatMax(float a, double b);
// height rows of width values, read row after row; empty when the buffer is
// shorter than that.
TDoubleMatrix WordBufferToMatrix(std::span<const uint16_t> buffer, int width, int height);
// Entry j becomes the sum of the j-th group of n entries (the last group may be
// shorter), the entries after the last group 0; n <= 1 changes nothing.
// Returns the array's length.
int32_t BinSumInPlace(TSingleVector& values, int n);
// The polygon is closed from the last vertex to the first. A vertex is inside;
// otherwise the crossing rule decides (so the right and bottom edges are out).
bool PointInPolygon(const TPoint& point, std::span<const TPoint> polygon);
// The rectangle moved, size kept, into the middle of bounds (halves truncated).
QRect CenteredRect(const QRect& rect, const QRect& bounds);

// 0 .. n-1 in an unbiased random order drawn from the process-wide generator.
TIntVector RandomPermutation(int n);
TIntVector FilledIntArray(int n, int32_t value);
// from, from + 1, ..., to; empty when to < from.
TIntVector IntRange(int32_t from, int32_t to);
TBoolVector FilledBoolArray(int n, bool value);

}  // namespace zentrel
