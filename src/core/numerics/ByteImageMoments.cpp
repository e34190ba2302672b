/*
 * Computes raw moments of a grey image and derives its centroid, principal second moments and axis
 * angle from them. Init must run first, as it builds the row table that the pixel loop reads and
 * empties the moment cache. The rectangle and whole-image forms share one summing routine; the
 * latter go through the cache, which eval relies on too.
 */
#include "core/numerics/ByteImageMoments.h"

#include <cmath>

#include "platform/Exceptions.h"

namespace zentrel {

namespace {

// Powers 0 to 3 of a coordinate, in wrapping arithmetic.
uint64_t Power(int32_t v, int p) {
    // Starts at 1, so order 0 gives 1 even for coordinate 0 and M00 counts the first row and
    // column in full. Unsigned multiplication wraps modulo 2^64, where signed overflow would be
    // undefined.
    uint64_t r = 1;
    for (int i = 0; i < p; ++i) r *= static_cast<uint64_t>(static_cast<int64_t>(v));
    return r;
}

}  // namespace

void T2DByteArray::Init(const uint8_t* buf, int32_t Width, int32_t Height) {
    fm00 = fm01 = fm10 = fm11 = fm20 = fm02 = fm03 = fm30 = 0;
    this->buf = buf;
    this->Width = Width;
    this->Height = Height;
    Rows.assign(static_cast<size_t>(Height > 0 ? Height : 0), nullptr);
    for (size_t i = 0; i < Rows.size(); ++i) Rows[i] = buf + i * static_cast<size_t>(Width);
}

int64_t T2DByteArray::Moment(const TRect& roi, int p, int q) const {
    // Tested before the bounds, so the whole rectangle of a 0 x 0 image, (0, 0, -1, -1), yields 0
    // instead of raising.
    if (roi.Bottom < roi.Top || roi.Right < roi.Left) return 0;
    if (roi.Left < 0 || roi.Top < 0 || roi.Right >= Width || roi.Bottom >= Height) {
        throw Exception(QStringLiteral("T2DByteArray: rectangle (%1, %2, %3, %4) outside the %5 x %6 image")
                            .arg(roi.Left).arg(roi.Top).arg(roi.Right).arg(roi.Bottom).arg(Width).arg(Height));
    }
    uint64_t sum = 0;
    for (int32_t y = roi.Top; y <= roi.Bottom; ++y) {
        const uint8_t* row = Rows[static_cast<size_t>(y)];
        // y^q is the same along a row, so the row is summed with x^p alone and multiplied once.
        uint64_t rowSum = 0;
        for (int32_t x = roi.Left; x <= roi.Right; ++x) rowSum += Power(x, p) * row[x];
        sum += Power(y, q) * rowSum;
    }
    return static_cast<int64_t>(sum);
}

int64_t T2DByteArray::Cached(int64_t& field, int p, int q) const {
    if (field == 0) field = Moment(Whole(), p, q);
    return field;
}

int64_t T2DByteArray::M00(const TRect& roi) const { return Moment(roi, 0, 0); }
int64_t T2DByteArray::M01(const TRect& roi) const { return Moment(roi, 0, 1); }
int64_t T2DByteArray::M10(const TRect& roi) const { return Moment(roi, 1, 0); }
int64_t T2DByteArray::M11(const TRect& roi) const { return Moment(roi, 1, 1); }
int64_t T2DByteArray::M02(const TRect& roi) const { return Moment(roi, 0, 2); }
int64_t T2DByteArray::M20(const TRect& roi) const { return Moment(roi, 2, 0); }
int64_t T2DByteArray::M03(const TRect& roi) const { return Moment(roi, 0, 3); }
int64_t T2DByteArray::M30(const TRect& roi) const { return Moment(roi, 3, 0); }

int64_t T2DByteArray::M00() const { return Cached(fm00, 0, 0); }
int64_t T2DByteArray::M01() const { return Cached(fm01, 0, 1); }
int64_t T2DByteArray::M10() const { return Cached(fm10, 1, 0); }
int64_t T2DByteArray::M11() const { return Cached(fm11, 1, 1); }
int64_t T2DByteArray::M02() const { return Cached(fm02, 0, 2); }
int64_t T2DByteArray::M20() const { return Cached(fm20, 2, 0); }
int64_t T2DByteArray::M03() const { return Cached(fm03, 0, 3); }
int64_t T2DByteArray::M30() const { return Cached(fm30, 3, 0); }

TPoint T2DByteArray::Center(const TRect& roi) const {
    const int64_t m = M00(roi);
    if (m == 0) return TPoint{Width / 2, Height / 2};
    // Integer division drops the fraction: two pixels of value 1 in columns 1 and 2 give M10 = 3,
    // M00 = 2 and X = 1.
    return TPoint{static_cast<int32_t>(M10(roi) / m), static_cast<int32_t>(M01(roi) / m)};
}

TPoint T2DByteArray::Center() const { return Center(Whole()); }

double T2DByteArray::eval(int32_t ind) const {
    const double m00 = static_cast<double>(M00());
    if (m00 == 0.0) return 1.0;
    const TPoint c = Center();
    const double cx = c.X, cy = c.Y;
    const double a = static_cast<double>(M20()) / m00 - cx * cx;
    const double cc = static_cast<double>(M02()) / m00 - cy * cy;
    const double b = static_cast<double>(M11()) / m00 - cx * cy;
    // D is the distance between the two eigenvalues. With a = 5, cc = 2 and b = 2, D = sqrt(16 +
    // 9) = 5, the eigenvalues are 6 and 1, and the angle is atan2(4, 3) / 2, about 0.46.
    const double D = std::sqrt(4.0 * b * b + (a - cc) * (a - cc));
    switch (ind) {
        case 1: return (a + cc + D) / 2.0;
        case 2: return (a + cc - D) / 2.0;
        default: return std::atan2(2.0 * b, a - cc) / 2.0;
    }
}

}  // namespace zentrel
