/*
 * Checks byte-level image preparation on pictures small enough to work out by hand. Histogram
 * equalization is tried as a plain function over a buffer and as a filter that learns the image
 * side from Init. The counting extractor is run repeatedly to expose the state it carries between
 * calls, and the centre search is tried on bare matrices before a whole bitmap. The expected
 * numbers pin down rounding, limits and what a call leaves unchanged.
 */
#include "analysis/CenterFinding.h"
#include "analysis/FeatureData.h"
#include "analysis/HistoEqualization.h"
#include "analysis/svmtest.h"
#include "imaging/images/ULumoBitmap.h"

#include <gtest/gtest.h>

namespace zentrel {
namespace {

TEST(EqualizeHistogram, SpreadsLevelsByTheirRunningShare) {
    // A level becomes 255 times the share of bytes at or below it: 2 of 4 bytes are at most 10 and
    // 3 of 4 at most 20, giving 127.5 and 191.25.
    std::vector<uint8_t> bytes = {10, 10, 20, 30};
    EqualizeHistogram(bytes.data(), 4);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{128, 128, 191, 255}));  // 127.5 rounds to even 128

    std::vector<uint8_t> untouched = {1, 2, 3};
    EqualizeHistogram(untouched.data(), 0);
    EXPECT_EQ(untouched, (std::vector<uint8_t>{1, 2, 3}));

    std::vector<uint8_t> flat(9, 42);
    EqualizeHistogram(flat.data(), 9);
    EXPECT_EQ(flat, std::vector<uint8_t>(9, 255));
}

TEST(THistogramEqualization, FiltersWidthByWidthBytes) {
    THistogramEqualization filter;
    filter.Init(2);
    // Init(2) means 2 x 2 = 4 bytes, so the fifth is a sentinel that must survive.
    uint8_t bytes[5] = {10, 10, 20, 30, 99};
    filter.Filter(bytes);
    EXPECT_EQ(bytes[2], 191);
    EXPECT_EQ(bytes[4], 99) << "beyond the image";
    EXPECT_EQ(FeatureIdToText(filter.FeatureID()), "HISTOEQU");
}

TEST(TSvmTest, CountsUpAcrossExtractionsUntilInit) {
    TSvmTest svm;
    EXPECT_EQ(FeatureIdToText(svm.FeatureID()), "TESTSVM*");
    EXPECT_EQ(svm.ExpectedSize(), 3);
    svm.Init(8);
    TFeatureData fp;
    fp.Data = {9, 9, 9, 9, 9};
    EXPECT_EQ(svm.Extraction(nullptr, fp), 3);
    // The values follow n / (n + 1). The counter n runs on over calls, 0 to 2 here and 3 to 5
    // next, until Init sets it back.
    EXPECT_EQ(fp.Data, (TDoubleVector{0.0, 0.5, 2.0 / 3}));
    svm.Extraction(nullptr, fp);
    EXPECT_EQ(fp.Data, (TDoubleVector{0.75, 0.8, 5.0 / 6}));
    svm.Init(8);
    svm.Extraction(nullptr, fp);
    EXPECT_EQ(fp.Data, (TDoubleVector{0.0, 0.5, 2.0 / 3}));
}

TEST(FindCentroid, WeightsCellsByTheirValue) {
    int x = -1, y = -1;
    FindCentroid(TByteMatrix(5, TByteVector(9, 0)), x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    TByteMatrix one(5, TByteVector(9, 0));
    one[3][7] = 17;
    FindCentroid(one, x, y);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 3);
    FindCentroid(TByteMatrix{{0, 1, 0, 1}}, x, y);  // 2.0
    EXPECT_EQ(x, 2);
    FindCentroid(TByteMatrix{{1, 0, 0, 0, 0, 1}}, x, y);  // 2.5 rounds to even
    EXPECT_EQ(x, 2);
}

TEST(CenterSampleImage, FindsTheCentreOfTheEdges) {
    TByteMatrix square(11, TByteVector(11, 0));
    for (int r = 3; r <= 7; ++r)
        for (int c = 4; c <= 8; ++c) square[r][c] = 200;
    TSampleBitmap image;
    image.Assign(square);
    int x = 0, y = 0;
    CenterSampleImage(image, x, y, false);
    EXPECT_EQ(x, 6);
    EXPECT_EQ(y, 5);
    EXPECT_EQ(image.GetByteMatrix(), square);
    // With true the bitmap itself is replaced by its edge picture, so the inside of the square
    // turns 0 while its border keeps 200.
    CenterSampleImage(image, x, y, true);
    EXPECT_EQ(image.Pixel(6, 5), 0) << "the flat inside has no edge";
    EXPECT_EQ(image.Pixel(4, 5), 200);
}

}  // namespace
}  // namespace zentrel
