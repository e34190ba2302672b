/*
 * Decides which pixels of a frame are plate. A request is compared with the mask in use, clamped
 * to the frame, turned into a box and drawn as bytes. PlateBox and DrawPlateMask rely on a shape
 * that ClampMaskRequest has already fitted to the same W and H: they do not cut it themselves.
 */
#include "cameras/application/PlateMask.h"

#include <algorithm>
#include <cmath>

#include "platform/Rounding.h"

namespace zentrel {

bool MaskRequestDiffers(const TPlateMaskShape& InUse, const TPlateMaskShape& Request) {
    if (InUse.Rect != Request.Rect || InUse.Center != Request.Center) return true;
    if (Request.Rect) return InUse.Width != Request.Width || InUse.Height != Request.Height;
    return InUse.Radius != Request.Radius;
}

TPlateMaskShape ClampMaskRequest(TPlateMaskShape Request, int W, int H, bool TestCamera) {
    W = std::max(W, 0);
    H = std::max(H, 0);
    const TPoint middle{(W - 1) / 2, (H - 1) / 2};
    if (TestCamera) {
        Request.Center = middle;
        if (!Request.Rect) Request.Radius = std::min(middle.X, middle.Y);
    }
    if (Request.Rect) {
        // The frame's side is applied last and wins over the minimum: on a frame 5 wide the
        // rectangle becomes 5, not 8.
        Request.Width = std::min(std::max(Request.Width, MinPlateSide), W);
        Request.Height = std::min(std::max(Request.Height, MinPlateSide), H);
        return Request;
    }
    Request.Center.X = std::clamp(Request.Center.X, 0, std::max(W - 1, 0));
    Request.Center.Y = std::clamp(Request.Center.Y, 0, std::max(H - 1, 0));
    const TPoint& c = Request.Center;
    // On a 100 x 80 frame a disc of radius 50 about (30, 40) is cut to min(50, 30, 40, 69, 39) =
    // 30, which makes its box 61 x 61.
    Request.Radius = std::max(std::min({Request.Radius, c.X, c.Y, W - 1 - c.X, H - 1 - c.Y}), 0);
    Request.Width = Request.Height = 2 * Request.Radius + 1;
    return Request;
}

TPlateBox PlateBox(const TPlateMaskShape& Shape, int W, int H) {
    if (W <= 0 || H <= 0) return {};
    if (!Shape.Rect)
        return {Shape.Center.X - Shape.Radius, Shape.Center.Y - Shape.Radius, Shape.Width, Shape.Height};
    const TPoint middle{(W - 1) / 2, (H - 1) / 2};
    // With W 100, a width of 40 and Center.X 60, left is 30 + 60 - 49 = 41; the clamp below would
    // stop it at 60.
    const int32_t left = (W - Shape.Width) / 2 + Shape.Center.X - middle.X;
    const int32_t top = (H - Shape.Height) / 2 + Shape.Center.Y - middle.Y;
    return {std::clamp(left, 0, W - Shape.Width), std::clamp(top, 0, H - Shape.Height), Shape.Width, Shape.Height};
}

void DrawPlateMask(const TPlateMaskShape& Shape, int W, int H, TByteMatrix& Mask) {
    W = std::max(W, 0);
    H = std::max(H, 0);
    Mask.assign(size_t(H), TByteVector(size_t(W), 0));
    const TPlateBox box = PlateBox(Shape, W, H);
    for (int y = box.Top; y < box.Top + box.Height; ++y)
        for (int x = box.Left; x < box.Left + box.Width; ++x)
            if (Shape.Rect || Round(std::hypot(double(Shape.Center.X - x), double(Shape.Center.Y - y))) <= Shape.Radius)
                Mask[size_t(y)][size_t(x)] = 255;
}

}  // namespace zentrel
