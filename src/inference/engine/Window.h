#pragma once
// Placement of convolution and pooling windows along one spatial axis, with
// TensorFlow's rule for `same` padding (an odd remainder goes after) and
// `causal` padding (the whole window less one before, nothing after).

#include <cstddef>

namespace zentrel::dravik {

enum class Padding { Valid, Same, Causal };

struct AxisWindow {
    std::size_t out = 0;     // number of output positions
    std::size_t before = 0;  // padding before the first input position
};

// Window of kernel k, stride s and dilation d over an axis of n positions.
// Throws when a `valid` window does not fit.
AxisWindow PlaceWindow(std::size_t n, std::size_t k, std::size_t s, std::size_t d, Padding padding);

Padding PaddingByName(const char* name);

}  // namespace zentrel::dravik
