#pragma once
// TImageInfo: the record of one acquisition of a colony (camera, exposure,
// frame geometry, centring and intensity measures), filled by the colony
// acquisition and stored with the sample; THistory: one record per
// acquisition.
//
// Stored as a 208-byte little-endian block with the fields at fixed offsets
// (see ImageInfo.cpp); the padding bytes are written as 0 and ignored when read.

#include "core/streams/Streams.h"
#include "platform/PointTypes.h"

#include <cstdint>
#include <vector>

namespace zentrel {

struct TImageInfo {
    static constexpr int64_t StreamSize = 208;

    int32_t CameraID = 0;
    bool NewImage = false;
    double Exposure = 0.0;
    int32_t Binning = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t PixelCount = 0;
    int32_t InLimitsCount = 0;
    int32_t Radius = 0;
    int32_t PlateWidth = 0;
    int32_t PlateHeight = 0;
    int32_t CenteringThresholdLow = 0;
    int32_t CenteringThresholdHigh = 0;
    double CenteringRadius = 0.0;
    double StageX = 0.0;
    double StageY = 0.0;
    double CenterX = 0.0;
    double CenterY = 0.0;
    double BlackCenterX = 0.0;
    double BlackCenterY = 0.0;
    double asymmetry = 0.0;
    double sigma = 0.0;
    double mu2 = 0.0;
    double mu3 = 0.0;
    TPointF Symmetry;
    double Intensity = 0.0;
    double Intensity2 = 0.0;
    double NoLaserIntensity = 0.0;
    double midrad = 0.0;
    double Entropy = 0.0;
    bool Color = false;
    int32_t OverflowCount = 0;
    int32_t BitResolution = 0;

    friend bool operator==(const TImageInfo&, const TImageInfo&) = default;
};

using THistory = std::vector<TImageInfo>;

void WriteImageInfo(TStream& st, const TImageInfo& info);
// Raises EReadError, leaving info unchanged, when fewer than 208 bytes are left.
void ReadImageInfo(TStream& st, TImageInfo& info);

// Int32 count, then the records.
void WriteHistory(TStream& st, const THistory& history);
// The count is checked against the bytes left before the history is sized.
void ReadHistory(TStream& st, THistory& history);

}  // namespace zentrel
