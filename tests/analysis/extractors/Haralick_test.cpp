/*
 * Checks grey-level co-occurrence matrices and the features computed from them, first on images
 * whose result can be worked out by hand, then against stored scikit-image output. Some tests run
 * a whole extractor, others call BuildGLCM directly, so an error in the matrix can be told from
 * one in the features. The last argument of BuildGLCM is a right shift of the grey value: 4 leaves
 * 16 levels, 2 leaves 64.
 */
#include "analysis/FeatureData.h"
#include "analysis/extractors/Glcm.h"
#include "analysis/extractors/Haralick.h"
#include "ExtractorImages.h"

#include <QFile>
#include <QTextStream>
#include <gtest/gtest.h>

namespace zentrel {
namespace {

using test::Side;
using test::TImage;

// Parameters are set before Init, which derives the level count and shift from them.
TDoubleVector Haralick(const TImage& image, int dist, int levels) {
    THaralick h;
    h.SetParValue(0, dist);
    h.SetParValue(1, levels);
    h.Init(Side);
    TFeatureData fp;
    h.Extraction(image.data(), fp);
    return fp.Data;
}

TEST(Haralick, OneGreyIsOneDiagonalEntry) {
    // Grey 100 falls in level 100 >> 4 = 6, so all pairs land in entry (6, 6) with probability 1.
    // That gives 1 * 1 = 1 for the second moment, (6 - 6)^2 = 0 for contrast, -1 * log 1 = 0 for
    // entropy and 1 / (1 + 0) = 1 for the inverse difference moment.
    const TDoubleVector v = Haralick(test::Uniform(Side, 100), 1, 16);
    ASSERT_EQ(v.size(), 13u);
    EXPECT_DOUBLE_EQ(v[0], 1.0);  // angular second moment
    EXPECT_DOUBLE_EQ(v[1], 0.0);  // contrast
    EXPECT_DOUBLE_EQ(v[8], 0.0);  // entropy
    EXPECT_DOUBLE_EQ(v[4], 1.0);  // inverse difference moment
}

TEST(Haralick, EndLevelsAndOutOfRangeDistancesGiveThirteenZeros) {
    struct Case {
        const char* name;
        uint8_t grey;
        int dist;
    };
    for (const Case& c : {Case{"black", 0, 1}, Case{"white", 255, 1}, Case{"distance 512", 100, 512},
                          Case{"distance -3", 100, -3}}) {
        // Grey 100 selects the texture here, so that zeros can only come from the distance. Black
        // and white fall in levels 0 and 15, whose diagonal corner entries are cleared, which
        // leaves nothing to count.
        const TImage image = c.grey == 100 ? test::Texture(Side) : test::Uniform(Side, c.grey);
        EXPECT_EQ(Haralick(image, c.dist, 16), TDoubleVector(13, 0.0)) << c.name;
    }
}

// A negative distance used to index outside the image.
TEST(Glcm, RegressionNegativeDistanceCountsNoPairs) {
    const TImage image = test::Texture(Side);
    for (int d : {-1, -3, -511, -100000}) {
        const TDoubleMatrix M = BuildGLCM(image.data(), Side, d, 4);
        for (const TDoubleVector& row : M)
            for (double v : row) ASSERT_EQ(v, 0.0) << d;
    }
}

// At distance 0 a pixel is paired with itself, so both levels are equal. The sum stays positive
// because the texture also has levels other than the two cleared ones.
TEST(Glcm, DistanceZeroIsDiagonal) {
    const TImage image = test::Texture(Side);
    const TDoubleMatrix M = BuildGLCM(image.data(), Side, 0, 4);
    double diagonal = 0.0;
    for (size_t i = 0; i < M.size(); ++i)
        for (size_t j = 0; j < M.size(); ++j) {
            if (i != j) EXPECT_EQ(M[i][j], 0.0);
            else diagonal += M[i][j];
        }
    EXPECT_GT(diagonal, 0.0);
}

TEST(Haralick, LevelsOutsideTheListBecomeSixteenAndSixtyFourShiftsTwo) {
    THaralick h;
    h.SetParValue(1, 5);
    h.Init(Side);
    EXPECT_EQ(h.LevelCount, 16);
    EXPECT_EQ(h.LevelShift, 4);
    THaralick fresh;
    fresh.Init(Side);
    EXPECT_EQ(fresh.LevelCount, 16);
    h.SetParValue(1, "64");
    // The side is the same as before, yet Init must still pick up the new level count: 256 >> 2 =
    // 64.
    h.Init(Side);
    EXPECT_EQ(h.LevelShift, 2);
    EXPECT_EQ(h.ParValueList(1), GlcmLevelList());
    EXPECT_FALSE(h.ParValueList(0).has_value());
    EXPECT_EQ(h.GetFeatureName(), "Haralick");
}

TEST(PixelCorrelation, DistancesFollowTheStep) {
    const TImage image = test::Texture(Side);
    TPixelCorrelation p;
    p.SetParValue(0, 10);
    p.SetParValue(1, 3);
    p.Init(Side);
    // Up to 10 in steps of 3 the distances are 1, 4, 7 and 10.
    EXPECT_EQ(p.ExpectedSize(), 4);
    TFeatureData fp;
    EXPECT_EQ(p.Extraction(image.data(), fp), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_DOUBLE_EQ(fp.Data[size_t(i)], GlcmCorrelation(BuildGLCM(image.data(), Side, 1 + 3 * i, 4))) << i;
    for (int step : {0, -2}) {
        // There is no Init after this change; the size and the extraction follow the parameter at
        // once. A step of 0 or less yields no distances.
        p.SetParValue(1, step);
        TFeatureData none;
        EXPECT_EQ(p.ExpectedSize(), 0);
        EXPECT_EQ(p.Extraction(image.data(), none), 0);
        EXPECT_TRUE(none.Data.empty());
    }
    EXPECT_EQ(p.GetFeatureName(), "Pixel Correlation");
}

// scikit-image's graycomatrix over the angles 0 and pi/2, symmetric, corners
// cleared, and its graycoprops, from tests/fixtures/glcm.
TEST(Glcm, EqualsScikitImage) {
    QFile file(QStringLiteral(ZENTREL_FIXTURES "/glcm/skimage_glcm.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QTextStream in(&file);
    const TImage image = test::Texture(Side);
    int cases = 0;
    // Each case takes three lines: levels and distance, then levels * levels counts row by row,
    // then four properties. A heading without exactly two fields ends the reading.
    while (!in.atEnd()) {
        const QStringList head = in.readLine().split(' ', Qt::SkipEmptyParts);
        if (head.size() != 2) break;
        const int levels = head[0].toInt(), d = head[1].toInt();
        const QStringList counts = in.readLine().split(' ', Qt::SkipEmptyParts);
        const QStringList props = in.readLine().split(' ', Qt::SkipEmptyParts);
        // Used only to turn the level count into the shift; the distance goes straight to
        // BuildGLCM.
        THaralick h;
        h.SetParValue(1, levels);
        h.Init(Side);
        const TDoubleMatrix M = BuildGLCM(image.data(), Side, d, h.LevelShift);
        ASSERT_EQ(counts.size(), levels * levels);
        for (int i = 0; i < levels; ++i)
            for (int j = 0; j < levels; ++j)
                ASSERT_EQ(M[size_t(i)][size_t(j)], counts[i * levels + j].toDouble()) << levels << " " << d;
        const TDoubleVector v = HaralickFeatures(M);
        const size_t index[] = {0, 1, 2, 4};
        // The tolerance is relative above 1 and absolute below: a value of 100 may differ by 1e-8,
        // one of 0.01 by 1e-10.
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(v[index[k]], props[k].toDouble(), 1e-10 * std::max(1.0, std::abs(v[index[k]])))
                << levels << " " << d << " property " << k;
        ++cases;
    }
    // Without this count an empty or shortened fixture would pass unnoticed.
    EXPECT_EQ(cases, 6);
}

}  // namespace
}  // namespace zentrel
