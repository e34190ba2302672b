#pragma once
// TZernike ("Zernike ", "Zernike Moments"): the magnitudes of the Zernike
// moments of orders 1 to Order, for each order n the repetitions
// m = n mod 2, n mod 2 + 2, ..., n.

#include "analysis/extractors/RadialMoments.h"

namespace zentrel {

class TZernike : public TRadialMoments {
public:
    TFeatureID FeatureID() const override;
    QString FeatureName() const override;
    int VectorDimFor(int Order) const override { return VectorDimOf(Order); }
    // Order div 2 + ((Order + 1)(Order + 2) div 2 - Order div 2 - 1) div 2.
    static int VectorDimOf(int Order);

protected:
    TDoubleMatrix RadialTable(double rho, int N) const override;
    int Repetition(int n, int k) const override { return n % 2 + 2 * k; }
    double Moment(int n, int m, double re, double im) const override;
};

}  // namespace zentrel
