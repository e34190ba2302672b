#pragma once
// THistogramEqualization: the filter that spreads the grey levels of a
// sample image over the full range (EqualizeHistogram on Width x Width bytes).

#include "analysis/FeatureExtractor.h"

namespace zentrel {

class THistogramEqualization : public TFeatureExtractor {
public:
    THistogramEqualization() : TFeatureExtractor(true) {}
    TFeatureID FeatureID() const override;
    QString FeatureName() const override;
    void Filter(uint8_t* M) override;
};

}  // namespace zentrel
