#pragma once
// What the stepping centring strategies share: when a colony counts as
// centred, and a step the stage can make.

#include <cmath>

namespace zentrel {

// The score (pixels from the target) at which the stepping strategies count
// a colony as centred.
constexpr double CentredScore = 1;

// A non-zero step below one motor step becomes one motor step of its sign.
inline double AtLeastOneStep(double d, double motorStep) {
    if (d == 0 || std::fabs(d) >= motorStep) return d;
    return std::copysign(motorStep, d);
}

}  // namespace zentrel
