#pragma once
// Blends a horizontal or vertical line into a 32-bit image, channel by
// channel p + (c - p) x alpha / 255 (truncated), the fourth byte untouched.
// The chart's grid is drawn this way, straight into the pixel rows.

#include "core/graphics/ColorTypes.h"

#include <QImage>

namespace zentrel {

// Clipped to the image, end points in either order; slanted lines and images
// that are not 32-bit are left alone. Alpha is its low byte.
void BlendLine(QImage& Bitmap, int X1, int Y1, int X2, int Y2, TColor Color, int Alpha);

}  // namespace zentrel
