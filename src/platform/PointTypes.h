#pragma once
// The platform's small point records: TPoint with two 32-bit integers (image
// pixels, x = column, y = row), TPointF with two Singles, the pixel rectangle
// TRect and TRectF with four Single edges. The points are plain records whose
// memory layout is the one the stream formats store.

#include <cstdint>

namespace zentrel {

struct TPoint {
    int32_t X = 0;
    int32_t Y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

struct TPointF {
    float X = 0.0f;
    float Y = 0.0f;
    friend bool operator==(const TPointF&, const TPointF&) = default;
};

// A rectangle of pixels: Left and Top included, Right and Bottom excluded, so
// Width and Height are the differences of the corners (negative when the
// corners are out of order).
struct TRect {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;
    int64_t Width() const { return int64_t{Right} - Left; }
    int64_t Height() const { return int64_t{Bottom} - Top; }
    // The same rectangle with Left <= Right and Top <= Bottom.
    TRect Normalized() const;
    friend bool operator==(const TRect&, const TRect&) = default;
};

inline TRect TRect::Normalized() const {
    return {Left < Right ? Left : Right, Top < Bottom ? Top : Bottom,
            Left < Right ? Right : Left, Top < Bottom ? Bottom : Top};
}

// A rectangle of Single edges.
struct TRectF {
    float Left = 0.0f;
    float Top = 0.0f;
    float Right = 0.0f;
    float Bottom = 0.0f;
    friend bool operator==(const TRectF&, const TRectF&) = default;
};

static_assert(sizeof(TPoint) == 8 && sizeof(TPointF) == 8);

}  // namespace zentrel
