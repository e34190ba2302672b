// The radial profile of the selected spot in the Control tab's chart: the
// plate's pixels as red points (distance from the spot's mass centre in mm,
// grey value), the bell in green, the quadratic in yellow, the straight line
// down to its zero in green, marks at half the spot's diameter (yellow), at
// the bell's width (green) and at the quadratic's root (lime); the title is
// twice that root over the diameter.

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>

#include "analysis/plates/Plate.h"
#include "app/instrument/AcqForm.h"
#include "app/instrument/AcqRadialFit.h"
#include "chart/control/LumoChart.h"
#include "core/numerics/NumericHelpers.h"
#include "imaging/fits/GaussFit.h"

namespace zentrel {

namespace {

const TColor RadialGreen = MakeColor(0, 128, 0);
const TColor RadialYellow = MakeColor(255, 255, 0);
const TColor RadialLime = MakeColor(0, 255, 0);

double QuadraticRoot(const TRadialFit& f, double Diameter) {
    const double discriminant = f.c1 * f.c1 - 4 * f.c0 * f.c2;
    if (discriminant < 0 || f.c2 == 0) return Diameter / 2;
    return (-f.c1 - std::sqrt(discriminant)) / (2 * f.c2);
}

}  // namespace

void QuadraticFit(const TDoubleVector& x, const TDoubleVector& y, double& c0, double& c1, double& c2) {
    c0 = c1 = c2 = 0;
    const Eigen::Index n = Eigen::Index(std::min(x.size(), y.size()));
    if (n < 3) return;
    Eigen::MatrixXd v(n, 3);
    Eigen::VectorXd b(n);
    for (Eigen::Index i = 0; i < n; ++i) {
        v(i, 0) = 1;
        v(i, 1) = x[size_t(i)];
        v(i, 2) = x[size_t(i)] * x[size_t(i)];
        b(i) = y[size_t(i)];
    }
    const Eigen::ColPivHouseholderQR<Eigen::MatrixXd> qr(v);
    if (qr.rank() < 3) return;
    const Eigen::Vector3d c = qr.solve(b);
    if (!c.allFinite()) return;
    c0 = c(0), c1 = c(1), c2 = c(2);
}

TRadialFit FitRadialProfile(const TDoubleVector& Radius, const TDoubleVector& Intensity, double Diameter) {
    TRadialFit f;
    LinearFit(Radius, Intensity, f.A0, f.A1);
    f.A = f.A0;
    f.s = Diameter;
    f.GaussFitted = FitGauss(Radius, Intensity, f.A, f.s);
    QuadraticFit(Radius, Intensity, f.c0, f.c1, f.c2);
    f.Root = QuadraticRoot(f, Diameter);
    return f;
}

void TAcqForm::RadialAnalysis() {
    const TPlate& plate = Plate();
    const TPointList* spot = plate.SpotList->ActiveSpot();
    TDoubleVector radius, intensity;
    if (!spot || !plate.GetRadialDistribution(radius, intensity) || radius.empty()) return;
    const double diameter = spot->xydr.D;
    LumoChart->QuickPlot(radius, intensity, 1, clRed);
    const TRadialFit f = FitRadialProfile(radius, intensity, diameter);
    TDoubleVector r = radius;
    std::sort(r.begin(), r.end());
    TDoubleVector gauss, quadratic;
    for (double x : r) {
        gauss.push_back(TGauss::Gauss(x, {f.A, f.s}));
        quadratic.push_back(f.c0 + f.c1 * x + f.c2 * x * x);
    }
    const double top = *std::max_element(intensity.begin(), intensity.end());
    const auto mark = [&](double x, TColor colour) { LumoChart->Plot({x, x}, {0, top}, colour); };
    if (f.GaussFitted) LumoChart->Plot(r, gauss, RadialGreen);
    LumoChart->Plot(r, quadratic, RadialYellow);
    if (f.A1 != 0) LumoChart->Plot({0, -f.A0 / f.A1}, {f.A0, 0}, RadialGreen);
    mark(diameter / 2, RadialYellow);
    if (f.GaussFitted) mark(f.s, RadialGreen);
    mark(f.Root, RadialLime);
    LumoChart->SetTitle(QString::number(2 * f.Root / diameter));
    LumoChart->Draw();
}

}  // namespace zentrel
