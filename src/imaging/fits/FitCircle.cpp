/*
 * Fits a circle by solving three points exactly in complex arithmetic and refining the result
 * iteratively when there are more, then extrapolates the walk along it. SetList drives the
 * sequence: it copies the coordinates, fits, then predicts. The prediction reads the centre and
 * radius that the fit left in the members, so the order matters.
 */
#include "imaging/fits/FitCircle.h"

#include <cmath>
#include <complex>
#include <limits>
#include <numbers>

#include "core/numerics/Hisq2.h"
#include "platform/Exceptions.h"
#include "platform/Rounding.h"

namespace zentrel {

namespace {

constexpr double TwoPi = 2.0 * std::numbers::pi;
constexpr double CollinearLimit = 1e-12;

std::complex<double> AsComplex(const TPointDouble& p) { return {p.X, p.Y}; }

}  // namespace

TFitCircle::TFitCircle(const TPointDoubleList& pl) { SetList(pl); }

void TFitCircle::SetList(const TPointDoubleList& pl) {
    FCount = pl.Count();
    xi = pl.XAsVector();
    yi = pl.YAsVector();
    // Cleared before the fit, which can raise, and because the prediction leaves the flag alone
    // for fewer than three points.
    FDone = false;
    Fit(FCenter, FRadius);
    FNextPoint = PredictNextPoint();
}

void TFitCircle::CircleFrom3Points(const TPointDouble& p1, const TPointDouble& p2,
                                   const TPointDouble& p3, TPointDouble& C, double& R) {
    const std::complex<double> z1 = AsComplex(p1), z2 = AsComplex(p2), z3 = AsComplex(p3);
    if (z1 == z2 || z2 == z3 || z3 == z1) throw Exception(QStringLiteral("Duplicate points"));
    const std::complex<double> w = (z3 - z1) / (z2 - z1);
    // The imaginary part of w is the height of the third point over the line through the first
    // two, in units of their distance, so the limit does not depend on the coordinates' scale.
    if (std::abs(w.imag()) <= CollinearLimit) throw Exception(QStringLiteral("Points are collinear"));
    // Dividing by z2 - z1 maps the points to 0, 1 and w, whose centre is (w - |w|^2) / (2i Im w);
    // the product and the sum map it back. For (0, 0), (1, 0), (0, 1): w = i, centre (0.5, 0.5), R
    // = 0.707.
    const std::complex<double> c =
        (z2 - z1) * (w - std::norm(w)) / std::complex<double>(0.0, 2.0 * w.imag()) + z1;
    C.X = c.real();
    C.Y = c.imag();
    R = std::abs(z1 - c);
}

bool TFitCircle::Fit(TPointDouble& C, double& R) {
    if (FCount < 3) return false;
    CircleFrom3Points(Point(0), Point(1), Point(2), C, R);
    if (FCount == 3) return true;
    constexpr double inf = std::numeric_limits<double>::infinity();
    TDoubleVector par{C.X, C.Y, R};
    TBoolVector free{true, true, true};
    int32_t iter = 0;
    const TFitEvalProc model = [this](const TDoubleVector& Xt, TDoubleVector& YT, TDoubleMatrix& dY,
                                      const TDoubleVector& p) { Eval(Xt, YT, dY, p); };
    // The targets are zeros because the model itself returns the distances. Only the radius is
    // bounded, as r^2 does not show its sign.
    HisqFit(xi, TDoubleVector(static_cast<size_t>(FCount), 0.0), par, {-inf, -inf, 0.0}, {inf, inf, inf},
            free, model, {}, iter);
    C.X = par[0];
    C.Y = par[1];
    R = par[2];
    FCenter = C;
    FRadius = R;
    FFitted = true;
    return true;
}

// Takes the coordinates from the copied points by row index, so YT must not have more rows than
// there are points. dY is indexed by parameter first, then by row.
void TFitCircle::Eval(const TDoubleVector& /*Xt*/, TDoubleVector& YT, TDoubleMatrix& dY,
                      const TDoubleVector& par) const {
    const double cx = par[0], cy = par[1], r = par[2];
    for (size_t i = 0; i < YT.size(); ++i) {
        const double dx = xi[i] - cx, dy = yi[i] - cy;
        YT[i] = dx * dx + dy * dy - r * r;
        dY[0][i] = -2.0 * dx;
        dY[1][i] = -2.0 * dy;
        dY[2][i] = -2.0 * r;
    }
}

double TFitCircle::MeanStep() const {
    double sum = 0.0;
    for (int i = 0; i + 1 < FCount; ++i) sum += AngleBetween(Point(i) - FCenter, Point(i + 1) - FCenter);
    return sum / (FCount - 1);
}

TPointDouble TFitCircle::PredictNextPoint() {
    if (FCount < 3) return TPointDouble(0.0, 0.0);
    if (!FFitted) Fit(FCenter, FRadius);
    const double step = MeanStep();
    if (step == 0.0 || !std::isfinite(step)) {
        // No turn to count: the walk has not moved around the centre.
        FPointsPerTurn = 0;
        FDone = false;
        return Point(FCount - 1);
    }
    // A mean step of 0.52 gives 12.08, so 12 points per turn, and the ideal step a becomes 0.5236.
    FPointsPerTurn = Round(TwoPi / step);
    const double a = TwoPi / static_cast<double>(FPointsPerTurn);
    const double phi0 = PointPhi(Point(0) - FCenter);
    double error = 0.0;
    for (int i = 0; i < FCount; ++i) {
        const TPointDouble ideal(FRadius * std::cos(phi0 + i * a), FRadius * std::sin(phi0 + i * a));
        error += AngleBetween(Point(i) - FCenter, ideal);
    }
    // phi0 carries the measuring error of point 0 into all ideal points; the mean deviation over
    // the whole walk takes out that common part.
    const double phi = phi0 - error / FCount;
    FDone = FCount >= std::abs(static_cast<double>(FPointsPerTurn));
    // Points count from 0, so index FCount is the one after the last measured point.
    return FCenter + TPointDouble(FRadius * std::cos(phi + FCount * a), FRadius * std::sin(phi + FCount * a));
}

}  // namespace zentrel
