/*
 * Spreads the iterations over the calling thread and helper threads, which all run Work on one
 * shared TLoop. Each takes the next block from an atomic counter until none is left, so faster
 * threads take more blocks. The first error is stored and raised again only after the helpers have
 * ended.
 */
#include "core/threads/ParallelFor.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace zentrel {

namespace {

// Hands out blocks of consecutive iterations until all are taken or one
// iteration failed.
class TLoop {
public:
    // About eight blocks per thread: 1000 iterations on 4 threads give blocks of 1000 / 32 = 31.
    // Small counts give blocks of 1.
    TLoop(int count, int threads, const std::function<void(int)>& body)
        : FCount(count), FBlock(std::max(1, count / (threads * 8))), FBody(body) {}

    void Work() {
        for (;;) {
            // Threads still add a block after the end is reached; 64 bits keep the counter from
            // overflowing for counts near the int limit.
            const long long first = FNext.fetch_add(FBlock);
            if (first >= FCount || FFailed) return;
            const int last = static_cast<int>(std::min<long long>(FCount, first + FBlock));
            try {
                for (int i = static_cast<int>(first); i < last && !FFailed; ++i) FBody(i);
            } catch (...) {
                Fail(std::current_exception());
                return;
            }
        }
    }

    void RethrowFailure() const {
        if (FFailure) std::rethrow_exception(FFailure);
    }

private:
    void Fail(std::exception_ptr error) {
        std::lock_guard guard(FLock);
        if (!FFailure) FFailure = error;
        FFailed = true;
    }

    const int FCount;
    const int FBlock;
    const std::function<void(int)>& FBody;
    std::atomic<long long> FNext{0};
    std::atomic<bool> FFailed{false};
    std::mutex FLock;
    std::exception_ptr FFailure;
};

}  // namespace

void ParallelFor(int Count, const std::function<void(int i)>& Body) {
    ParallelFor(Count, 0, Body);
}

void ParallelFor(int Count, int Threads, const std::function<void(int i)>& Body) {
    if (Count <= 0) return;
    if (Threads <= 0) Threads = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    Threads = std::min(Threads, Count);
    TLoop loop(Count, Threads, Body);
    std::vector<std::jthread> helpers;
    helpers.reserve(Threads - 1);
    for (int t = 1; t < Threads; ++t) helpers.emplace_back([&loop] { loop.Work(); });
    loop.Work();
    // Must come before RethrowFailure, which reads FFailure without the lock, and before loop goes
    // out of scope.
    helpers.clear();  // joins
    loop.RethrowFailure();
}

}  // namespace zentrel
