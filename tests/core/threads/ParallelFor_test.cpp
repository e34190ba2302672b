/*
 * Checks that ParallelFor runs each index once, gives the same results as a serial loop, hands an
 * exception to its caller and works inside a TMultiThread callback. Counters shared between
 * iterations are atomic because iterations may overlap; the row test needs none, since each row
 * writes its own cells.
 */
#include "core/threads/ParallelFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "core/threads/UMultiThread.h"

namespace zentrel {
namespace {

TEST(ParallelFor, RunsEveryIterationOnceForAnyThreadCount) {
    for (int count : {0, 1, 7, 1000}) {
        // The counts cover an empty loop, more threads than iterations (64 for 7) and a thread
        // count of 0.
        for (int threads : {0, 1, 2, 3, 64}) {
            SCOPED_TRACE(testing::Message() << count << " iterations, " << threads << " threads");
            std::vector<std::atomic<int>> hits(count);
            ParallelFor(count, threads, [&](int i) { ++hits[i]; });
            for (int i = 0; i < count; ++i) ASSERT_EQ(hits[i], 1) << i;
        }
    }
}

TEST(ParallelFor, RowResultsMatchTheSerialLoop) {
    constexpr int rows = 257, cols = 301;
    std::vector<uint8_t> image(rows * cols);
    for (int i = 0; i < rows * cols; ++i) image[i] = static_cast<uint8_t>(i * 37 + i / 11);
    // The sum restarts in each row and only row r is written, so the rows can run in any order.
    // Carrying the sum over would make the result depend on that order.
    auto rowPass = [&](std::vector<uint32_t>& out, int r) {
        uint32_t sum = 0;
        for (int c = 0; c < cols; ++c) out[r * cols + c] = sum += image[r * cols + c];
    };
    std::vector<uint32_t> serial(rows * cols);
    for (int r = 0; r < rows; ++r) rowPass(serial, r);
    for (int threads : {1, 2, 5, 0}) {
        std::vector<uint32_t> parallel(rows * cols);
        ParallelFor(rows, threads, [&](int r) { rowPass(parallel, r); });
        EXPECT_EQ(parallel, serial) << threads << " threads";
    }
}

TEST(ParallelFor, FirstErrorReachesTheCallerAndStopsTheLoop) {
    std::atomic<int> done{0};
    try {
        ParallelFor(100000, 4, [&](int i) {
            if (i == 10) throw std::runtime_error("iteration 10 failed");
            ++done;
        });
        FAIL() << "no error raised";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "iteration 10 failed");
    }
    // Iteration 10 throws before it counts, so a loop that ran to the end would reach 99999.
    // Staying below that proves that other iterations were skipped.
    EXPECT_LT(done, 100000 - 1);
}

TEST(ParallelFor, RunsInsideAWorkerPoolCallback) {
    TMultiThread pool(3);
    std::vector<std::atomic<int>> hits(6 * 50);
    pool.Process(
        [&](int, int index, int size, std::atomic<int>& count, std::atomic<bool>&) {
            // The callback gets a range of the 6 items, and each item owns 50 counters from item *
            // 50 on. A counter other than 1 means an item or an inner iteration was lost or
            // repeated.
            for (int item = index; item < index + size; ++item)
                ParallelFor(50, [&](int i) { ++hits[item * 50 + i]; });
            // Reports the finished items of this range to the pool's counter.
            count += size;
        },
        nullptr, 6);
    for (auto& h : hits) EXPECT_EQ(h, 1);
}

}  // namespace
}  // namespace zentrel
