/*
 * Exercises a colour scale that places a value in a range, bends its position by a gamma curve and
 * looks the result up in a cache of colours. The range is either set by SetMinMax or taken from
 * the data by the matrix, vector and drawing calls, so a lookup made after such a call uses the
 * new range. The tests go from the end colours and the curve through indices to whole matrices,
 * and finish with storage in an ini section and a painted bar. Ranges without spread and empty
 * input are checked to end at the low colour or unchanged.
 */
#include "chart/colours/ColorScaleGamma.h"
#include "chart/colours/LumoChartGammaScale.h"
#include "platform/IniFile.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cmath>

namespace zentrel {
namespace {

using ColorScale::TGammaScale;
using ColorScale::TGammaShapeType;

// The end colours are held with an alpha byte of FF, while GetColor returns them with that byte
// zero. Passing true exchanges the two ends.
TEST(ColorScaleGamma, CreateAndInverse) {
    TGammaScale scale;
    EXPECT_EQ(scale.MinColor(), 0xFF0000FFu);
    EXPECT_EQ(scale.MaxColor(), 0xFFFF0000u);
    EXPECT_EQ(scale.Shape(), TGammaShapeType::cstConvex);
    EXPECT_FLOAT_EQ(scale.Gamma(), 1);
    EXPECT_EQ(scale.GetColor(0), 0x0000FFu);
    EXPECT_EQ(scale.GetColor(255), 0xFF0000u);
    TGammaScale inverse(true);
    EXPECT_EQ(inverse.MinColor(), 0xFFFF0000u);
    EXPECT_EQ(inverse.GetColor(0), 0xFF0000u);
}

TEST(ColorScaleGamma, GfunctionShapes) {
    TGammaScale scale;
    struct Case { TGammaShapeType shape; float gamma; float x; float y; };
    // Gamma 0 makes the convex and concave curves the identity, so 0.3 stays 0.3. The two S curves
    // pass through the centre whatever their gamma here.
    const Case cases[] = {
        {TGammaShapeType::cstConvex, 0, 0.5f, 0.5f},       {TGammaShapeType::cstConcave, 0, 0.3f, 0.3f},
        {TGammaShapeType::cstSshape, 3, 0.5f, 0.5f},       {TGammaShapeType::cstSinverted, 3, 0.5f, 0.5f},
        {TGammaShapeType::cstSshape, 0.7f, 0.5f, 0.5f},    {TGammaShapeType::cstSinverted, 9, 0.5f, 0.5f},
    };
    for (const auto& c : cases) {
        scale.SetShape(c.shape);
        scale.SetGamma(c.gamma);
        EXPECT_NEAR(scale.Gfunction(c.x), c.y, 1e-6);
    }
    // No shape or gamma may move the ends of the curve, or the lowest and highest values would
    // miss the end colours.
    for (auto shape : {TGammaShapeType::cstConvex, TGammaShapeType::cstConcave, TGammaShapeType::cstSshape,
                       TGammaShapeType::cstSinverted}) {
        scale.SetShape(shape);
        for (float g : {0.5f, 1.0f, 5.0f}) {
            scale.SetGamma(g);
            EXPECT_NEAR(scale.Gfunction(0), 0, 1e-6);
            EXPECT_NEAR(scale.Gfunction(1), 1, 1e-6);
        }
    }
    scale.SetShape(TGammaShapeType::cstConvex);
    scale.SetGamma(5);
    EXPECT_GT(scale.Gfunction(0.5f), 0.5f);  // convex: rises fast
    // Gamma is still the 5 set above, so changing the shape alone turns the curve to the other
    // side of the diagonal.
    scale.SetShape(TGammaShapeType::cstConcave);
    EXPECT_LT(scale.Gfunction(0.5f), 0.5f);
}

TEST(ColorScaleGamma, ColorIndexAndRangeRebuild) {
    TGammaScale scale;
    scale.SetMinMax(10, 20);
    EXPECT_EQ(scale.GetColorIndex(10), 0);
    // (15 - 10) / (20 - 10) * 255 = 127.5. The two values after it lie outside the range and are
    // held at the ends.
    EXPECT_EQ(scale.GetColorIndex(15), 128);  // 127.5 to even
    EXPECT_EQ(scale.GetColorIndex(25), 255);
    EXPECT_EQ(scale.GetColorIndex(-25), 0);
    // A width of 1e-13 counts as no range at all: even 99, far above it, gets index 0 instead of
    // being clamped to 255.
    scale.SetMinMax(3, 3 + 1e-13);
    for (double v : {0.0, 3.0, 99.0}) EXPECT_EQ(scale.GetColorIndex(v), 0);
    EXPECT_EQ(scale.GetColors({0.0f, 1e9f}), (std::vector<TAlphaColor>{0x0000FF, 0x0000FF}));
}

TEST(ColorScaleGamma, ScaleMatrixKeepsZeros) {
    TGammaScale scale;
    // Zero marks an element without a colour and is left out of the range, which becomes 5 .. 15.
    // If it counted, 5 would lie a third of the way up and not be pure blue.
    TIntMatrix mat = {{0, 5, 10}, {15, 0, 5}};
    scale.ScaleMatrix(mat);
    EXPECT_EQ(mat[0][0], 0);
    EXPECT_EQ(mat[1][1], 0);
    EXPECT_EQ(mat[0][1], int32_t(scale.GetColor(5)));
    EXPECT_EQ(mat[0][1], int32_t(0x0000FF));
    EXPECT_EQ(mat[1][0], int32_t(0xFF0000));
    EXPECT_EQ(mat[1][2], mat[0][1]);
}

TEST(ColorScaleGamma, ScaleMatrixEqualize) {
    TGammaScale scale;
    // The zero is not counted. Subtracting the first cumulative count puts the lowest value on
    // entry 0: value 3 gets (3 - 1) / (7 - 1) * 255 = 85 and the four equal elements share entry
    // 255.
    TIntMatrix mat = {{0, 1, 2, 3}, {4, 4, 4, 4}};
    scale.ScaleMatrixEqualize(mat);
    // Indices 0, 85, 170, 255 with counts 1, 1, 1, 4: cum 1, 2, 3, 7.
    EXPECT_EQ(mat[0][0], 0);
    EXPECT_EQ(uint32_t(mat[0][1]), scale.Cache()[0]);
    EXPECT_EQ(uint32_t(mat[0][2]), scale.Cache()[42]);  // (2 - 1) / 6 * 255 = 42.5, to even
    EXPECT_EQ(uint32_t(mat[0][3]), scale.Cache()[85]);
    EXPECT_EQ(uint32_t(mat[1][0]), scale.Cache()[255]);
}

// All non-zero elements equal (all in the first bin) or none at all: the
// cumulative counts do not spread, and the elements keep their own colour
// instead of dividing by zero.
TEST(ColorScaleGamma, ScaleMatrixEqualizeWithoutSpreadRegression) {
    TGammaScale scale;
    TIntMatrix same = {{7, 0}, {7, 7}};
    scale.ScaleMatrixEqualize(same);
    EXPECT_EQ(same, (TIntMatrix{{int32_t(scale.Cache()[0]), 0}, {int32_t(scale.Cache()[0]), int32_t(scale.Cache()[0])}}));
    TIntMatrix zeros = {{0, 0}};
    scale.ScaleMatrixEqualize(zeros);
    EXPECT_EQ(zeros, (TIntMatrix{{0, 0}}));
    TIntMatrix empty;
    scale.ScaleMatrixEqualize(empty);
    EXPECT_TRUE(empty.empty());
}

TEST(ColorScaleGamma, ConvertToColors) {
    // The range comes from the values themselves, here 0 .. 100.
    const auto colours = TGammaScale::ConvertToColors({0, 50, 100});
    ASSERT_EQ(colours.size(), 3u);
    EXPECT_EQ(colours[0], 0xFF0000u);  // inverse: red at the low end
    EXPECT_EQ(colours[2], 0x0000FFu);
    EXPECT_TRUE(TGammaScale::ConvertToColors({}).empty());
}

TEST(ColorScaleGamma, IniRoundTripAndKeysSharedWithTheChartBar) {
    QTemporaryDir dir;
    TIniFile ini(dir.filePath("scale.ini"));
    TGammaScale written;
    // Alpha bytes other than FF show that all four bytes of a colour survive the round trip.
    written.SetMinMaxColors(0x11223344, 0xAABBCCDD);
    written.SetGamma(0.25f);
    written.SetVert(true);
    written.WriteToINI(ini, "Scale");
    EXPECT_EQ(ini.ReadSection("Scale"), (QStringList{"MinColor", "MaxColor", "Gamma", "Vert"}));

    TGammaScale read;
    // Set to something other than the default convex, so that a read which reset the shape would
    // be noticed.
    read.SetShape(TGammaShapeType::cstSshape);  // the shape is not stored
    read.ReadFromINI(ini, "Scale");
    EXPECT_EQ(read.MinColor(), 0x11223344u);
    EXPECT_EQ(read.MaxColor(), 0xAABBCCDDu);
    EXPECT_FLOAT_EQ(read.Gamma(), 0.25f);
    EXPECT_TRUE(read.Vert());
    EXPECT_EQ(read.Shape(), TGammaShapeType::cstSshape);

    // A different class of the same name reads the same section, so renaming a key in one of them
    // breaks settings shared with the other.
    LumoChartTools::TGammaScale chartBar;
    chartBar.ReadFromINI(ini, "Scale");
    EXPECT_EQ(chartBar.MinColor(), 0x11223344u);
    EXPECT_FLOAT_EQ(chartBar.Gamma(), 0.25f);
}

// The map holds colours with red in bits 16-23; handing them to the pen as
// platform colours would show red and blue exchanged. The bar is drawn in its
// true colours, as the chart's colour bar is.
TEST(ColorScaleGamma, DrawShowsTheTrueColoursRegression) {
    QImage image(10, 4, QImage::Format_RGB32);
    QPainter painter(&image);
    TGammaScale scale;
    scale.Draw(QRect(0, 0, 10, 4), painter);
    painter.end();
    // Draw sets the range to the bar's pixel positions, 0 .. 9 for ten columns, so the last column
    // gets exactly MaxColor.
    EXPECT_EQ(scale.MaxValue, 9);
    EXPECT_EQ(image.pixel(0, 2) & 0xFFFFFF, 0x0000FFu);  // MinColor blue on the left
    EXPECT_EQ(image.pixel(9, 2) & 0xFFFFFF, 0xFF0000u);  // MaxColor red on the right
}

}  // namespace
}  // namespace zentrel
