// The PixeLINK driver's frame conversion over any frame bytes and bit
// depths: no sample is read or written outside the frame (the sanitizers),
// swapped samples stay within their bits, the count of saturated samples
// is what the samples show, and swapping a 16-bit frame twice gives it back.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "FuzzCheck.h"
#include "cameras/drivers/PxlFrameSamples.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using zentrel::test::Check;
    if (size < 1) return 0;
    const int bits = data[0] % 20;  // also depths the conversion takes as 16
    ++data;
    --size;
    const size_t count = size / 2;
    std::vector<uint16_t> samples(count);
    if (count) std::memcpy(samples.data(), data, count * 2);
    const std::vector<uint16_t> original = samples;

    const uint32_t saturated = zentrel::SwapPxlSamples(samples.data(), count, bits);
    const int used = bits >= 1 && bits <= 16 ? bits : 16;
    const uint32_t top = (1u << used) - 1;
    Check(std::all_of(samples.begin(), samples.end(), [&](uint16_t s) { return s <= top; }), "sample above its bits");
    Check(saturated == std::count(samples.begin(), samples.end(), top), "saturated count");
    if (used == 16) {
        zentrel::SwapPxlSamples(samples.data(), count, 16);
        Check(samples == original, "a 16-bit swap twice is no change");
    }

    std::vector<uint16_t> wide(size);
    if (size) std::memcpy(wide.data(), data, size);
    const uint32_t full = zentrel::WidenPxlBytes(wide.data(), size);
    Check(full == std::count(data, data + size, uint8_t{255}), "255s counted");
    for (size_t i = 0; i < size; ++i) Check(wide[i] == data[i], "byte widened to its sample");
    return 0;
}
