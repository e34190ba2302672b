#pragma once
// A camera frame buffer of 16-bit samples whose size is fixed when it is made.
// A few guard words lie before and after the samples; GuardsIntact tells
// whether anything wrote past either end, which a driver's destructor
// reports, so an overrun by a flip, a rotation or a grab is seen.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zentrel {

class TFrameBuffer {
public:
    explicit TFrameBuffer(size_t samples = 0);

    uint16_t* Data() { return FStore.data() + GuardWords; }
    const uint16_t* Data() const { return FStore.data() + GuardWords; }
    size_t Count() const { return FStore.size() - 2 * GuardWords; }
    bool GuardsIntact() const;

private:
    static constexpr size_t GuardWords = 32;
    static constexpr uint16_t GuardWord = 0xA55A;
    std::vector<uint16_t> FStore;
};

}  // namespace zentrel
