/*
 * Mixes a colour into the pixel rows of a QImage by clipping the line to a one-pixel-thick
 * rectangle and blending each pixel in it.
 */
#include "chart/drawing/BlendLine.h"

#include <algorithm>

namespace zentrel {

namespace {

bool Is32Bit(const QImage& image) {
    const QImage::Format f = image.format();
    return f == QImage::Format_RGB32 || f == QImage::Format_ARGB32;
}

// With p = 100, c = 200 and a = 64 the step is 6400 / 255 = 25, giving 125; a = 0 keeps p and a =
// 255 gives c.
uint8_t Blend(uint8_t p, uint8_t c, int a) { return uint8_t(p + (int(c) - int(p)) * a / 255); }

}  // namespace

void BlendLine(QImage& Bitmap, int X1, int Y1, int X2, int Y2, TColor Color, int Alpha) {
    if (!Is32Bit(Bitmap) || (X1 != X2 && Y1 != Y2)) return;
    const int a = Alpha & 0xFF;
    // A line wholly outside leaves the lower bound above the upper one, so the loops do not run.
    const int x1 = std::max(std::min(X1, X2), 0), x2 = std::min(std::max(X1, X2), Bitmap.width() - 1);
    const int y1 = std::max(std::min(Y1, Y2), 0), y2 = std::min(std::max(Y1, Y2), Bitmap.height() - 1);
    for (int y = y1; y <= y2; ++y) {
        // Bytes of a 32-bit pixel in memory: blue, green, red, fourth.
        uint8_t* row = Bitmap.scanLine(y);
        for (int x = x1; x <= x2; ++x) {
            uint8_t* pixel = row + 4 * x;
            pixel[0] = Blend(pixel[0], BlueOf(Color), a);
            pixel[1] = Blend(pixel[1], GreenOf(Color), a);
            pixel[2] = Blend(pixel[2], RedOf(Color), a);
        }
    }
}

}  // namespace zentrel
