#pragma once
// Small plates for the colony windows: a dark medium with bright round
// colonies of given heights.

#include "analysis/plates/Plate.h"

#include <QImage>
#include <cmath>
#include <memory>
#include <vector>

namespace zentrel::testing {

struct TBlob {
    int X, Y, Radius, Height;
};

inline QImage BlobImage(int width, int height, const std::vector<TBlob>& blobs) {
    QImage image(width, height, QImage::Format_Grayscale8);
    image.fill(40);
    for (const TBlob& b : blobs)
        for (int y = b.Y - b.Radius; y <= b.Y + b.Radius; ++y)
            for (int x = b.X - b.Radius; x <= b.X + b.Radius; ++x) {
                const double r = std::hypot(x - b.X, y - b.Y);
                if (r > b.Radius || !image.valid(x, y)) continue;
                const int v = 40 + int(b.Height * (1.0 - r * r / (b.Radius * b.Radius + 1.0)));
                image.scanLine(y)[x] = uchar(std::min(v, 254));
            }
    return image;
}

inline std::unique_ptr<TPlate> BlobPlate(int width, int height, const std::vector<TBlob>& blobs, double dpm = 10) {
    auto plate = std::make_unique<TPlate>();
    plate->Image = BlobImage(width, height, blobs);
    plate->DPM = dpm;
    plate->PlateName = "P1";
    return plate;
}

// Colonies of falling heights over a 120 x 120 image.
inline std::vector<TBlob> FallingBlobs() {
    return {{30, 30, 5, 200}, {90, 30, 5, 160}, {30, 90, 5, 120}, {90, 90, 5, 80}, {60, 60, 5, 40}};
}

}  // namespace zentrel::testing
