#pragma once
// Equality of floating-point values within the default tolerance: two values
// are the same when they differ by at most the larger of the resolution and
// the resolution times the smaller magnitude. The resolution is 1e-12 for
// Doubles and 1e-4 for Singles. A value that is not a number is never the same.

#include <algorithm>
#include <cmath>

namespace zentrel {

inline bool SameValueWithin(double a, double b, double resolution) {
    const double epsilon = std::max(std::min(std::fabs(a), std::fabs(b)) * resolution, resolution);
    return std::fabs(a - b) <= epsilon;
}

inline bool SameValue(double a, double b) { return SameValueWithin(a, b, 1e-12); }

inline bool SameValue(float a, float b) { return SameValueWithin(a, b, 1e-4); }

}  // namespace zentrel
