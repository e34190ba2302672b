#pragma once
// The two image filters that prepare a colony image before extraction:
// TStandardImage ("STANDARD", "Size Equalizer") zooms the image so that the
// disc holding a fraction of its thresholded intensity fills it, and
// TRoundToSquare ("ROUNDSQR", "Round To SQR") unwraps the round colony into
// radius (rows) against angle (columns) with a TCircleToRect.

#include "analysis/FeatureExtractor.h"
#include "analysis/extractors/CircleToRect.h"
#include "platform/numerics/MatrixTypes.h"

#include <memory>

namespace zentrel {

// Column sums (x) and row sums (y) of the pixel values that are at least t
// in the n x n image.
void ThresholdProfiles(const uint8_t* M, int n, int t, TIntVector& x, TIntVector& y);

// The middle of the profile r once the share T (1 - f) / 2 of its total T is
// cut from each end, the edges interpolated inside the bins where the cuts fall.
double IntensityCentre(const TIntVector& r, double f);

// The size equalizer on the n x n image M with threshold t, fraction f and
// Keep Center k (centre (n / 2, n / 2) instead of the intensity centre).
void EqualizeSize(uint8_t* M, int n, int t, double f, bool k);

class TStandardImage : public TFeatureExtractor {
public:
    TStandardImage() : TFeatureExtractor(true) {}
    QVariant GetParValue(int n) const override;
    void SetParValue(int n, const QVariant& Value) override;
    int ParCount() const override { return 3; }
    QString ParName(int n) const override;
    TParType ParType(int n) const override;
    QVariant ParMin(int n) const override;
    QVariant ParMax(int n) const override;
    QVariant ParDefault(int n) const override;
    TFeatureID FeatureID() const override;
    QString FeatureName() const override;
    void Filter(uint8_t* M) override;

    double fraction = 0.0;  // "Percent of total intensity" / 100
    int32_t thresh = 0;
    bool Centered = false;
};

class TRoundToSquare : public TFeatureExtractor {
public:
    TRoundToSquare() : TFeatureExtractor(true) {}
    // The parameter check, then a new Side x Side map without radius weighting.
    bool Init(int Side) override;
    // The map applied in place; nothing before the first Init.
    void Filter(uint8_t* M) override;
    TFeatureID FeatureID() const override;
    QString FeatureName() const override;

    std::unique_ptr<TCircleToRect> sc;
};

}  // namespace zentrel
