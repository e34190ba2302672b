#pragma once
// TFitCircle fits a circle to the points of an evenly spaced walk around it and
// predicts the walk's next point. The laser-position calibration adds one
// measured point at a time, hands its list over after each, moves to
// NextPoint, stops once Done and takes Center as the laser position.
//
// The fit starts from the exact circle through the first three points; from
// four points on, HisqFit refines centre and radius by driving the algebraic
// distances (x - cx)^2 + (y - cy)^2 - r^2 of all points towards zero.
//
// The prediction takes the mean signed step angle s between neighbouring
// points seen from the centre, N = 2 pi / s rounded (halves to even; negative
// for a clockwise walk) points per turn, lines the ideal points up with the
// measured ones by their mean phase error and returns the ideal point number
// n. Done is n >= |N|. A mean step of 0 (or one that is not finite) gives no
// turn: Done stays false and the last point is predicted.

#include <cstdint>

#include "imaging/geometry/PointLists.h"
#include "platform/numerics/MatrixTypes.h"

namespace zentrel {

class TFitCircle {
public:
    // Calls SetList(pl).
    explicit TFitCircle(const TPointDoubleList& pl);

    // Copies the coordinates of pl, clears Done, fits and predicts; fit and
    // prediction work on the copies only, so a caller that adds points calls
    // SetList again before reading the results. Raises
    // "Duplicate points" or "Points are collinear" (Exception) from the first
    // three points; Center and Radius then keep their earlier values.
    void SetList(const TPointDoubleList& pl);

    // C and R from the copied points; false (nothing changed) for fewer than
    // three points. Four or more points make a least-squares fit that also
    // sets Center and Radius.
    bool Fit(TPointDouble& C, double& R);

    // The model handed to HisqFit: par = (cx, cy, r); one row per point.
    void Eval(const TDoubleVector& Xt, TDoubleVector& YT, TDoubleMatrix& dY,
              const TDoubleVector& par) const;

    // The next point of the walk; (0, 0) with Done unchanged for fewer than
    // three points.
    TPointDouble PredictNextPoint();

    // The circle through three points (Index of C not set); raises
    // "Duplicate points" when two coincide exactly and "Points are collinear"
    // when they lie on one line, leaving C and R untouched.
    static void CircleFrom3Points(const TPointDouble& p1, const TPointDouble& p2,
                                  const TPointDouble& p3, TPointDouble& C, double& R);

    bool Fitted() const { return FFitted; }
    int32_t Count() const { return FCount; }
    const TPointDouble& Center() const { return FCenter; }
    double Radius() const { return FRadius; }
    bool Done() const { return FDone; }
    const TPointDouble& NextPoint() const { return FNextPoint; }
    // N of the last prediction (negative for a clockwise walk); 0 before one
    // and after a zero mean step.
    int64_t PointsPerTurn() const { return FPointsPerTurn; }

private:
    double MeanStep() const;

    TPointDouble Point(int i) const { return TPointDouble(xi[i], yi[i]); }

    bool FFitted = false;
    TDoubleVector xi;
    TDoubleVector yi;
    int32_t FCount = 0;
    TPointDouble FCenter;
    double FRadius = 0.0;
    bool FDone = false;
    TPointDouble FNextPoint;
    int64_t FPointsPerTurn = 0;
};

}  // namespace zentrel
