#include "cameras/drivers/TestCamera.h"

#include <algorithm>

namespace zentrel {

TTestCamera::TTestCamera(int Index) {
    fWidth = {1024, 1024, 1024, 0, {}};
    fHeight = {1024, 1024, 1024, 0, {}};
    Create(Index);
}

bool TTestCamera::Open(int Index) {
    Serial = static_cast<uint32_t>(Index);
    fBinning.Value = fBinning.MinVal = fBinning.MaxVal = 1;
    fRoi = {0, 0, 512, 512};
    fWidth.MinVal = fHeight.MinVal = 8;
    fWidth.MaxVal = fHeight.MaxVal = 512;
    fWidth.Incr = fHeight.Incr = 2;
    fExposure = {0.01f, 0.001f, 1.0f, QStringLiteral("sec")};
    fMaxPixelBitSize = 8;
    return true;
}

// The ramp fills the bytes of the grey buffer; the first Width x Height of
// them (no more than the buffer holds as samples) are then widened in place,
// from the last to the first, so no byte is read after it was overwritten.
bool TTestCamera::GetFrame() {
    Overflowcount = 0;
    auto* bytes = reinterpret_cast<uint8_t*>(Buf);
    for (int32_t i = 0; i < BufSize; ++i) bytes[i] = static_cast<uint8_t>(i);
    const int64_t pixels = int64_t{std::max(GetWidth(), 0)} * std::max(GetHeight(), 0);
    const int64_t count = std::min<int64_t>(pixels, BufSize / 2);
    for (int64_t i = count - 1; i >= 0; --i) {
        const uint8_t value = bytes[i];
        if (value == 255) ++Overflowcount;
        Buf[i] = value;
    }
    return true;
}

}  // namespace zentrel
