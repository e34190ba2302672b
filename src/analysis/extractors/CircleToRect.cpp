/*
 * Unrolls a disc into a rectangle with weights worked out once in the constructor. For each target
 * cell the constructor turns radius and angle into a source position, and AxisPair splits each
 * coordinate into two neighbouring pixels. The conversion methods then only form weighted sums of
 * source bytes, so one object serves many images of the same size.
 */
#include "analysis/extractors/CircleToRect.h"

#include "platform/Rounding.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zentrel {

namespace {

// The source pair (p0, p1) around coordinate v on an axis whose last pixel
// is at, v clamped to [0, at].
struct TAxisPair {
    int32_t p0, p1;
    double v;
};

TAxisPair AxisPair(double v, int at) {
    const double f = std::floor(v);
    // Rounding can push a rim coordinate slightly below 0; it is then clamped to the edge.
    if (f < 0.0) return {0, 1, 0.0};
    if (f < at) return {int32_t(f), int32_t(f) + 1, v};
    // On the last pixel both neighbours are the same one, so no index passes the edge. With at =
    // 4, v = 2.5 gives the pair 2, 3 and v = 4 gives 4, 4.
    return {at, at, double(at)};
}

}  // namespace

TCircleToRect::TCircleToRect(int CircleWidth, int CircleHeight, int SqrWidth, int SqrHeight, bool TimesR)
    : CWidth(CircleWidth), CHeight(CircleHeight), SWidth(std::max(SqrWidth, 0)), SHeight(std::max(SqrHeight, 0)) {
    const int a = CWidth - 1, b = CHeight - 1;
    const double rMax = std::min(a / 2.0, b / 2.0);
    Map.assign(size_t(SHeight), std::vector<TInterpolationNode>(size_t(SWidth)));
    Radius.assign(size_t(SHeight), 0.0);
    for (int i = 0; i < SHeight; ++i) {
        // One ring has no radius step; it lies at the centre.
        Radius[size_t(i)] = SHeight > 1 ? double(i) / double(SHeight - 1) : 0.0;
        // With TimesR the centre row has factor 0 and so comes out entirely zero.
        const double u = TimesR ? Radius[size_t(i)] : 1.0;
        for (int j = 0; j < SWidth; ++j) {
            const double angle = 2.0 * std::numbers::pi * j / SWidth;
            const TAxisPair x = AxisPair(a / 2.0 + rMax * Radius[size_t(i)] * std::cos(angle), a);
            const TAxisPair y = AxisPair(b / 2.0 - rMax * Radius[size_t(i)] * std::sin(angle), b);
            const double fx = x.v - x.p0, fy = y.v - y.p0;
            TInterpolationNode& node = Map[size_t(i)][size_t(j)];
            node.LT = x.p0 + CWidth * y.p0;
            node.RT = x.p1 + CWidth * y.p0;
            node.LB = x.p0 + CWidth * y.p1;
            node.RB = x.p1 + CWidth * y.p1;
            // The four weights sum to u. For fx = 0.5, fy = 0.25 and u = 1 they are 0.375, 0.375,
            // 0.125 and 0.125.
            node.Clt = (1 - fx) * (1 - fy) * u;
            node.Crt = fx * (1 - fy) * u;
            node.Clb = (1 - fx) * fy * u;
            node.Crb = fx * fy * u;
        }
    }
}

void TCircleToRect::CircleToRect(const uint8_t* src, uint8_t* dst) const {
    for (const auto& row : Map)
        for (const TInterpolationNode& node : row) *dst++ = RoundToByte(Value(src, node));
}

void TCircleToRect::CircleToRect(uint8_t* srcdst) const {
    // Without the copy, early output would overwrite pixels that later nodes still read. The
    // buffer must have room for the larger of the two images.
    const std::vector<uint8_t> copy(srcdst, srcdst + size_t(CWidth) * size_t(CHeight));
    CircleToRect(copy.data(), srcdst);
}

TDoubleMatrix TCircleToRect::CircleToRectM(const uint8_t* src) const {
    TDoubleMatrix result(Map.size());
    for (size_t i = 0; i < Map.size(); ++i) {
        result[i].reserve(Map[i].size());
        for (const TInterpolationNode& node : Map[i]) result[i].push_back(Value(src, node));
    }
    return result;
}

}  // namespace zentrel
