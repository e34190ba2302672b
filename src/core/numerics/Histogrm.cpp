#include "core/numerics/Histogrm.h"

namespace zentrel {

Thistogram Thistogram::CreateGaussian(double Mean, double Sigma, double NSigma,
                                      int32_t maxpoints) {
    return MakeGaussian<Thistogram>(Mean, Sigma, NSigma, maxpoints);
}

Thistogram Thistogram::CreateWithIndices(const TDoubleVector& V, int32_t maxpoints) {
    return MakeWithIndices<Thistogram>(V, maxpoints);
}

Thistogram Thistogram::CreateWithIndices(const TWordVector& V, int32_t maxpoints) {
    return CreateWithIndices(TDoubleVector(V.begin(), V.end()), maxpoints);
}

std::unique_ptr<TSimplehistogram> Thistogram::Clone() const {
    return std::unique_ptr<TSimplehistogram>(new Thistogram(*this));
}

}  // namespace zentrel
