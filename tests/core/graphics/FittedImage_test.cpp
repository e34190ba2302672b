/*
 * Checks how a picture is fitted into a frame, drawn there and marked. FitRect gives the scale and
 * target rectangle, and the drawing tests then sample single pixels in the picture, in the margins
 * and on the marks. Marks are given in picture coordinates and land on the canvas through the same
 * scale and offset. With TFittedImage, Setup comes first, and Draw and the marks then work on the
 * canvas given there. Crosses invert pixels, so drawing one twice removes it.
 */
#include "core/graphics/FittedImage.h"
#include "core/graphics/mycommon.h"

#include <gtest/gtest.h>

#include <QLabel>

namespace zentrel {
namespace {

TEST(FittedImage, FitRectModes) {
    struct Case { QSize image; QRect frame; int mode; double scale; QRect target; };
    // Frames built from two points include both, so 0 to 99 is 100 pixels wide. In the first case
    // the scale is min(100 / 200, 100 / 100) = 0.5, the height 50 and the top (100 - 50) / 2 = 25.
    // Mode 1 keeps the top left corner instead of centring. In the third the scale is min(40 / 10,
    // 40 / 20) = 2 and the left edge 5 + (40 - 20) / 2 = 15. An empty image or frame gives scale 1
    // and an empty target.
    const Case cases[] = {
        {{200, 100}, QRect(QPoint(0, 0), QPoint(99, 99)), 0, 0.5, QRect(0, 25, 100, 50)},
        {{200, 100}, QRect(QPoint(0, 0), QPoint(99, 99)), 1, 0.5, QRect(0, 0, 100, 50)},
        {{10, 20}, QRect(QPoint(5, 5), QPoint(44, 44)), 0, 2.0, QRect(15, 5, 20, 40)},
        {{0, 0}, QRect(QPoint(0, 0), QPoint(99, 99)), 0, 1.0, QRect(0, 0, 0, 0)},
        {{10, 10}, QRect(), 1, 1.0, QRect(0, 0, 0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.image.width() << "x" << c.image.height() << " mode " << c.mode);
        // Starts with other values, so the empty cases must really write their result.
        QRect target(9, 9, 9, 9);
        EXPECT_DOUBLE_EQ(FitRect(c.image, c.frame, c.mode, target), c.scale);
        EXPECT_EQ(target, c.target);
    }
    QRect untouched(1, 2, 3, 4);
    // Mode 2 still returns the scale but does not touch the rectangle.
    EXPECT_DOUBLE_EQ(FitRect(QSize(200, 100), QRect(0, 0, 100, 100), 2, untouched), 0.5);
    EXPECT_EQ(untouched, QRect(1, 2, 3, 4));
}

TEST(FittedImage, XorCrossTwiceRestoresThePicture) {
    for (QImage::Format f : {QImage::Format_RGB32, QImage::Format_BGR888, QImage::Format_Indexed8}) {
        SCOPED_TRACE(int(f));
        QImage bmp(7, 5, f);
        // A plain indexed image has no colour table, so this one is replaced by one with greys,
        // where index and grey value agree.
        if (f == QImage::Format_Indexed8) bmp = CreateTintedGreyBitmap(MakeColor(255, 255, 255), 7, 5);
        // The bound counts bytes, not pixels: 7, 21 or 28 in a row, without the padding at its
        // end.
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7 * PixelBits(bmp) / 8; ++x) bmp.scanLine(y)[x] = uchar(x * 31 + y);
        const QImage before = bmp.copy();
        DrawXorCross(bmp, 3, 2);
        EXPECT_NE(bmp, before);
        // Row 0, column 3 lies on the vertical line only. Inverting every channel also turns their
        // mean m into 255 - m.
        EXPECT_EQ(BitmapToDoubleMatrix(bmp)[0][3], 255 - BitmapToDoubleMatrix(before)[0][3]);
        DrawXorCross(bmp, 3, 2);
        EXPECT_EQ(bmp, before);
    }
}

TEST(FittedImage, DrawImageFittedFillsMarginsAndMapsMarks) {
    QImage black(20, 10, QImage::Format_RGB32);
    black.fill(Qt::black);
    QImage target(10, 10, QImage::Format_RGB32);
    target.fill(Qt::red);
    QRect t;
    // The zeros for the cross mean no cross: one at the corner would have blackened the white
    // margin in column 0. The marker at (18, 0) is still drawn, so a single zero coordinate does
    // not switch it off. It lands at 18 * 0.5 = 9 and 0 * 0.5 + 2 = 2.
    const double scale = DrawImageFitted(black, target, 0, 0, 0, &t, 18, 0);
    EXPECT_DOUBLE_EQ(scale, 0.5);
    EXPECT_EQ(t, QRect(0, 2, 10, 6));  // 2.5 and 7.5 round to the even 2 and 8
    EXPECT_EQ(target.pixel(0, 1) & 0xFFFFFF, 0xFFFFFFu);  // margin above
    EXPECT_EQ(target.pixel(0, 8) & 0xFFFFFF, 0xFFFFFFu);  // margin below
    EXPECT_EQ(target.pixel(1, 6) & 0xFFFFFF, 0u);
    EXPECT_EQ(target.pixel(9, 3) & 0xFFFFFF, 0xFFFF00u);  // the yellow marker around (9, 2)

    // Red again, so pixels left from the first call cannot pass for the result of the second.
    target.fill(Qt::red);
    DrawImageFitted(black, target, 1, 4, 2);  // top-left; cross at (2, 1)
    EXPECT_EQ(target.pixel(5, 8) & 0xFFFFFF, 0xFFFFFFu);  // the strip below
    EXPECT_EQ(target.pixel(2, 4) & 0xFFFFFF, 0xFFFFFFu);  // the cross's vertical line
    EXPECT_EQ(target.pixel(2, 1) & 0xFFFFFF, 0u);         // crossing point inverted twice
    EXPECT_EQ(target.pixel(2, 8) & 0xFFFFFF, 0u);         // white strip inverted to black
}

TEST(FittedImage, ThumbnailIsGreyAndCentred) {
    QImage wide(40, 20, QImage::Format_RGB32);
    wide.fill(Qt::black);
    // 40 x 20 shrinks to 16 x 8 and is centred in rows 4 to 11, so rows 0 and 15 are white margin
    // and row 8 is picture.
    const QImage thumb = MakeThumbnail(wide, 16);
    ASSERT_EQ(thumb.format(), QImage::Format_Indexed8);
    ASSERT_EQ(thumb.size(), QSize(16, 16));
    const TByteMatrix m = BitmapToByteMatrix(thumb);
    EXPECT_EQ(m[0][8], 255);
    EXPECT_EQ(m[8][8], 0);
    EXPECT_EQ(m[15][8], 255);
    // Without a picture the thumbnail is still a full square, all white.
    const TByteMatrix blank = BitmapToByteMatrix(MakeThumbnail(QImage(), 4));
    EXPECT_EQ(blank, TByteMatrix(4, TByteVector(4, 255)));

    const QByteArray jpeg = ThumbnailJpeg(wide, 16);
    const QImage decoded = QImage::fromData(jpeg, "JPEG");
    ASSERT_FALSE(decoded.isNull());
    // JPEG loses detail, so only the size and the absence of colour are compared.
    EXPECT_EQ(decoded.size(), QSize(16, 16));
    EXPECT_TRUE(decoded.isGrayscale());
}

TEST(FittedImage, FittedImageRecord) {
    QImage canvas(20, 20, QImage::Format_RGB32);
    QImage img(10, 5, QImage::Format_RGB32);
    img.fill(Qt::black);
    TFittedImage fitted;
    // The later calls name no image and yet change this canvas, so it has to outlive their use.
    fitted.Setup(img, canvas, 0);
    EXPECT_DOUBLE_EQ(fitted.Scale, 2.0);
    EXPECT_EQ(fitted.Target, QRect(0, 5, 20, 10));
    EXPECT_EQ(fitted.MapPoint(1.25, 1), QPoint(2, 7));  // 2.5 rounds to 2
    fitted.Draw();
    EXPECT_EQ(canvas.pixel(0, 0) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(canvas.pixel(0, 5) & 0xFFFFFF, 0u);
    const QImage drawn = canvas.copy();
    fitted.DrawCross();
    EXPECT_EQ(canvas.pixel(10, 6) & 0xFFFFFF, 0xFFFFFFu);  // centre column 0 + 10
    fitted.DrawCross();
    EXPECT_EQ(canvas, drawn);
    fitted.DrawMarker(0, 0, MakeColor(255, 0, 0));
    // The point (0, 0) stands for no marker.
    EXPECT_EQ(canvas, drawn);
    fitted.DrawMarker(5, 2, MakeColor(255, 0, 0));
    // The point (5, 2) maps to 0 + 5 * 2 = 10 and 5 + 2 * 2 = 9.
    EXPECT_EQ(canvas.pixel(10, 9) & 0xFFFFFF, 0xFF0000u);
}

// TFittedImage drew nothing on an 8-bit canvas: Qt's painter refuses indexed
// images. Every canvas format now shows the same picture.
TEST(FittedImage, RegressionFittedImageDrawsOnEveryCanvasFormat) {
    for (QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32, QImage::Format_BGR888,
                                  QImage::Format_Indexed8}) {
        SCOPED_TRACE(int(format));
        QImage canvas = format == QImage::Format_Indexed8
                            ? CreateTintedGreyBitmap(MakeColor(255, 255, 255), 20, 20)
                            : QImage(20, 20, format);
        // A middle grey differs from the white frame and the black picture, so both must really be
        // painted. An indexed image takes the index 100, the others a pixel value with equal
        // channels, for which the byte order does not matter.
        canvas.fill(format == QImage::Format_Indexed8 ? 100 : qRgb(100, 100, 100));
        QImage img(10, 5, QImage::Format_RGB32);
        img.fill(Qt::black);
        TFittedImage fitted;
        fitted.Setup(img, canvas, 0);
        // The mean of the channels gives one number to compare in all four formats.
        auto grey = [&](int x, int y) { return BitmapToDoubleMatrix(canvas)[y][x]; };

        fitted.Draw();
        EXPECT_EQ(grey(0, 0), 255);  // the frame filled white
        EXPECT_EQ(grey(0, 5), 0);    // the image
        const QImage drawn = canvas.copy();
        fitted.DrawCross();
        EXPECT_EQ(grey(10, 6), 255);  // centre column 0 + 10
        EXPECT_EQ(grey(3, 10), 255);  // centre row 5 + 5
        EXPECT_EQ(grey(10, 10), 0);   // crossing point inverted twice
        EXPECT_EQ(grey(10, 2), 255);  // the cross stays inside the target
        fitted.DrawCross();
        EXPECT_EQ(canvas, drawn);
        fitted.DrawMarker(5, 2, MakeColor(255, 0, 0));
        EXPECT_EQ(grey(10, 9), 85);  // red: grey (255 + 0 + 0) / 3
        EXPECT_EQ(grey(3, 8), 0);
        fitted.DrawCircle(2, MakeColor(0, 255, 0));
        EXPECT_EQ(grey(14, 10), 85);  // radius 2 * 2 right of the target's centre (10, 10)
        EXPECT_EQ(grey(1, 10), 0);
    }
}

// DrawImageFitted drew the marker before the exclusive-or cross, so the cross
// showed through the marker in inverted yellow.
TEST(FittedImage, RegressionMarkerCoversTheCross) {
    QImage black(30, 30, QImage::Format_RGB32);
    black.fill(Qt::black);
    QImage target(30, 30, QImage::Format_RGB32);
    // Picture and target have the same size, so the scale is 1, the picture covers the whole
    // target and no fill is needed before. Cross and marker share the point (15, 15).
    DrawImageFitted(black, target, 0, 15, 15, nullptr, 15, 15);
    EXPECT_EQ(target.pixel(15, 12) & 0xFFFFFF, 0xFFFF00u);  // on the cross, inside the marker
    EXPECT_EQ(target.pixel(15, 25) & 0xFFFFFF, 0xFFFFFFu);  // on the cross, outside the marker
    EXPECT_EQ(target.pixel(25, 25) & 0xFFFFFF, 0u);

    QImage grey = CreateTintedGreyBitmap(MakeColor(255, 255, 255), 30, 30);
    DrawImageFitted(black, grey, 0, 15, 15, nullptr, 15, 15);
    const TByteMatrix m = BitmapToByteMatrix(grey);
    EXPECT_EQ(m[12][15], 170);  // yellow: (255 + 255 + 0) / 3
    EXPECT_EQ(m[25][15], 255);
}

TEST(FittedImage, DrawGraphicFittedKeepsProportions) {
    QImage graphic(4, 2, QImage::Format_RGB32);
    graphic.fill(Qt::black);
    QImage grey = CreateTintedGreyBitmap(MakeColor(255, 255, 255), 8, 8);
    // Black beforehand, so the white margins must come from the call. The 4 x 2 graphic becomes 8
    // x 4 in rows 2 to 5.
    grey.fill(0);
    DrawGraphicFitted(graphic, grey);
    const TByteMatrix m = BitmapToByteMatrix(grey);
    EXPECT_EQ(m[0][0], 255);
    EXPECT_EQ(m[4][4], 0);
    EXPECT_EQ(m[7][0], 255);
}

}  // namespace
}  // namespace zentrel

namespace zentrel {
namespace {

TEST(FittedImage, ShowGraphicInImageFillsTheLabel) {
    QLabel label;
    label.resize(10, 6);
    QImage graphic(2, 2, QImage::Format_RGB32);
    graphic.fill(Qt::black);
    // The scale is min(10 / 2, 6 / 2) = 3. The graphic covers 6 x 6 pixels from column 2 to 7,
    // with white on both sides.
    ShowGraphicInImage(graphic, label);
    const QImage shown = label.pixmap().toImage();
    ASSERT_EQ(shown.size(), QSize(10, 6));
    EXPECT_EQ(shown.pixel(5, 3) & 0xFFFFFF, 0u);
    EXPECT_EQ(shown.pixel(0, 3) & 0xFFFFFF, 0xFFFFFFu);
}

}  // namespace
}  // namespace zentrel
