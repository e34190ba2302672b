#pragma once
// Extractors of how a colony's intensity and structure spread out from the
// image centre:
// - TRadialHisto ("Radialds", "Radial Distribution"): the mean grey per
//   whole-pixel radius (RadialMeanProfile);
// - TTembrook ("TestTest", "Experimental"): the radial profile of the 2-D
//   Fourier magnitude, Width div 2 + 1 values;
// - TMaxFreq ("MaxFrequ", "MaxFrequency"): the summed magnitudes of the
//   angular and of the radial frequencies of the radius-weighted polar image,
//   Width div 4 + Width div 4 values whatever "Features Count" holds (its
//   expected size reports 2 x "Features Count"; see docs/feature-extractors.md).
// Extraction keeps its matrices in locals and only reads the polar map, so
// several threads may extract at once.

#include "analysis/FeatureExtractor.h"
#include "analysis/extractors/CircleToRect.h"
#include "platform/numerics/MatrixTypes.h"

#include <QImage>
#include <memory>

namespace zentrel {

// Rings i = 1..n div 2 by b angles theta_j = 2 pi (j + 0.5) / b: entry
// [i - 1][j] is (i - 0.5) times the bilinear grey at radius i - 0.5 and angle
// theta_j about ((n - 1) / 2, (n - 1) / 2), divided by (n - 1) / 2.
TDoubleMatrix PolarProfileMatrix(const uint8_t* image, int n, int b);

class TRadialHisto : public TFeatureExtractor {
public:
    TRadialHisto() : TFeatureExtractor(false) {}
    TFeatureID FeatureID() const override;
    QString FeatureName() const override;
    // RadiusBinCount(Width, Width): 362 for 512.
    int GetExpectedSize() const override;
    int Extraction(const uint8_t* M, TFeatureData& fp) override;
};

class TTembrook : public TFeatureExtractor {
public:
    TTembrook() : TFeatureExtractor(false) {}
    QVariant GetParValue(int) const override { return FNumber; }
    void SetParValue(int, const QVariant& Value) override { FNumber = VariantToInt(Value); }
    int GetExpectedSize() const override { return Width() / 2 + 1; }
    // Nothing when Side is the current side; otherwise the parameter check
    // and a new Side x Side radius-weighted polar map.
    bool Init(int Side) override;
    TFeatureID FeatureID() const override;
    QString FeatureName() const override;
    int ParCount() const override { return 0; }
    QString ParName(int n) const override;
    TParType ParType(int) const override { return TParType::ptInteger; }
    QVariant ParMin(int n) const override;
    QVariant ParMax(int n) const override;
    int Extraction(const uint8_t* M, TFeatureData& fp) override;

    // The Fourier magnitude profile of the Width x Width image.
    void Calculate(const uint8_t* image, int Number, TDoubleVector& values) const;
    // A grey image of the polar ring profile (256 angles), minimum black.
    QImage FFTBitamp(const uint8_t* image) const;

    int32_t FNumber = 0;
    std::unique_ptr<TCircleToRect> CToR;
};

class TMaxFreq : public TTembrook {
public:
    TFeatureID FeatureID() const override;
    QString FeatureName() const override;
    // 2 x "Features Count", which the extraction does not follow.
    int GetExpectedSize() const override { return 2 * FNumber; }
    int ParCount() const override { return 1; }
    QString ParName(int n) const override;
    QVariant ParMin(int) const override { return 5; }
    QVariant ParMax(int) const override { return 1000; }
    int Extraction(const uint8_t* M, TFeatureData& fp) override;
};

}  // namespace zentrel
