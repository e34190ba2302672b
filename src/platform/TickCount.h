#pragma once
// Milliseconds of a steady clock as a wrapping 32-bit counter, and the type of
// an injectable tick source so that tests can drive time themselves.

#include <cstdint>
#include <functional>

namespace zentrel {

using TTickSource = std::function<uint32_t()>;

uint32_t GetTickCount();

}  // namespace zentrel
