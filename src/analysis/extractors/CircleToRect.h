#pragma once
// TCircleToRect: a precomputed bilinear polar map that unwraps the disc
// inscribed in a CWidth x CHeight image into an SWidth x SHeight image whose
// row i is the radius i / (SHeight - 1) of the disc (row 0 the centre, the
// last row the rim) and whose column j is the angle 2 pi j / SWidth,
// counter-clockwise from the right-hand edge on the image (y pointing down).
// With TimesR every value is also multiplied by its radius fraction, the
// area element of the moment extractors. Immutable after construction, so it
// may be read by several threads at once.

#include "platform/numerics/MatrixTypes.h"

#include <cstdint>
#include <vector>

namespace zentrel {

// The four source pixels (row-major indices) of one target value and their weights.
struct TInterpolationNode {
    int32_t LT = 0, RT = 0, LB = 0, RB = 0;
    double Clt = 0.0, Crt = 0.0, Clb = 0.0, Crb = 0.0;
};

class TCircleToRect {
public:
    TCircleToRect(int CircleWidth, int CircleHeight, int SqrWidth, int SqrHeight, bool TimesR);

    // dst (SWidth x SHeight bytes) := the map of src (CWidth x CHeight bytes),
    // each value rounded (ties to even) and kept within 0..255.
    void CircleToRect(const uint8_t* src, uint8_t* dst) const;
    // The same in place: the source is copied aside first.
    void CircleToRect(uint8_t* srcdst) const;
    // SHeight rows by SWidth columns of the unrounded values.
    TDoubleMatrix CircleToRectM(const uint8_t* src) const;

    int RadiusCount() const { return SHeight; }

    const int CWidth, CHeight, SWidth, SHeight;
    // SHeight rows of SWidth nodes.
    std::vector<std::vector<TInterpolationNode>> Map;
    // The radius fraction of each row; 0 for a map of one row.
    TDoubleVector Radius;

private:
    double Value(const uint8_t* src, const TInterpolationNode& node) const {
        return node.Clt * src[node.LT] + node.Crt * src[node.RT] + node.Clb * src[node.LB] +
               node.Crb * src[node.RB];
    }
};

}  // namespace zentrel
