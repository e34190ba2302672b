/*
 * Brackets the samples with a fixed pattern at both ends of one vector, so an overrun of up to 32
 * words lands inside the allocation and can be detected.
 */
#include "cameras/drivers/FrameBuffer.h"

#include <algorithm>

namespace zentrel {

TFrameBuffer::TFrameBuffer(size_t samples) : FStore(samples + 2 * GuardWords, 0) {
    std::fill_n(FStore.begin(), GuardWords, GuardWord);
    std::fill_n(FStore.end() - GuardWords, GuardWords, GuardWord);
}

bool TFrameBuffer::GuardsIntact() const {
    const auto isGuard = [](uint16_t word) { return word == GuardWord; };
    return std::all_of(FStore.begin(), FStore.begin() + GuardWords, isGuard) &&
           std::all_of(FStore.end() - GuardWords, FStore.end(), isGuard);
}

}  // namespace zentrel
