/*
 * Mixes a colour into small images along horizontal and vertical lines with BlendLine and reads
 * the pixels back. Opacity runs from 0, no change, to 255, the exact colour. Lines that are
 * slanted, lie outside the image or meet an 8-bit grey image leave it untouched.
 */
#include "chart/drawing/BlendLine.h"

#include <gtest/gtest.h>

namespace zentrel {
namespace {

// The three channels differ, so a mix-up of red and blue shows in the pixels.
QImage Grey(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(100, 150, 200));
    return image;
}

TEST(BlendLine, OpaqueIsExactTransparentChangesNothing) {
    QImage image = Grey(10, 6);
    BlendLine(image, 2, 3, 7, 3, 0x0A141E, 255);  // TColor: red 0x1E, green 0x14, blue 0x0A
    EXPECT_EQ(image.pixel(2, 3), qRgb(0x1E, 0x14, 0x0A));
    // Both ends belong to the line: columns 2 and 7 are painted, 8 is not.
    EXPECT_EQ(image.pixel(7, 3), qRgb(0x1E, 0x14, 0x0A));
    EXPECT_EQ(image.pixel(8, 3), qRgb(100, 150, 200));
    EXPECT_EQ(image.pixel(2, 2), qRgb(100, 150, 200));
    const QImage before = image;
    BlendLine(image, 0, 0, 9, 0, 0xFFFFFF, 0);
    BlendLine(image, 0, 0, 9, 0, 0xFFFFFF, 256);  // only the low byte counts
    EXPECT_EQ(image, before);
}

TEST(BlendLine, ChannelsTruncateTowardZero) {
    QImage image = Grey(4, 4);
    // The change is cut, not the result: -6400 / 255 = -25.09 becomes -25 and gives 75. Cutting
    // 74.9 itself would give 74.
    BlendLine(image, 1, 0, 1, 3, 0x000000, 64);
    // 100 - 100 x 64 / 255 = 74.9 -> 75; 150 -> 113 (112.4 toward zero from -37.6); 200 -> 150.
    EXPECT_EQ(image.pixel(1, 2), qRgb(100 + (0 - 100) * 64 / 255, 150 + (0 - 150) * 64 / 255,
                                      200 + (0 - 200) * 64 / 255));
    EXPECT_EQ(qRed(image.pixel(1, 2)), 75);
}

TEST(BlendLine, ReversedEndsClippedAndSlantedLines) {
    QImage forward = Grey(8, 8), backward = Grey(8, 8);
    BlendLine(forward, 1, 2, 6, 2, 0x0000FF, 128);
    BlendLine(backward, 6, 2, 1, 2, 0x0000FF, 128);
    EXPECT_EQ(forward, backward);
    QImage clipped = Grey(8, 8), inside = Grey(8, 8);
    // Rows beyond the image are dropped without affecting those inside.
    BlendLine(clipped, 3, -20, 3, 50, 0x00FF00, 90);
    BlendLine(inside, 3, 0, 3, 7, 0x00FF00, 90);
    EXPECT_EQ(clipped, inside);
    QImage untouched = Grey(8, 8);
    BlendLine(untouched, 20, 1, 30, 1, 0xFF, 255);  // outside
    BlendLine(untouched, 1, 1, 5, 5, 0xFF, 255);    // slanted
    EXPECT_EQ(untouched, Grey(8, 8));
    QImage indexed(8, 8, QImage::Format_Grayscale8);
    indexed.fill(7);
    BlendLine(indexed, 0, 0, 7, 0, 0xFFFFFF, 255);
    EXPECT_EQ(indexed.pixelColor(3, 0).red(), 7);
}

}  // namespace
}  // namespace zentrel
