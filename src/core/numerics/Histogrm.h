#pragma once
// The analysis histogram: a TSimplehistogram that adds operations and no
// fields, so every constructor and query of the simple histogram applies, and
// Clone gives a Thistogram again.

#include "core/numerics/SimpleHisto.h"

namespace zentrel {

class Thistogram : public TSimplehistogram {
public:
    using TSimplehistogram::TSimplehistogram;
    Thistogram() = default;
    Thistogram(Thistogram&&) = default;
    Thistogram& operator=(Thistogram&&) = default;

    static Thistogram CreateGaussian(double Mean, double Sigma, double NSigma, int32_t maxpoints);
    static Thistogram CreateWithIndices(const TDoubleVector& V, int32_t maxpoints);
    static Thistogram CreateWithIndices(const TWordVector& V, int32_t maxpoints);

    std::unique_ptr<TSimplehistogram> Clone() const override;

protected:
    Thistogram(const Thistogram& other) = default;
};

}  // namespace zentrel
