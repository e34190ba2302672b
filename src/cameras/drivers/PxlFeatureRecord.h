#pragma once
// The features record the PixeLINK library fills (layout in
// platform/PixeLINKSdk.h): read from the bytes the library wrote, every count
// and offset checked against the size it gave, into the features with the
// range of each of their values. A record that fails a check is unreadable
// as a whole.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/PixeLINKSdk.h"

namespace zentrel {

struct TPxlFeatureRanges {
    uint32_t Id = 0;
    uint32_t Flags = 0;
    std::vector<pxl::TPxlFeatureRange> Ranges;  // one per value
};

class TPxlFeatureRecord {
public:
    // Nothing when the bytes do not hold a whole, consistent record.
    static std::optional<TPxlFeatureRecord> Parse(const uint8_t* bytes, size_t size);

    // The feature's entry; null when the record lacks it.
    const TPxlFeatureRanges* Find(uint32_t id) const;
    // The range of value `index` of a feature; 0..0 when there is none.
    pxl::TPxlFeatureRange Range(uint32_t id, size_t index) const;
    size_t Count() const { return FFeatures.size(); }

private:
    std::vector<TPxlFeatureRanges> FFeatures;
};

}  // namespace zentrel
