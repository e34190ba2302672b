#pragma once
// Clocks of the benchmarks that tell the program's own time from the
// simulated world's: the wall time since a point of the steady clock, and
// the calling thread's processor time.

#include <chrono>
#include <ctime>

namespace zentrel::bench {

using TClock = std::chrono::steady_clock;

inline double Since(TClock::time_point t) { return std::chrono::duration<double>(TClock::now() - t).count(); }

// The calling thread's processor time, seconds.
inline double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

}  // namespace zentrel::bench
