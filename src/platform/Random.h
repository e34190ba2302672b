#pragma once
// The process-wide random generator. It is seeded from the clock at first use;
// tests fix the sequence with SetRandomSeed, and with SetRandomizeSeed make
// Randomize reseed from a fixed value instead of the clock, so that code that
// reseeds repeats. Every call is thread-safe.

#include <cstdint>
#include <mutex>
#include <optional>
#include <random>

namespace zentrel {

void Randomize();                      // reseed from the clock
void SetRandomSeed(uint32_t seed);     // fixed sequence, for tests
// Randomize's seed from now on; none: the clock (the default).
void SetRandomizeSeed(std::optional<uint32_t> seed);
double RandomDouble();                 // uniform in [0, 1)
int RandomInt(int range);              // uniform in [0, range), 0 when range <= 0
double RandomGauss(double mean, double deviation);

namespace detail {
std::mt19937& LockedGenerator(std::unique_lock<std::mutex>& lock);
}

// Runs f(generator) with exclusive use of the generator, for algorithms such
// as shuffles that draw many numbers at once.
template <typename F>
auto WithRandomGenerator(F&& f) {
    std::unique_lock<std::mutex> lock;
    return f(detail::LockedGenerator(lock));
}

}  // namespace zentrel
