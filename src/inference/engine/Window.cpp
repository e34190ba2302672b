/*
 * Computes how many positions a sliding window yields along one axis and how much padding precedes
 * the input, and parses padding names, throwing on unknown ones.
 */
#include "inference/engine/Window.h"

#include <cstring>
#include <stdexcept>
#include <string>

namespace zentrel::dravik {

AxisWindow PlaceWindow(std::size_t n, std::size_t k, std::size_t s, std::size_t d, Padding padding) {
    // The span the kernel covers, gaps included: k = 3 with d = 2 gives 5. k must be at least 1.
    const std::size_t effective = (k - 1) * d + 1;
    if (padding == Padding::Valid) {
        if (n < effective)
            throw std::runtime_error("window of " + std::to_string(effective) +
                                     " does not fit an axis of " + std::to_string(n));
        return {(n - effective) / s + 1, 0};
    }
    if (padding == Padding::Causal)
        return {n == 0 ? 0 : (n - 1) / s + 1, effective - 1};
    // With n = 10, s = 3 and effective = 3, rest is 1 and total 2: 4 outputs, 1 before.
    const std::size_t rest = n % s == 0 ? s : n % s;
    const std::size_t total = effective > rest ? effective - rest : 0;
    return {(n + s - 1) / s, total / 2};
}

Padding PaddingByName(const char* name) {
    if (std::strcmp(name, "valid") == 0)
        return Padding::Valid;
    if (std::strcmp(name, "same") == 0)
        return Padding::Same;
    if (std::strcmp(name, "causal") == 0)
        return Padding::Causal;
    throw std::runtime_error(std::string("unsupported padding: ") + name);
}

}  // namespace zentrel::dravik
