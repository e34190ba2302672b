#pragma once
// Sample bitmaps of one grey value, the pictures of the plate tests.

#include "imaging/images/ULumoBitmap.h"

#include <cstdint>
#include <memory>

namespace zentrel::test {

inline std::unique_ptr<TSampleBitmap> Uniform(int w, int h, uint8_t grey) {
    auto image = std::make_unique<TSampleBitmap>();
    image->Assign(TByteMatrix(h, TByteVector(w, grey)));
    return image;
}

inline std::unique_ptr<TSampleBitmap> Uniform(uint8_t grey, int side = 512) { return Uniform(side, side, grey); }

}  // namespace zentrel::test
