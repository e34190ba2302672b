// The plate's coordinate transforms, the colony rectangle and the colony
// image, with and without a plate image.

#include "analysis/plates/Plate.h"
#include "core/graphics/mycommon.h"

#include <gtest/gtest.h>

namespace zentrel {
namespace {

// Gives the plate a w x h image and its scale, the two inputs of the image and plate transforms.
// The screen rectangle is left alone, so tests of screen coordinates set it themselves.
TPlate& Sized(TPlate& p, int w, int h, double dpm) {
    p.Image = CreateTintedGreyBitmap(0xFFFFFF, w, h);
    p.Image.fill(0);
    p.DPM = dpm;
    return p;
}

// The plate's origin is the middle of the pixel grid, (1000 - 1) / 2 = 499.5 and (800 - 1) / 2 =
// 399.5. Plate Y grows upwards, so image row 0 is 399.5 / 10 = +39.95 while column 0 is -49.95.
TEST(PlateCoords, ImageAndPlateOn1000x800AtDpm10) {
    TPlate p;
    Sized(p, 1000, 800, 10);
    EXPECT_DOUBLE_EQ(p.XImagetoPlate(499.5), 0.0);
    EXPECT_DOUBLE_EQ(p.YImagetoPlate(399.5), 0.0);
    EXPECT_DOUBLE_EQ(p.YImagetoPlate(0), 39.95);
    EXPECT_DOUBLE_EQ(p.XImagetoPlate(0), -49.95);
    EXPECT_DOUBLE_EQ(p.YPlatetoImage(39.95), 0.0);
    // The value -3.5 lies outside the image and must survive the round trip too, so the transforms
    // may not clamp.
    for (const double x : {0.0, 17.25, 999.0, -3.5})
        EXPECT_DOUBLE_EQ(p.XPlatetoImage(p.XImagetoPlate(x)), x);
    for (const double y : {0.0, 123.5, 799.0})
        EXPECT_DOUBLE_EQ(p.YPlatetoImage(p.YImagetoPlate(y)), y);
}

TEST(PlateCoords, ImageAndScreen) {
    TPlate p;
    Sized(p, 1000, 800, 10);
    // Both corner points belong to a QRect, which makes 599 - 100 + 1 = 500 columns and a scale of
    // one half.
    p.PlateImageRect = QRect(QPoint(100, 50), QPoint(599, 449));  // 500 x 400 on screen
    EXPECT_EQ(p.XImageToScreen(0), 100);
    // Whole-number input gives a rounded result, 100 + 999 / 2 = 599.5 to 600; the floating-point
    // call below keeps its fraction.
    EXPECT_EQ(p.XImageToScreen(999), 600);
    EXPECT_DOUBLE_EQ(p.XImageToScreen(3.0), 101.5);
    EXPECT_EQ(p.YImageToScreen(400), 250);
    EXPECT_EQ(p.XScreenToImage(350), 500);
    EXPECT_EQ(p.YScreenToImage(250), 400);
    EXPECT_EQ(p.ScreenToImage(100, 50), (TPoint{0, 0}));
    EXPECT_EQ(p.XPlateToScreen(0), 350);  // image 499.5 -> 349.75
    EXPECT_EQ(p.YPlateToScreen(0), 250);
}

TEST(PlateCoords, ColonyRectIsOneMillimetreAroundThePoint) {
    TPlate p;
    Sized(p, 1000, 800, 10);
    // At 10 pixels per millimetre 0.05 mm is half a pixel: 499.5 + 0.5 = 500 and, with Y reversed,
    // 399.5 + 0.5 = 400. The edges lie 10 pixels to each side.
    const QRect r = p.ColonyRect(0.05, -0.05);  // image (500, 400)
    EXPECT_EQ(r.left(), 490);
    EXPECT_EQ(r.top(), 390);
    EXPECT_EQ(r.right(), 510);
    EXPECT_EQ(r.bottom(), 410);
}

TEST(PlateCoords, ColonyImageStretchesTheRectangle) {
    TPlate p;
    Sized(p, 40, 40, 4);
    // The grey value steps at column 20. Eight source columns fill 512 pixels, 64 each, so columns
    // 16 to 19 end at output column 255 and the step falls exactly on 256.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) p.Image.setPixel(x, y, x < 20 ? 50 : 150);
    TSample s;
    s.xydr.X = p.XImagetoPlate(20);
    s.xydr.Y = p.YImagetoPlate(20);
    const QImage c = p.ColonyImage(s);  // image columns 16 to 23 into 512
    ASSERT_EQ(c.size(), QSize(512, 512));
    EXPECT_EQ(c.format(), QImage::Format_Indexed8);
    EXPECT_EQ(c.pixelIndex(0, 0), 50);
    EXPECT_EQ(c.pixelIndex(255, 0), 50);
    EXPECT_EQ(c.pixelIndex(256, 0), 150);
    EXPECT_EQ(c.pixelIndex(511, 511), 150);

    // Columns 34 to 41 are wanted but the image ends at 39, so the last two, output columns 384 to
    // 511, have no source.
    s.xydr.X = p.XImagetoPlate(38);  // partly outside the image: black there
    EXPECT_EQ(p.ColonyImage(s).pixelIndex(511, 0), 0);
}

TEST(PlateCoords, RegressionWithoutAnImageEveryTransformAnswersZero) {
    TPlate p;
    // Scale and screen rectangle are valid here, so the zero answers come from the missing image
    // alone.
    p.DPM = 10;
    p.PlateImageRect = QRect(QPoint(100, 50), QPoint(599, 449));
    EXPECT_EQ(p.XImageToScreen(5), 0);
    EXPECT_EQ(p.YImageToScreen(5.0), 0.0);
    EXPECT_EQ(p.XScreenToImage(300), 0);
    EXPECT_EQ(p.YScreenToImage(300), 0);
    EXPECT_EQ(p.XImagetoPlate(5), 0.0);
    EXPECT_EQ(p.YImagetoPlate(5), 0.0);
    EXPECT_EQ(p.XPlatetoImage(5), 0.0);
    EXPECT_EQ(p.YPlatetoImage(5), 0.0);
    EXPECT_EQ(p.XPlateToScreen(5), 0);
    const QRect r = p.ColonyRect(1, 1);
    // The combined bits are zero only if all four edges are zero. A default QRect would not pass,
    // as its right and bottom edges are -1.
    EXPECT_EQ(r.left() | r.top() | r.right() | r.bottom(), 0);
    EXPECT_TRUE(p.ColonyImage(TSample()).isNull());
}

}  // namespace
}  // namespace zentrel
