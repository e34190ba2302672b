#pragma once
// The texture extractors on the grey-level co-occurrence matrix (Glcm.h):
// THaralick ("Haralick") gives the 13 Haralick features at one distance,
// TPixelCorrelation ("GLCMCorr", "Pixel Correlation") the matrix correlation
// at the distances 1, 1 + Step, 1 + 2 Step, ... up to Dist. Both work on the
// Width x Width image given to Init; their grey-level parameter takes one of
// 2, 4, 8, 16, 32, 64 (another value becomes 16 at Init).

#include "analysis/FeatureExtractor.h"

namespace zentrel {

// The allowed grey-level counts of the co-occurrence matrices.
QStringList GlcmLevelList();

class THaralick : public TFeatureExtractor {
public:
    THaralick() : TFeatureExtractor(false) {}
    QVariant GetParValue(int n) const override;
    void SetParValue(int n, const QVariant& Value) override;
    int GetExpectedSize() const override { return 13; }
    // The parameter check, then LevelShift := 8 - trunc(log2(LevelCount)).
    bool Init(int Side) override;
    TFeatureID FeatureID() const override;
    int ParCount() const override { return 2; }
    QString ParName(int n) const override;
    std::optional<QStringList> ParValueList(int n) const override;
    int Extraction(const uint8_t* M, TFeatureData& fp) override;

    int32_t Dist = 0;
    int32_t LevelCount = 0;
    int32_t LevelShift = 0;
};

class TPixelCorrelation : public TFeatureExtractor {
public:
    TPixelCorrelation() : TFeatureExtractor(false) {}
    QVariant GetParValue(int n) const override;
    void SetParValue(int n, const QVariant& Value) override;
    // (Step + Dist - 1) div Step for Step > 0, else 0.
    int GetExpectedSize() const override;
    bool Init(int Side) override;
    TFeatureID FeatureID() const override;
    QString FeatureName() const override;
    int ParCount() const override { return 3; }
    QString ParName(int n) const override;
    std::optional<QStringList> ParValueList(int n) const override;
    int Extraction(const uint8_t* M, TFeatureData& fp) override;

    int32_t Dist = 0;
    int32_t Step = 0;
    int32_t LevelCount = 0;
    int32_t LevelShift = 0;
};

}  // namespace zentrel
