// The PixeLINK features record as the driver reads it, from any bytes a
// library writes: the reader either refuses the record or gives features
// whose ranges all lie within the bytes (checked by the sanitizers) and
// whose counts the record's size bounds.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzCheck.h"
#include "cameras/drivers/PxlFeatureRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using zentrel::test::Check;
    // A copy of exactly the bytes given, so a read past them is seen.
    const std::vector<uint8_t> bytes(data, data + size);
    const auto record = zentrel::TPxlFeatureRecord::Parse(bytes.data(), bytes.size());
    if (!record) return 0;
    Check(record->Count() * sizeof(zentrel::pxl::TPxlFeatureEntry) <= size, "more features than bytes");
    for (uint32_t id : {3u, 7u, 19u, 21u, 22u}) {
        const zentrel::TPxlFeatureRanges* feature = record->Find(id);
        if (!feature) continue;
        Check(feature->Ranges.size() * sizeof(zentrel::pxl::TPxlFeatureRange) <= size, "more ranges than bytes");
        record->Range(id, feature->Ranges.size());  // one past the last value: 0..0
    }
    return 0;
}
