#pragma once
// Takes a fuzz target's bytes one value at a time; past the end every value
// reads 0, so any input chooses a whole case.

#include <cstddef>
#include <cstdint>

namespace zentrel::test {

struct TFuzzReader {
    const uint8_t* data;
    size_t size;
    uint8_t Byte() {
        if (size == 0) return 0;
        --size;
        return *data++;
    }
    // Two bytes, low first.
    int16_t Int16() {
        const uint8_t low = Byte();
        return int16_t(low | Byte() << 8);
    }
};

}  // namespace zentrel::test
