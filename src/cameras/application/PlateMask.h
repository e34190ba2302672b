#pragma once
// The plate camera's mask: which pixels of a Width x Height frame belong to
// the plate. A mask is round (a disc of Radius about Center, the cells whose
// rounded distance from it is at most Radius) or rectangular (Width x Height,
// centred in the frame and shifted by Center minus the frame's centre). The
// requested shape is clamped so that the mask always lies inside the frame
// and its bounding box has the size reported in PlateWidth x PlateHeight.

#include <cstdint>

#include "platform/PointTypes.h"
#include "platform/numerics/MatrixTypes.h"

namespace zentrel {

// One mask shape: the shape in use or the one requested.
struct TPlateMaskShape {
    TPoint Center{0, 0};
    bool Rect = false;
    int32_t Radius = 0;
    int32_t Width = 0;  // of a rectangle
    int32_t Height = 0;
    friend bool operator==(const TPlateMaskShape&, const TPlateMaskShape&) = default;
};

// The smallest side a rectangular mask is given.
inline constexpr int32_t MinPlateSide = 8;

// Whether a mask in use must be rebuilt for the request: a rectangle when the
// mask in use is round or its size or centre differ, a disc when the mask in
// use is rectangular or its radius or centre differ.
bool MaskRequestDiffers(const TPlateMaskShape& InUse, const TPlateMaskShape& Request);

// The request as it can be built on a W x H frame. The test camera's mask is
// centred in the frame, a disc of it as large as the centre allows. A
// rectangle is 8 .. W by 8 .. H (never more than the frame). A disc's centre
// is kept inside the frame and its radius cut to the distance to the nearest
// edge pixel, so the disc's box is 2 Radius + 1 wide and high.
TPlateMaskShape ClampMaskRequest(TPlateMaskShape Request, int W, int H, bool TestCamera);

// The box a clamped shape covers on a W x H frame: a rectangle is kept inside
// the frame when its shift would move it out.
struct TPlateBox {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Width = 0;
    int32_t Height = 0;
};
TPlateBox PlateBox(const TPlateMaskShape& Shape, int W, int H);

// Mask (H rows of W bytes) with 255 on the plate and 0 elsewhere.
void DrawPlateMask(const TPlateMaskShape& Shape, int W, int H, TByteMatrix& Mask);

}  // namespace zentrel
