#pragma once
// The PixeLINK stand-in's records: the features record with its size query,
// the camera-information record and the error report, filled from what the
// world said of a camera. Plain C++; any thread.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/PixeLINKSdk.h"

namespace zentrel::sim {

// One feature of a camera as the world keeps it: its flag word as last
// written, its values and one range per value.
struct TPxlFeature {
    uint32_t Id = 0;
    uint32_t Flags = 0;
    std::vector<float> Values;
    std::vector<pxl::TPxlFeatureRange> Ranges;
    bool operator==(const TPxlFeature&) const = default;
};

// The texts of the camera-information record.
struct TPxlCameraTexts {
    uint32_t Serial = 0;
    std::string Vendor, Model, Description, Firmware, Name;
};

// Bytes of the features record holding these features.
uint32_t FeaturesRecordSize(const std::vector<TPxlFeature>& features);
// Writes the record; the buffer holds FeaturesRecordSize bytes.
void WriteFeaturesRecord(const std::vector<TPxlFeature>& features, pxl::TPxlCameraFeatures* record);
// PxLGetCameraFeatures on these features: feature PxlAllFeatures or the
// number of one; a size query without buffer, or the record into a buffer of
// *size bytes. Unknown feature: PxlInvalidParameter; no size: PxlNullPointer;
// buffer too small: PxlBufferTooSmall, nothing written, *size the size needed.
int32_t AnswerFeaturesQuery(const std::vector<TPxlFeature>& features, uint32_t feature,
                            pxl::TPxlCameraFeatures* buffer, uint32_t* size);

pxl::TPxlCameraInfo CameraInfoRecord(const TPxlCameraTexts& texts);
pxl::TPxlErrorReport ErrorReport(int32_t code, const std::string& function, const std::string& cause);

// Copies text into a fixed field, cut to fit and NUL-terminated.
template <size_t N>
void CopyText(char (&field)[N], const std::string& text) {
    const size_t n = text.size() < N - 1 ? text.size() : N - 1;
    text.copy(field, n);
    field[n] = '\0';
}

}  // namespace zentrel::sim
