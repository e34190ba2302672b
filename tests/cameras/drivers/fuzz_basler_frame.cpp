// The work on a grabbed Basler frame with any frame size, format, flips,
// quarter turn, buffer sizes and samples: buffers are allocated to exactly
// the sizes chosen, so a write or read past one is caught by the sanitizer.
// A frame the buffers cannot hold leaves the grey buffer as it was; a done
// frame counts no more saturated samples than it has.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "FuzzCheck.h"
#include "FuzzReader.h"
#include "cameras/drivers/BaslerFrame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zentrel;
    test::TFuzzReader in{data, size};
    TBaslerFrameLayout layout;
    layout.Width = in.Byte() % 40 - 2;
    layout.Height = in.Byte() % 40 - 2;
    layout.PixelSize = in.Byte() % 4;
    layout.BitSize = in.Byte() % 20;
    const uint8_t flags = in.Byte();
    layout.Colour = flags & 1;
    layout.FlipX = flags & 2;
    layout.FlipY = flags & 4;
    layout.Rotate = flags & 8;
    const bool staleIndex = flags & 16;
    const size_t pixels = size_t(std::max(layout.Width, 0)) * size_t(std::max(layout.Height, 0));
    // Each buffer the frame needs, or a little less or more.
    auto around = [&](size_t need) { return need + size_t(in.Byte() % 5) - std::min<size_t>(need, 2); };
    std::vector<uint16_t> grey(around(pixels));
    std::vector<TRGB48> colour(around(pixels));
    std::vector<uint8_t> flip(around(6 * size_t(std::max(layout.Width, 0))));
    std::vector<uint8_t> copy(around(6 * pixels));
    std::vector<uint32_t> index = staleIndex ? QuarterTurnIndex(layout.Height, layout.Width + 1)
                                             : QuarterTurnIndex(layout.Width, layout.Height);
    if (!grey.empty() && in.size > 0) std::memcpy(grey.data(), in.data, std::min(in.size, grey.size() * 2));
    const std::vector<uint16_t> before = grey;
    const TBaslerFrameResult r = FinishBaslerFrame(layout, {grey, colour, flip, copy, index});
    if (!r.Done) {
        test::Check(grey == before, "a refused frame leaves the grey buffer alone");
        return 0;
    }
    test::Check(r.Overflowcount <= pixels, "no more saturated samples than the frame has");
    test::Check(r.Maxvalue >= 1, "a saturation level");
    return 0;
}
