// The synthetic test samples and the geometric moments of a sample image.

#include "analysis/plates/Sample.h"

#include "core/graphics/mycommon.h"
#include "platform/Random.h"
#include "platform/Rounding.h"

#include <cmath>
#include <numbers>

namespace zentrel {

namespace {

constexpr double Pi = std::numbers::pi;

// The pixel (row i, column j) of test pattern k at spatial frequency p1;
// -1 for a pixel the pattern leaves 0.
int FakePixel(int k, int i, int j, double p1) {
    // An open disc of radius 256 about (256, 256): row 0, column 256 lies exactly 256 away and is
    // outside.
    const bool inside = std::hypot(i - 256.0, j - 256.0) < 256.0;
    // Maps a sine from -1..1 to grey 0..255; c * p1 is the phase in radians reached at u = 1.
    auto wave = [p1](double u, double c) { return int(Round((std::sin(u * c * p1) + 1) * 127.5)); };
    const double s = std::sin(j / 511.0 * 2 * Pi * p1);  // along the row
    const double t = std::sin(i / 511.0 * 2 * Pi * p1);  // down the column
    switch (k) {
        case 0: {
            // u and v run from -1 to 1 over the 512 pixels. The phase grows with the squared
            // radius, so the rings get narrower outwards.
            const double u = 2.0 * i / 511 - 1;
            const double v = 2.0 * j / 511 - 1;
            return inside ? wave(u * u + v * v, 2 * Pi) : -1;
        }
        case 1: return int(Round((t + 1) * 127.5));
        case 2: return wave(j / 511.0, 2 * Pi);
        case 3: return inside ? int(Round((s * t + 1) * 127.5)) : -1;
        case 4: return inside ? wave(std::sqrt(double(i) * i + double(j) * j) / 511, 2 * Pi) : -1;
        // The root of 2 with Pi equals 2 * Pi times the distance (i + j) / sqrt(2) along the
        // diagonal.
        case 5: return inside ? wave(std::sqrt(2.0) * (i + j) / 511, Pi) : -1;
        // The sum of two sines plus 2 spans 0 to 4, and 4 * 63.75 = 255.
        case 6: return inside ? int(Round((s + 2 + t) * 63.75)) : -1;
        default: {
            // Five degrees more per sample: k = 7 gives 0 degrees, with the wave running down the
            // columns, and k = 25 gives 90, along the rows.
            const double angle = (5.0 * k - 35) * Pi / 180;
            return inside ? wave((j * std::sin(angle) + i * std::cos(angle)) / 511, 2 * Pi) : -1;
        }
    }
}

}  // namespace

TSample& TSample::CreateFake(TSampleOwner& Plate, float p1) {
    // Read before the sample is appended, so it is both the pattern number and the new sample's
    // zero-based index.
    const int k = Plate.SampleCount();
    TByteMatrix matrix(ImageSide, TByteVector(ImageSide, 0));
    for (int i = 0; i < ImageSide; ++i)
        for (int j = 0; j < ImageSide; ++j) {
            const int v = FakePixel(k, i, j, p1);
            if (v >= 0) matrix[i][j] = static_cast<uint8_t>(v);
        }
    auto sample = std::make_unique<TSample>();
    sample->xydr.X = RandomInt(80) - 40;
    sample->xydr.Y = RandomInt(80) - 40;
    sample->xydr.D = 1.0;
    sample->xydr.R = 1.0;
    sample->Checked = true;
    sample->SetImage(TSampleBitmap::CreateBMP(ByteMatrixAsBitmap(matrix)));
    sample->xydr.ind = k;
    TSample& added = Plate.AppendSample(std::move(sample));
    // Naming uses xydr.ind + 1, so the index must be set by now; index 0 gives N001.
    added.SetDefaultName();
    return added;
}

// Compares different means of the pixel coordinates, weighted by grey value. They coincide when
// all the weight sits on one pixel, which makes m1 and m2 zero. Two equal pixels at x = 0 and x =
// 100 in row 0 give mean 50, squared mean root 25 and root mean square 70.7, so m1 = 25 and m2 =
// 20.7.
void TSample::CalcGeometricMoments(double& m1, double& m2, double& m3) const {
    m1 = m2 = m3 = 0.0;
    if (!fImage) return;
    double s = 0, mx = 0, my = 0, rx = 0, ry = 0, qx = 0, qy = 0;
    for (int y = 0; y < fImage->Height(); ++y) {
        const uint8_t* row = fImage->bRows(y);
        for (int x = 0; x < fImage->Width(); ++x) {
            const double b = row[x];
            s += b;
            mx += b * x;
            my += b * y;
            rx += b * std::sqrt(double(x));
            ry += b * std::sqrt(double(y));
            qx += b * double(x) * x;
            qy += b * double(y) * y;
        }
    }
    // A black image has no weight to divide by; the results stay at the zeros set above.
    if (s == 0) return;
    mx /= s;
    my /= s;
    rx /= s;
    ry /= s;
    qx = std::sqrt(qx / s);
    qy = std::sqrt(qy / s);
    m1 = std::hypot(rx * rx - mx, ry * ry - my);
    m2 = std::hypot(qx - mx, qy - my);
    // Unlike the other two, this one depends on the stored centre and changes when CenterX or
    // CenterY does.
    m3 = std::hypot(qx - CenterX, qy - CenterY);
}

}  // namespace zentrel
