#pragma once
// The classifier parameters and the older per-sample feature formats that
// preceded feature-data lists: the feature-set record and the three fixed
// feature vectors. Streams little-endian, Booleans one byte.

#include "core/streams/Streams.h"
#include "platform/numerics/MatrixTypes.h"

#include <cstdint>
#include <algorithm>
#include <memory>

namespace zentrel {

// The classifier's reduction and normalisation parameters. Stream: int32 1,
// then the eight fields in this order; the reader does not test the version.
struct TClassifierPars {
    int32_t PCAReduction = 0;
    int32_t PCACount = 0;
    double PCAPercent = 0.0;
    bool Reduction = false;
    double Resolution = 0.0;
    double Correlation = 0.0;
    int32_t MaxParNumber = 0;
    bool NormalizeColumns = false;

    void SaveToStream(TStream& st) const;
    void LoadFromStream(TStream& st);
    void ConvertFromOld() {}
    friend bool operator==(const TClassifierPars&, const TClassifierPars&) = default;
};

enum class TFeature { fZernike, fHaralick, fTembrook };

// A set of TFeature, one bit per member (bit 0 fZernike, 1 fHaralick, 2 fTembrook).
struct TSetOfFeature {
    uint8_t Bits = 0;
    bool Contains(TFeature f) const { return (Bits >> static_cast<int>(f)) & 1; }
    void Include(TFeature f) { Bits = static_cast<uint8_t>(Bits | (1 << static_cast<int>(f))); }
    friend bool operator==(const TSetOfFeature&, const TSetOfFeature&) = default;
};

// The old feature-set record. Stream version 5: int32 5, ScaleDown,
// SquareSize, the feature byte, the eight int32 fields from ZOrder to
// HScaleStep, HistogramEqualization, NormalizeColumns (only above version 4),
// PCAReduction, PCACount, PCAPercent (from version 4 on).
struct TFeatureset {
    int32_t ScaleDown = 0;
    int32_t SquareSize = 0;
    TSetOfFeature Features;
    int32_t ZOrder = 0;
    int32_t HMode = 0;
    int32_t HDistanceMin = 0;
    int32_t HDistanceMax = 0;
    int32_t HDistanceStep = 0;
    int32_t LumoNum = 0;
    int32_t HScaleMax = 0;
    int32_t HScaleStep = 0;
    bool HistogramEqualization = false;
    bool NormalizeColumns = false;
    int32_t PCAReduction = 0;
    int32_t PCACount = 0;
    double PCAPercent = 0.0;

    void SaveToStream(TStream& st) const;
    void LoadFromStream(TStream& st);
    friend bool operator==(const TFeatureset&, const TFeatureset&) = default;
};

// The old per-sample vectors. Stream version 2: int32 2, then the three
// arrays as double arrays; version 1 has no Tembrook array.
class TFeatureVectors {
public:
    TDoubleVector Zernike;
    TDoubleVector Haralick;
    TDoubleVector Tembrook;

    int ZernikeSize() const { return static_cast<int>(Zernike.size()); }
    int HaralickSize() const { return static_cast<int>(Haralick.size()); }
    int TembrookSize() const { return static_cast<int>(Tembrook.size()); }
    void SetZernikeSize(int n) { Zernike.resize(static_cast<size_t>(std::max(n, 0))); }
    void SetHaralickSize(int n) { Haralick.resize(static_cast<size_t>(std::max(n, 0))); }
    void SetTembrookSize(int n) { Tembrook.resize(static_cast<size_t>(std::max(n, 0))); }
    TDoubleVector AsOneVector() const;
    std::unique_ptr<TFeatureVectors> Clon() const { return std::make_unique<TFeatureVectors>(*this); }

    void SaveToStream(TStream& st) const;
    void LoadFromStream(TStream& st);
};

}  // namespace zentrel
