#pragma once
// TPseudoZernike ("PZernike", "Pseudo Zernike"): the magnitudes of the
// pseudo-Zernike moments of orders 1 to Order, for each order n the
// repetitions m = 0..n.

#include "analysis/extractors/RadialMoments.h"

namespace zentrel {

class TPseudoZernike : public TRadialMoments {
public:
    TFeatureID FeatureID() const override;
    QString FeatureName() const override;
    int VectorDimFor(int Order) const override { return VectorDimOf(Order); }
    // (Order + 1)(Order + 2) div 2 - 1.
    static int VectorDimOf(int Order);
    // The (order p, repetition q) of vector index n.
    static void NtoPQ(int n, int& p, int& q);

protected:
    TDoubleMatrix RadialTable(double rho, int N) const override;
    int Repetition(int, int k) const override { return k; }
    double Moment(int n, int m, double re, double im) const override;
};

}  // namespace zentrel
