/*
 * Two independent in-place converters; a second pass over the same frame would garble it.
 */
#include "cameras/drivers/PxlFrameSamples.h"

namespace zentrel {

uint32_t WidenPxlBytes(uint16_t* buffer, size_t count) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(buffer);
    uint32_t saturated = 0;
    // Sample i covers bytes 2i and 2i + 1, so going down leaves bytes 0 to i - 1 unread and
    // intact.
    for (size_t i = count; i-- > 0;) {
        const uint8_t value = bytes[i];
        if (value == 255) ++saturated;
        buffer[i] = value;
    }
    return saturated;
}

uint32_t SwapPxlSamples(uint16_t* buffer, size_t count, int bits) {
    if (bits < 1 || bits > 16) bits = 16;
    const int shift = 16 - bits;
    const uint32_t top = (1u << bits) - 1;
    uint32_t saturated = 0;
    for (size_t i = 0; i < count; ++i) {
        // At 12 bits, 0xC0AB swaps to 0xABC0 and shifts to 0xABC.
        const uint16_t value = static_cast<uint16_t>(((buffer[i] >> 8) | (buffer[i] << 8)) & 0xFFFF) >> shift;
        if (value == top) ++saturated;
        buffer[i] = value;
    }
    return saturated;
}

}  // namespace zentrel
