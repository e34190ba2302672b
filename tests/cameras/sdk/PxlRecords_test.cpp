/*
 * Tests the building of the records a caller reads: the features record, the camera information
 * and the error report. The features record has no fixed size, so AnswerFeaturesQuery is called
 * first without a record to learn the bytes needed and then with one of that size. PxlFindFeature
 * and PxlFeatureValueRange then look things up in the result. The features are made up here, so no
 * camera is involved.
 */
#include "PxlRecords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace zentrel::sim {
namespace {

using namespace pxl;

// Each value has a range of its own, which makes 1 + 4 + 1 = 6 ranges for the three features; the
// counts and sizes checked below rest on this. The first two maxima of the region leave room for
// its smallest size: 1280 - 8 = 1272 and 1024 - 8 = 1016.
std::vector<TPxlFeature> SomeFeatures() {
    return {{PxlFeatureExposure, PxlFlagManual, {0.01f}, {{0.0001f, 2.0f}}},
            {PxlFeatureRoi, PxlFlagManual, {0, 0, 1280, 1024}, {{0, 1272}, {0, 1016}, {8, 1280}, {8, 1024}}},
            {PxlFeaturePixelFormat, PxlFlagManual | PxlFlagAuto, {0}, {{0, 1}}}};
}

// The record read as a caller does: ask the size, then the record.
std::vector<uint32_t> ReadRecord(const std::vector<TPxlFeature>& features, uint32_t feature) {
    uint32_t size = 0;
    EXPECT_EQ(AnswerFeaturesQuery(features, feature, nullptr, &size), PxlSuccess);
    // One word more than the record needs, as a guard at the end. Using 32-bit words rather than
    // bytes also keeps the memory aligned for the record's fields.
    std::vector<uint32_t> words(size / 4 + 1, 0xDEADBEEF);
    EXPECT_EQ(AnswerFeaturesQuery(features, feature, reinterpret_cast<TPxlCameraFeatures*>(words.data()), &size),
              PxlSuccess);
    EXPECT_EQ(words.back(), 0xDEADBEEF) << "nothing written past the size given";
    return words;
}

TEST(PxlRecords, TheFeaturesRecordIsReadBySizeThenFillAndFindsEveryRange) {
    const std::vector<uint32_t> words = ReadRecord(SomeFeatures(), PxlAllFeatures);
    const auto* record = reinterpret_cast<const TPxlCameraFeatures*>(words.data());
    EXPECT_EQ(record->Size, sizeof(TPxlCameraFeatures) + 3 * sizeof(TPxlFeatureEntry) + 6 * sizeof(TPxlFeatureRange));
    ASSERT_EQ(record->FeatureCount, 3u);
    EXPECT_EQ(record->RangeCount, 6u);
    const TPxlFeatureEntry* roi = PxlFindFeature(record, PxlFeatureRoi);
    ASSERT_NE(roi, nullptr);
    EXPECT_EQ(roi->ValueCount, 4u);
    // The index counts from the feature's own first range and not from the record's. Index 2 of
    // the region is therefore its third range, 8 to 1280.
    EXPECT_EQ(PxlFeatureValueRange(record, *roi, 2).Max, 1280.0f);
    EXPECT_EQ(PxlFeatureValueRange(record, *roi, 3).Min, 8.0f);
    const TPxlFeatureEntry* format = PxlFindFeature(record, PxlFeaturePixelFormat);
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format->Flags, PxlFlagManual | PxlFlagAuto);
    EXPECT_EQ(PxlFeatureValueRange(record, *format, 0).Max, 1.0f);
    // A feature the record lacks gives null, so a caller has to test the result before using it.
    EXPECT_EQ(PxlFindFeature(record, PxlFeatureGain), nullptr);
}

// Asked for by its number instead of PxlAllFeatures, a feature comes with its own ranges only, and
// they start at index 0.
TEST(PxlRecords, OneFeatureAloneMakesARecordOfItsOwn) {
    const std::vector<uint32_t> words = ReadRecord(SomeFeatures(), PxlFeatureExposure);
    const auto* record = reinterpret_cast<const TPxlCameraFeatures*>(words.data());
    ASSERT_EQ(record->FeatureCount, 1u);
    EXPECT_EQ(PxlFeatureEntries(record)[0].FirstRange, 0u);
    EXPECT_EQ(PxlFeatureValueRange(record, PxlFeatureEntries(record)[0], 0).Max, 2.0f);
}

TEST(PxlRecords, AFaultyQueryWritesNothingAndSaysWhy) {
    const std::vector<TPxlFeature> features = SomeFeatures();
    uint32_t needed = 0;
    ASSERT_EQ(AnswerFeaturesQuery(features, PxlAllFeatures, nullptr, &needed), PxlSuccess);
    // Exactly as long as the record and filled with one value, so that counting that value
    // afterwards finds any byte written.
    std::vector<unsigned char> buffer(needed, 0xAA);
    auto* record = reinterpret_cast<TPxlCameraFeatures*>(buffer.data());

    // One byte too few is refused as a whole, with no part of the record written. The call
    // replaces size by the number needed, so a caller can make room and ask again.
    uint32_t size = needed - 1;
    EXPECT_EQ(AnswerFeaturesQuery(features, PxlAllFeatures, record, &size), PxlBufferTooSmall);
    EXPECT_EQ(size, needed) << "the size needed comes back";
    EXPECT_EQ(std::count(buffer.begin(), buffer.end(), 0xAA), std::ptrdiff_t(needed));

    // Set anew, so that the unknown feature is the only fault left in the next call.
    size = needed;
    EXPECT_EQ(AnswerFeaturesQuery(features, 99, record, &size), PxlInvalidParameter);
    EXPECT_EQ(AnswerFeaturesQuery(features, PxlAllFeatures, record, nullptr), PxlNullPointer);
    EXPECT_EQ(std::count(buffer.begin(), buffer.end(), 0xAA), std::ptrdiff_t(needed));

    uint32_t none = 0;
    EXPECT_EQ(AnswerFeaturesQuery({}, PxlAllFeatures, nullptr, &none), PxlSuccess);
    EXPECT_EQ(none, sizeof(TPxlCameraFeatures)) << "a camera without features has an empty record";
}

// The last byte of a field is kept for the ending zero, so a text that is too long fills one
// character less than the field has.
TEST(PxlRecords, TextsAreCutToTheirFieldsAndEnded) {
    TPxlCameraTexts texts;
    // The largest 32-bit number. Printed as a signed int it would read -1.
    texts.Serial = 4294967295u;
    texts.Vendor = "PixeLINK";
    texts.Model = std::string(100, 'M');
    const TPxlCameraInfo info = CameraInfoRecord(texts);
    EXPECT_STREQ(info.VendorName, "PixeLINK");
    EXPECT_EQ(std::strlen(info.ModelName), sizeof info.ModelName - 1);
    EXPECT_STREQ(info.SerialNumber, "4294967295");
    EXPECT_STREQ(info.CameraName, "");

    // 300 characters are more than the description holds. The cut must not touch the code or the
    // function's name.
    const TPxlErrorReport report = ErrorReport(PxlCameraTimeout, "PxLGetNextFrame", std::string(300, 'x'));
    EXPECT_EQ(report.Code, PxlCameraTimeout);
    EXPECT_STREQ(report.Function, "PxLGetNextFrame");
    EXPECT_EQ(std::strlen(report.Description), sizeof report.Description - 1);
}

}  // namespace
}  // namespace zentrel::sim
