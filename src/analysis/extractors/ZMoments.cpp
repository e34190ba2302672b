/*
 * Supplies the Zernike polynomials, repetitions and scaling to the projection loop of
 * TRadialMoments.
 */
#include "analysis/extractors/ZMoments.h"

#include "platform/numerics/ZernikeRadial.h"

#include <cmath>

namespace zentrel {

TFeatureID TZernike::FeatureID() const { return FeatureIdFromText(ZernikeIdText); }

QString TZernike::FeatureName() const { return QStringLiteral("Zernike Moments"); }

// Must equal the number of entries that loop writes: order 3 gives 1 + (10 - 1 - 1) / 2 = 5, from
// 1, 2 and 2 repetitions.
int TZernike::VectorDimOf(int Order) {
    if (Order <= 0) return 0;
    return Order / 2 + ((Order + 1) * (Order + 2) / 2 - Order / 2 - 1) / 2;
}

TDoubleMatrix TZernike::RadialTable(double rho, int N) const { return ZernikeRadialTable(rho, N); }

// Repetition 0 has no mirrored partner -m, hence no factor 2.
double TZernike::Moment(int n, int m, double re, double im) const {
    return m == 0 ? std::abs((n + 1) * re) : 2.0 * (n + 1) * std::hypot(re, im);
}

}  // namespace zentrel
