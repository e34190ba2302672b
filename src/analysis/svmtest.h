#pragma once
// TSvmTest: a synthetic extractor for exercising the support-vector path.
// Its three values do not depend on the image: extraction k after Init
// (k = 0, 1, ...) gives j / (j + 1) for j = 3k, 3k + 1, 3k + 2.

#include "analysis/FeatureExtractor.h"

namespace zentrel {

class TSvmTest : public TFeatureExtractor {
public:
    TSvmTest() : TFeatureExtractor(false) {}
    TFeatureID FeatureID() const override;
    QString FeatureName() const override;
    int GetExpectedSize() const override { return 3; }
    bool Init(int Side) override;
    int Extraction(const uint8_t* M, TFeatureData& fp) override;
    // Counts its calls in Number.
    bool ConcurrentExtraction() const override { return false; }

    int32_t Number = 0;
};

}  // namespace zentrel
