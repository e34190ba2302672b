/*
 * Cuts the steady clock's milliseconds to 32 bits, so the count wraps about every 49.7 days.
 */
#include "platform/TickCount.h"

#include <chrono>

namespace zentrel {

uint32_t GetTickCount() {
    using namespace std::chrono;
    return static_cast<uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace zentrel
