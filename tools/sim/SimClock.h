#pragma once
// The simulated instrument's clock. Durations of the simulated world (a move,
// a late reply) are nominal; the time factor scales them into real time, so a
// factor of 0.1 runs the instrument ten times faster than the real one.

#include <chrono>

namespace zentrel::sim {

class TSimClock {
public:
    using clock = std::chrono::steady_clock;

    explicit TSimClock(double timeFactor = 1.0) : FTimeFactor(timeFactor > 0 ? timeFactor : 1.0) {}

    double TimeFactor() const { return FTimeFactor; }
    clock::time_point Now() const { return clock::now(); }
    // The real time a nominal duration takes.
    clock::duration Scaled(std::chrono::milliseconds nominal) const {
        return std::chrono::duration_cast<clock::duration>(nominal * FTimeFactor);
    }

private:
    double FTimeFactor;
};

}  // namespace zentrel::sim
