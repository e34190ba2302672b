/*
 * Supplies the pseudo-Zernike specifics of the radial-moment extractor: vector length, index
 * mapping, radial table and scaled magnitude.
 */
#include "analysis/extractors/ZMomentsPseudo.h"

#include "platform/numerics/ZernikeRadial.h"

#include <cmath>

namespace zentrel {

TFeatureID TPseudoZernike::FeatureID() const { return FeatureIdFromText(QStringLiteral("PZernike")); }

QString TPseudoZernike::FeatureName() const { return QStringLiteral("Pseudo Zernike"); }

int TPseudoZernike::VectorDimOf(int Order) {
    if (Order <= 0) return 0;
    return (Order + 1) * (Order + 2) / 2 - 1;
}

// Order 0 has no place in the vector, hence the 9 and the final + 1: n = 4 gives floor(sqrt(41)) =
// 6, so p = 2 and q = 2.
void TPseudoZernike::NtoPQ(int n, int& p, int& q) {
    p = (static_cast<int>(std::floor(std::sqrt(8.0 * n + 9.0))) - 1) / 2;
    q = n - p * (p + 1) / 2 + 1;
}

TDoubleMatrix TPseudoZernike::RadialTable(double rho, int N) const { return PseudoZernikeRadialTable(rho, N); }

double TPseudoZernike::Moment(int n, int, double re, double im) const { return (n + 1) * std::hypot(re, im); }

}  // namespace zentrel
