#pragma once
// TPointDouble, the common two-dimensional point of the program: plate, stage
// and camera coordinates and calibration points. A value record with a caller-
// given Index and the coordinates X and Y. Operations that make a new point from
// coordinates set X and Y only; their Index is 0.
//
// Angles are in radians, positive counter-clockwise with Y pointing up.
//
// Point-vector stream (inside coordinate maps and distortion files): Int32
// count n, then n records of 24 bytes: Int32 Index, 4 padding bytes (written
// as 0, ignored when read), Double X, Double Y; little-endian, no version.

#include <QString>
#include <cstdint>
#include <vector>

#include "platform/numerics/MatrixTypes.h"
#include "platform/PointTypes.h"
#include "core/streams/Streams.h"

namespace zentrel {

struct TPointDouble {
    int32_t Index = 0;
    double X = 0.0;
    double Y = 0.0;

    TPointDouble() = default;
    TPointDouble(double x, double y) : X(x), Y(y) {}
    TPointDouble(const Complex& c) : X(c.X), Y(c.Y) {}  // implicit on purpose

    void Assign(int32_t ind, double x, double y);
    // The point seen from the new origin (NewOX, NewOY).
    TPointDouble Shift(double NewOX, double NewOY) const;
    // Turned about the origin by alfa: X' = X cos a - Y sin a, Y' = X sin a + Y cos a.
    TPointDouble Turn(double alfa) const;
    TPointDouble TurnBack(double alfa) const;
    // X = PointLength, Y = PointPhi.
    TPointDouble Polar() const;
    double Dist(const TPointDouble& p) const;
    // Each coordinate rounded to the nearest integer, halves to even.
    TPoint Round() const;
    TPointDouble Minus(const TPointDouble& p) const;

    operator TPoint() const { return Round(); }  // implicit on purpose
    operator Complex() const { return Complex{X, Y}; }

    // Coordinates compared exactly; Index is not compared.
    friend bool operator==(const TPointDouble& a, const TPointDouble& b) {
        return a.X == b.X && a.Y == b.Y;
    }
};

TPointDouble operator+(const TPointDouble& a, const TPointDouble& b);
TPointDouble operator-(const TPointDouble& a, const TPointDouble& b);
// With a TPointF: computed in double precision, stored as Single.
TPointF operator+(const TPointDouble& a, const TPointF& b);
TPointF operator+(const TPointF& a, const TPointDouble& b);
TPointF operator-(const TPointDouble& a, const TPointF& b);
TPointF operator-(const TPointF& a, const TPointDouble& b);
TPointDouble operator*(double factor, const TPointDouble& p);
TPointDouble operator/(const TPointDouble& p, double divisor);

using TPointDoubleVector = std::vector<TPointDouble>;

TPointDouble PointDouble(double X, double Y);
// The length of p as a vector, without overflow for large coordinates.
double PointLength(const TPointDouble& p);
// The polar angle of p in [0, 2*pi).
double PointPhi(const TPointDouble& p);
// The signed angle from a to b in [-pi/2, pi/2] by the arcsine of the cross
// product over the lengths; positive when b lies counter-clockwise of a, 0 for
// a zero vector (opposite directions also give 0).
double AngleBetween(const TPointDouble& a, const TPointDouble& b);

// "(X,Y)" with each coordinate rounded to a multiple of 10^Digits (halves to
// even) in the shortest general form; without brackets when NoBrackets.
QString PointToStr(const TPointDouble& p, int Digits, bool NoBrackets);
QString PointFToStr(const TPointF& p, int Digits, bool NoBrackets);

void WritePointDoubleVector(TStream& Stream, const TPointDoubleVector& V);
// Raises "Stream Read Error" (and leaves V empty) when the count cannot be
// read, is negative, or its records do not fit in the rest of the stream.
void ReadPointDoubleVector(TStream& Stream, TPointDoubleVector& V);

}  // namespace zentrel
