/*
 * Packs features, camera texts and errors into the fixed binary records of the PixeLINK interface.
 * FeaturesRecordSize() and WriteFeaturesRecord() must agree on one layout: header, then the
 * entries, then the ranges of all features together. AnswerFeaturesQuery() uses the first to
 * answer or check a size before it calls the second.
 */
#include "PxlRecords.h"

#include <algorithm>
#include <cstring>

namespace zentrel::sim {

using namespace pxl;

namespace {

uint32_t RangeCount(const std::vector<TPxlFeature>& features) {
    uint32_t n = 0;
    for (const TPxlFeature& f : features) n += uint32_t(f.Ranges.size());
    return n;
}

}  // namespace

uint32_t FeaturesRecordSize(const std::vector<TPxlFeature>& features) {
    return uint32_t(sizeof(TPxlCameraFeatures) + features.size() * sizeof(TPxlFeatureEntry) +
                    RangeCount(features) * sizeof(TPxlFeatureRange));
}

void WriteFeaturesRecord(const std::vector<TPxlFeature>& features, TPxlCameraFeatures* record) {
    record->Size = FeaturesRecordSize(features);
    record->FeatureCount = uint32_t(features.size());
    record->RangeCount = RangeCount(features);
    record->Reserved = 0;
    // Entries begin right behind the header and ranges right behind the last entry, so the range
    // pointer depends on the number of features.
    auto* entry = reinterpret_cast<TPxlFeatureEntry*>(record + 1);
    auto* range = reinterpret_cast<TPxlFeatureRange*>(entry + features.size());
    // Index of a feature's first range within the shared range array. Two features with 1 and 2
    // ranges get 0 and 1, and RangeCount is 3.
    uint32_t first = 0;
    for (const TPxlFeature& f : features) {
        *entry++ = {f.Id, f.Flags, uint32_t(f.Values.size()), first};
        range = std::copy(f.Ranges.begin(), f.Ranges.end(), range);
        first += uint32_t(f.Ranges.size());
    }
}

int32_t AnswerFeaturesQuery(const std::vector<TPxlFeature>& features, uint32_t feature,
                            TPxlCameraFeatures* buffer, uint32_t* size) {
    if (!size) return PxlNullPointer;
    std::vector<TPxlFeature> chosen;
    if (feature == PxlAllFeatures) {
        chosen = features;
    } else {
        const auto it = std::find_if(features.begin(), features.end(),
                                     [feature](const TPxlFeature& f) { return f.Id == feature; });
        if (it == features.end()) return PxlInvalidParameter;
        chosen.push_back(*it);
    }
    const uint32_t needed = FeaturesRecordSize(chosen);
    if (!buffer) {
        *size = needed;
        return PxlSuccess;
    }
    // The caller's room is read before *size is replaced by the needed size; in the other order
    // the comparison would pass for any buffer.
    const uint32_t room = *size;
    *size = needed;
    if (room < needed) return PxlBufferTooSmall;
    WriteFeaturesRecord(chosen, buffer);
    return PxlSuccess;
}

TPxlCameraInfo CameraInfoRecord(const TPxlCameraTexts& texts) {
    TPxlCameraInfo info;
    // Zeroes the whole record, so the bytes behind each text's terminator are defined too.
    std::memset(&info, 0, sizeof info);
    CopyText(info.VendorName, texts.Vendor);
    CopyText(info.ModelName, texts.Model);
    CopyText(info.Description, texts.Description);
    CopyText(info.SerialNumber, std::to_string(texts.Serial));
    CopyText(info.FirmwareVersion, texts.Firmware);
    CopyText(info.CameraName, texts.Name);
    return info;
}

TPxlErrorReport ErrorReport(int32_t code, const std::string& function, const std::string& cause) {
    TPxlErrorReport report;
    std::memset(&report, 0, sizeof report);
    report.Code = code;
    CopyText(report.Function, function);
    CopyText(report.Description, cause);
    return report;
}

}  // namespace zentrel::sim
