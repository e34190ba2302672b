// The reader of the PixeLINK features record: a sound record gives its
// features and ranges; any count or offset beyond the size the library gave
// makes the whole record unreadable.
#include "cameras/drivers/PxlFeatureRecord.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace zentrel {
namespace {

using pxl::TPxlCameraFeatures, pxl::TPxlFeatureEntry, pxl::TPxlFeatureRange;

// Two features: 7 with one value, 19 with four.
struct TSmallRecord {
    // The size covers the whole struct, and the 5 ranges are the sum of the entries' value counts,
    // 1 + 4. A change to the arrays below has to be carried over here.
    TPxlCameraFeatures Header{sizeof(TSmallRecord), 2, 5, 0};
    // Each entry holds the feature's number, its flags, its value count and the index of its first
    // range. Feature 19 starts at 1, so its value 2 is Ranges[1 + 2], which is {8, 1280}.
    TPxlFeatureEntry Entries[2] = {{7, 6, 1, 0}, {19, 2, 4, 1}};
    TPxlFeatureRange Ranges[5] = {{0.0001f, 2.0f}, {0, 1272}, {0, 1016}, {8, 1280}, {8, 1024}};
};

std::optional<TPxlFeatureRecord> ParseOf(const TSmallRecord& record, size_t size = sizeof(TSmallRecord)) {
    // The buffer has exactly the size that Parse is told. A smaller size cuts the record off, a
    // larger one leaves zeros behind it.
    std::vector<uint8_t> bytes(size, 0);
    std::memcpy(bytes.data(), &record, std::min(size, sizeof record));
    return TPxlFeatureRecord::Parse(bytes.data(), bytes.size());
}

TEST(PxlFeatureRecord, ASoundRecordGivesItsFeaturesAndRanges) {
    const auto record = ParseOf(TSmallRecord{});
    ASSERT_TRUE(record);
    EXPECT_EQ(record->Count(), 2u);
    ASSERT_NE(record->Find(7), nullptr);
    EXPECT_EQ(record->Find(7)->Flags, 6u);
    EXPECT_EQ(record->Range(7, 0), (TPxlFeatureRange{0.0001f, 2.0f}));
    EXPECT_EQ(record->Range(19, 2), (TPxlFeatureRange{8, 1280}));
    EXPECT_EQ(record->Range(19, 3), (TPxlFeatureRange{8, 1024}));
    EXPECT_EQ(record->Range(19, 4), (TPxlFeatureRange{0, 0})) << "beyond the feature's values";
    EXPECT_EQ(record->Range(22, 0), (TPxlFeatureRange{0, 0})) << "a feature the record lacks";
    EXPECT_EQ(record->Find(22), nullptr);
    EXPECT_TRUE(ParseOf(TSmallRecord{}, sizeof(TSmallRecord) + 40)) << "room to spare";
}

TEST(PxlFeatureRecord, AnyCountOrOffsetBeyondTheSizeMakesItUnreadable) {
    // Each case breaks one limit. With 5 values from range 1 on, feature 19 would end at 6, past
    // the 5 ranges. A first range of 0xFFFFFFFF plus 4 values is 3 in 32 bits and would look
    // valid, so the sum must not be allowed to wrap.
    const struct {
        const char* Name;
        std::function<void(TSmallRecord&)> Spoil;
        size_t Size;
    } cases[] = {
        {"size given shorter than the record says", [](TSmallRecord&) {}, sizeof(TSmallRecord) - 1},
        {"shorter than a header", [](TSmallRecord&) {}, sizeof(TPxlCameraFeatures) - 1},
        {"record size below a header", [](TSmallRecord& r) { r.Header.Size = 8; }, sizeof(TSmallRecord)},
        {"one feature too many", [](TSmallRecord& r) { r.Header.FeatureCount = 3; }, sizeof(TSmallRecord)},
        {"one range too many", [](TSmallRecord& r) { r.Header.RangeCount = 6; }, sizeof(TSmallRecord)},
        {"counts that wrap in 32 bits", [](TSmallRecord& r) { r.Header.FeatureCount = 0x10000000; },
         sizeof(TSmallRecord)},
        {"values past the ranges", [](TSmallRecord& r) { r.Entries[1].ValueCount = 5; }, sizeof(TSmallRecord)},
        {"first range past the ranges", [](TSmallRecord& r) { r.Entries[0].FirstRange = 5; }, sizeof(TSmallRecord)},
        {"offset that wraps in 32 bits", [](TSmallRecord& r) { r.Entries[1].FirstRange = 0xFFFFFFFF; },
         sizeof(TSmallRecord)},
    };
    for (const auto& c : cases) {
        // Made anew for each case, so that one case's damage does not carry into the next.
        TSmallRecord record;
        c.Spoil(record);
        EXPECT_FALSE(ParseOf(record, c.Size)) << c.Name;
    }
    // A null pointer is refused even when the size given with it is large enough for a header.
    EXPECT_FALSE(TPxlFeatureRecord::Parse(nullptr, 100));
}

}  // namespace
}  // namespace zentrel
