/*
 * Draws random numbers from one Mersenne Twister shared by the whole process, with one mutex
 * guarding both the generator and the optional reseed value. The public functions take that mutex
 * themselves and it is not recursive, so code that holds LockedGenerator's lock must draw from the
 * reference it was given and not call them.
 */
#include "platform/Random.h"

#include <chrono>

namespace zentrel {

namespace {

std::mutex generatorMutex;
std::optional<uint32_t> randomizeSeed;  // under generatorMutex

std::mt19937& Generator() {
    static std::mt19937 generator(
        static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    return generator;
}

}  // namespace

std::mt19937& detail::LockedGenerator(std::unique_lock<std::mutex>& lock) {
    // Moved out to the caller: the reference may be used only while that lock is held.
    lock = std::unique_lock<std::mutex>(generatorMutex);
    return Generator();
}

void Randomize() {
    std::lock_guard lock(generatorMutex);
    Generator().seed(randomizeSeed.value_or(
        static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count())));
}

void SetRandomizeSeed(std::optional<uint32_t> seed) {
    std::lock_guard lock(generatorMutex);
    // Takes effect at the next Randomize; the running sequence goes on unchanged.
    randomizeSeed = seed;
}

void SetRandomSeed(uint32_t seed) {
    std::lock_guard lock(generatorMutex);
    Generator().seed(seed);
}

double RandomDouble() {
    std::lock_guard lock(generatorMutex);
    return std::uniform_real_distribution<double>(0.0, 1.0)(Generator());
}

int RandomInt(int range) {
    if (range <= 0) return 0;
    std::lock_guard lock(generatorMutex);
    return std::uniform_int_distribution<int>(0, range - 1)(Generator());
}

double RandomGauss(double mean, double deviation) {
    std::lock_guard lock(generatorMutex);
    // A new distribution for each call drops the spare value it may cache, so a reseed alone fixes
    // what follows.
    return std::normal_distribution<double>(mean, deviation)(Generator());
}

}  // namespace zentrel
