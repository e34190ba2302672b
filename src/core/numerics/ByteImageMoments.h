#pragma once
// T2DByteArray, a light view on an 8-bit grey image held elsewhere (one byte
// per pixel, rows one after another): raw moments up to order three over the
// whole image or a rectangle, the integer centroid, the principal second
// moments and the orientation of the principal axis. It owns only its table
// of row starts; the pixels must outlive it.
//
// The moment of order (p, q) is the sum of x^p y^q I(x, y) over the pixels of
// the rectangle, x the column, y the row and I the byte value. Here all four
// edges of the rectangle are inside it: (0, 0, Width - 1, Height - 1) is the
// whole image. Sums are 64-bit integers that wrap (without undefined
// behaviour) on images too large for them, as third-order moments of images
// a few thousand pixels wide can.
//
// The whole-image moments are cached, 0 meaning "not computed yet", so a
// moment that is 0 is computed again on every call. Not for concurrent use.

#include <cstdint>
#include <vector>

#include "platform/PointTypes.h"

namespace zentrel {

class T2DByteArray {
public:
    int32_t Width = 0;
    int32_t Height = 0;

    // Clears the cache and sets up the row starts of the image at buf.
    void Init(const uint8_t* buf, int32_t Width, int32_t Height);

    // Moments over roi: 0 when Bottom < Top or Right < Left; a rectangle that
    // is not empty and reaches outside the image raises Exception.
    int64_t M00(const TRect& roi) const;
    int64_t M01(const TRect& roi) const;  // sum of y I
    int64_t M10(const TRect& roi) const;  // sum of x I
    int64_t M11(const TRect& roi) const;  // sum of x y I
    int64_t M02(const TRect& roi) const;  // sum of y^2 I
    int64_t M20(const TRect& roi) const;  // sum of x^2 I
    int64_t M03(const TRect& roi) const;  // sum of y^3 I
    int64_t M30(const TRect& roi) const;  // sum of x^3 I

    // The same over the whole image, cached.
    int64_t M00() const;
    int64_t M01() const;
    int64_t M10() const;
    int64_t M11() const;
    int64_t M02() const;
    int64_t M20() const;
    int64_t M03() const;
    int64_t M30() const;

    // (M10 div M00, M01 div M00), truncating; (Width div 2, Height div 2)
    // when M00 is 0. Without argument over the whole image, uncached.
    TPoint Center(const TRect& roi) const;
    TPoint Center() const;

    // With the second central moments a, b, c of the whole image about its
    // integer centroid: 1 the larger eigenvalue of [[a, b], [b, c]], 2 the
    // smaller, any other value the angle of the principal axis in radians
    // from the x axis towards increasing y. 1 for every ind when M00 is 0.
    double eval(int32_t ind) const;

private:
    int64_t Moment(const TRect& roi, int p, int q) const;
    int64_t Cached(int64_t& field, int p, int q) const;
    TRect Whole() const { return {0, 0, Width - 1, Height - 1}; }

    mutable int64_t fm00 = 0, fm01 = 0, fm10 = 0, fm11 = 0, fm20 = 0, fm02 = 0, fm03 = 0, fm30 = 0;
    std::vector<const uint8_t*> Rows;
    const uint8_t* buf = nullptr;
};

}  // namespace zentrel
