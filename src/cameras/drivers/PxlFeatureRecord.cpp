/*
 * Turns an untrusted byte block into a searchable list of features. Parse checks the header, then
 * walks the entry table, which lies between the header and the range table, copying each entry's
 * slice of ranges into its own vector. Find and Range then work on those copies.
 */
#include "cameras/drivers/PxlFeatureRecord.h"

#include <cstring>

namespace zentrel {

namespace {

template <typename T>
T ReadAt(const uint8_t* bytes, size_t offset) {
    // Copied rather than cast, so bytes need not be aligned for T.
    T value;
    std::memcpy(&value, bytes + offset, sizeof value);
    return value;
}

}  // namespace

std::optional<TPxlFeatureRecord> TPxlFeatureRecord::Parse(const uint8_t* bytes, size_t size) {
    using pxl::TPxlCameraFeatures, pxl::TPxlFeatureEntry, pxl::TPxlFeatureRange;
    if (!bytes || size < sizeof(TPxlCameraFeatures)) return std::nullopt;
    const auto header = ReadAt<TPxlCameraFeatures>(bytes, 0);
    if (header.Size < sizeof header || header.Size > size) return std::nullopt;
    // In 64 bits the counts cannot overflow the sum.
    const uint64_t entriesEnd = sizeof header + uint64_t{header.FeatureCount} * sizeof(TPxlFeatureEntry);
    const uint64_t rangesEnd = entriesEnd + uint64_t{header.RangeCount} * sizeof(TPxlFeatureRange);
    if (rangesEnd > header.Size) return std::nullopt;

    TPxlFeatureRecord record;
    // Reserved after the size check, so a corrupt count cannot request more entries than the bytes
    // hold.
    record.FFeatures.reserve(header.FeatureCount);
    for (uint32_t i = 0; i < header.FeatureCount; ++i) {
        const auto entry = ReadAt<TPxlFeatureEntry>(bytes, sizeof header + size_t{i} * sizeof(TPxlFeatureEntry));
        // With RangeCount 10 and FirstRange 8, a ValueCount of 2 passes and 3 fails.
        if (uint64_t{entry.FirstRange} + entry.ValueCount > header.RangeCount) return std::nullopt;
        TPxlFeatureRanges feature{entry.Id, entry.Flags, {}};
        feature.Ranges.reserve(entry.ValueCount);
        for (uint32_t v = 0; v < entry.ValueCount; ++v)
            feature.Ranges.push_back(
                ReadAt<TPxlFeatureRange>(bytes, entriesEnd + (size_t{entry.FirstRange} + v) * sizeof(TPxlFeatureRange)));
        record.FFeatures.push_back(std::move(feature));
    }
    return record;
}

// With duplicate ids the first entry wins; the pointer lives no longer than the record.
const TPxlFeatureRanges* TPxlFeatureRecord::Find(uint32_t id) const {
    for (const TPxlFeatureRanges& feature : FFeatures)
        if (feature.Id == id) return &feature;
    return nullptr;
}

pxl::TPxlFeatureRange TPxlFeatureRecord::Range(uint32_t id, size_t index) const {
    const TPxlFeatureRanges* feature = Find(id);
    if (!feature || index >= feature->Ranges.size()) return {0.0f, 0.0f};
    return feature->Ranges[index];
}

}  // namespace zentrel
