#pragma once
// The platform's small point records: TPoint with two 32-bit integers (image
// pixels, x = column, y = row), TPointF with two Singles and TRectF with four
// Single edges. All are plain records whose memory layout is the one the
// stream formats store.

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
