/*
 * Exercises a worker pool that splits a number of items into chunks and passes them to a callback
 * on its threads. The callback adds the items it finished to the run's counter and can watch the
 * run's abort flag. Tests hold workers at latches, events or that flag to fix the moment of a
 * stop, an error or a destruction. A waiting run has reported its end by the time it returns,
 * while a non-waiting one reports through the owner's event loop, so those tests process events
 * until the report arrives.
 */
#include "core/threads/UMultiThread.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QRegularExpression>
#include <QThread>
#include <algorithm>
#include <condition_variable>
#include <latch>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <tuple>

#include "TestSupport.h"
#include "core/services/ErrorMessages.h"
#include "core/threads/ManualResetEvent.h"

namespace zentrel {
namespace {

using test::ProcessEventsUntil;

// One split with the start index and size expected for each chunk, in order.
struct TSplitCase {
    int Count, Workers, ChunkSize;
    std::vector<int> Indices, Sizes;
};

TEST(MultiThreadSplit, ChunksFollowTheSharesAndChunkRules) {
    // Chunk size 0 gives one share per worker, and the remainder goes one item each to the first
    // shares: 10 over 4 is 2 with 2 left, hence 3, 3, 2, 2. Workers without items keep an empty
    // share whose index equals the count. With a chunk size the chunks are cut to that size and
    // only the last may be shorter, as 10 in fours gives 4, 4, 2. No items then give no chunks.
    const TSplitCase cases[] = {
        {10, 4, 0, {0, 3, 6, 8}, {3, 3, 2, 2}},
        {3, 8, 0, {0, 1, 2, 3, 3, 3, 3, 3}, {1, 1, 1, 0, 0, 0, 0, 0}},
        {0, 4, 0, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {7, 1, 0, {0}, {7}},
        {10, 8, 4, {0, 4, 8}, {4, 4, 2}},
        {8, 8, 4, {0, 4}, {4, 4}},
        {0, 4, 4, {}, {}},
        {3, 2, 5, {0}, {3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Count << " items, " << c.Workers << " workers, chunk "
                                        << c.ChunkSize);
        const TChunks chunks = TMultiThread::SplitItems(c.Count, c.Workers, c.ChunkSize);
        EXPECT_EQ(chunks.Indices, c.Indices);
        EXPECT_EQ(chunks.Sizes, c.Sizes);
    }
}

// Records every callback made by a pool.
struct TCallLog {
    // Guards calls while workers append to it. Chunks and ThreadsUsed read without the lock, so
    // call them only after the run has ended.
    std::mutex lock;
    std::vector<std::tuple<int, int, int>> calls;  // (Index, Size, ThreadNum)

    // The returned callback keeps a pointer to this log, so the log must outlive the runs that use
    // it.
    TOnProcessItem Callback() {
        return [this](int threadNum, int index, int size, std::atomic<int>& count,
                      std::atomic<bool>&) {
            std::lock_guard guard(lock);
            calls.emplace_back(index, size, threadNum);
            count += size;
        };
    }
    // Sorted by index, because workers record their chunks in no fixed order.
    std::vector<std::pair<int, int>> Chunks() {
        std::vector<std::pair<int, int>> out;
        for (auto& [index, size, thread] : calls) out.emplace_back(index, size);
        std::sort(out.begin(), out.end());
        return out;
    }
    std::set<int> ThreadsUsed() {
        std::set<int> out;
        for (auto& call : calls) out.insert(std::get<2>(call));
        return out;
    }
};

struct TRunCase {
    int Count, Workers, ChunkSize;
    // Left empty when the chunks are not compared one by one; the check for gaps still applies.
    std::vector<std::pair<int, int>> Chunks;
    // The smaller of the worker count and the number of non-empty chunks: 10 items in fours make 3
    // chunks, so 3 of the 8 workers are needed. Thread numbers must stay below it.
    int Woken;
};

TEST(MultiThread, RunAndWaitHandsOutEveryNonEmptyChunkOnceToTheWokenWorkers) {
    const TRunCase cases[] = {
        {10, 4, 0, {{0, 3}, {3, 3}, {6, 2}, {8, 2}}, 4},
        {3, 8, 0, {{0, 1}, {1, 1}, {2, 1}}, 3},
        {10, 8, 4, {{0, 4}, {4, 4}, {8, 2}}, 3},
        {8, 8, 4, {{0, 4}, {4, 4}}, 2},
        {100, 3, 7, {}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Count << " items, " << c.Workers << " workers, chunk "
                                        << c.ChunkSize);
        TMultiThread pool(c.Workers);
        TCallLog log;
        int terminated = 0;
        // A good end adds 1 and a failed one 100, so a total of 1 proves exactly one report, and a
        // good one.
        pool.Process(log.Callback(), [&](bool done) { terminated += done ? 1 : 100; }, c.Count,
                     c.ChunkSize);
        EXPECT_EQ(terminated, 1);
        auto chunks = log.Chunks();
        if (!c.Chunks.empty()) {
            EXPECT_EQ(chunks, c.Chunks);
        }
        // Each sorted chunk must start where the one before it ended, and the last must end at the
        // count. This finds gaps, overlaps and chunks handed out twice.
        int next = 0;
        for (auto& [index, size] : chunks) {
            EXPECT_EQ(index, next);
            next = index + size;
        }
        EXPECT_EQ(next, c.Count);
        for (int t : log.ThreadsUsed()) EXPECT_LT(t, c.Woken);
    }
}

TEST(MultiThread, EmptyRunsReturnAtOnce) {
    TMultiThread pool(4);
    TCallLog log;
    std::vector<bool> ends;
    pool.Process(log.Callback(), [&](bool done) { ends.push_back(done); }, 0);
    EXPECT_EQ(ends, std::vector<bool>{true});
    EXPECT_TRUE(log.calls.empty());

    TMultiThread unset(2);
    // No ProcessItem has been set, so the run returns without work and does not count as aborted.
    unset.RunAndWait(50);
    EXPECT_FALSE(unset.Aborted);
}

TEST(MultiThread, IsReusedForManyRuns) {
    TMultiThread pool(3);
    std::atomic<long long> sum{0};
    pool.ProcessItem = [&](int, int index, int size, std::atomic<int>& count, std::atomic<bool>&) {
        for (int i = index; i < index + size; ++i) sum += i;
        count += size;
    };
    // The chunk size goes through 1, 2 and 0, so the same pool switches between fixed chunks and
    // equal shares. A run of n items adds 0 to n - 1, which is n(n - 1) / 2: run 4 adds 6.
    for (int run = 1; run <= 50; ++run) pool.RunAndWait(run, nullptr, run % 3);
    long long expected = 0;
    for (int run = 1; run <= 50; ++run) expected += static_cast<long long>(run) * (run - 1) / 2;
    EXPECT_EQ(sum, expected);
}

TEST(MultiThread, RunReportsItsEndOnTheOwnerThread) {
    TMultiThread pool(2);
    TCallLog log;
    std::vector<bool> ends;
    QThread* endThread = nullptr;
    pool.ProcessItem = log.Callback();
    pool.Run(20, [&](bool done) {
        ends.push_back(done);
        endThread = QThread::currentThread();
    }, 3);
    // The end callback runs on this thread while events are processed, so ends and endThread need
    // no lock.
    ASSERT_TRUE(ProcessEventsUntil([&] { return !ends.empty(); }));
    EXPECT_EQ(ends, std::vector<bool>{true});
    EXPECT_EQ(endThread, QThread::currentThread());
    // 20 items in threes make six full chunks and one of 2.
    EXPECT_EQ(log.Chunks().size(), 7u);
}

// A non-waiting run of no items used to end without any end report, leaving
// its caller waiting for ever.
TEST(MultiThread, RegressionEmptyNonWaitingRunReportsItsEnd) {
    TMultiThread pool(4);
    TCallLog log;
    std::vector<bool> ends;
    pool.ProcessItem = log.Callback();
    pool.Run(0, [&](bool done) { ends.push_back(done); });
    ASSERT_TRUE(ProcessEventsUntil([&] { return !ends.empty(); }));
    EXPECT_EQ(ends, std::vector<bool>{true});
}

// A second non-waiting Run stored its end callback before stopping the run
// still going, so that run's abort reached the new callback (as a failed
// end of the new run) and its own callback never heard of it.
TEST(MultiThread, RegressionAStoppedRunReportsItsEndToItsOwnCallback) {
    TMultiThread pool(2);
    std::latch started(1);
    std::atomic<int> calls{0};
    pool.ProcessItem = [&](int, int, int size, std::atomic<int>& count, std::atomic<bool>& aborted) {
        if (calls++ == 0) {  // the first run's first chunk holds on until it is stopped
            started.count_down();
            while (!aborted) std::this_thread::yield();
            return;
        }
        count += size;
    };
    std::vector<bool> first, second, third;
    pool.Run(10, [&](bool done) { first.push_back(done); }, 1);
    // Without this wait the second Run could stop the first before any chunk began. The holding
    // chunk would then belong to the second run, which nothing stops.
    started.wait();
    pool.Run(4, [&](bool done) { second.push_back(done); }, 1);
    ASSERT_TRUE(ProcessEventsUntil([&] { return !first.empty() && !second.empty(); }));
    EXPECT_EQ(first, std::vector<bool>{false});
    EXPECT_EQ(second, std::vector<bool>{true});

    // A waiting run after a non-waiting one: the earlier run's end still
    // reaches its callback.
    pool.Run(4, [&](bool done) { third.push_back(done); }, 1);
    pool.RunAndWait(4, [&](bool done) { second.push_back(done); }, 1);
    ASSERT_TRUE(ProcessEventsUntil([&] { return !third.empty(); }));
    // Only the number of reports is checked: this run may have finished or been stopped when the
    // waiting run began, so its value can be either.
    EXPECT_EQ(third.size(), 1u);
    EXPECT_EQ(second, (std::vector<bool>{true, true}));
}

TEST(MultiThread, StopFromAnotherThreadEndsTheRun) {
    TMultiThread pool(2);
    std::latch started(1);
    std::atomic<int> chunksDone{0};
    std::atomic<bool> sawAbort{false};
    pool.ProcessItem = [&](int, int index, int, std::atomic<int>& count,
                           std::atomic<bool>& aborted) {
        // Only one chunk may count down, since a latch must not go below zero.
        if (index == 0) started.count_down();
        while (!aborted) std::this_thread::yield();
        sawAbort = true;
        ++count;
        ++chunksDone;
    };
    std::thread stopper([&] {
        started.wait();
        pool.Stop();
    });
    std::vector<bool> ends;
    // Every chunk holds its worker until the abort, so two workers can have at most two of the
    // 1000 chunks in hand when Stop comes.
    pool.RunAndWait(1000, [&](bool done) { ends.push_back(done); }, 1);
    stopper.join();
    EXPECT_TRUE(sawAbort);
    EXPECT_TRUE(pool.Aborted);
    // Only the chunks that had started when Stop came, one per worker.
    EXPECT_GE(chunksDone, 1);
    EXPECT_LE(chunksDone, 2);
    // A waiting run that was stopped without an error reports true here, so a caller has to look
    // at Aborted to learn of the stop.
    EXPECT_EQ(ends, std::vector<bool>{true});
}

// A callback that raised an error used to end the worker's share silently:
// the run was reported as done with items left unprocessed.
TEST(MultiThread, RegressionThrowingCallbackFailsTheWaitingRun) {
    StartErrorMessages();
    TMultiThread pool(3);
    std::atomic<int> startedAfterAbort{0};
    pool.ProcessItem = [&](int, int index, int size, std::atomic<int>& count,
                           std::atomic<bool>& aborted) {
        if (aborted) ++startedAfterAbort;
        // With chunks of 10, index 40 starts the fifth one, which is why the logged message names
        // items 40 to 49.
        if (index == 40) throw std::runtime_error("bad item 40");
        count += size;
    };
    std::vector<bool> ends;
    try {
        pool.RunAndWait(10000, [&](bool done) { ends.push_back(done); }, 10);
        FAIL() << "the error did not reach the waiting caller";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "bad item 40");
    }
    EXPECT_EQ(ends, std::vector<bool>{false});
    EXPECT_TRUE(pool.Aborted);
    EXPECT_TRUE(pool.Failure());
    // Only chunks already handed out when the error came may still start;
    // at most one per other worker.
    EXPECT_LE(startedAfterAbort, 2);
    ASSERT_EQ(PendingErrors()->Count(), 1);
    const QString logged = PendingErrors()->GetString(0);
    // The worker number is matched as a single digit because any of the three may have taken the
    // chunk.
    EXPECT_TRUE(QRegularExpression("^ERROR: Worker pool: worker \\d failed on items 40 to 49, "
                                   "run stopped: bad item 40$")
                    .match(logged)
                    .hasMatch())
        << logged.toStdString();
    StopErrorMessages();

    pool.ProcessItem = [](int, int, int size, std::atomic<int>& count, std::atomic<bool>&) {
        count += size;
    };
    pool.RunAndWait(100);
    // A new run clears the failure left by the one before.
    EXPECT_FALSE(pool.Failure());
}

// A waiting run without a callback used to raise the error of the run before
// it again and call that run's end callback.
TEST(MultiThread, RegressionRunWithoutCallbackReportsNothingOfTheRunBefore) {
    StartErrorMessages();
    TMultiThread pool(2);
    std::vector<bool> ends;
    pool.ProcessItem = [](int, int, int, std::atomic<int>&, std::atomic<bool>&) {
        throw std::runtime_error("earlier run failed");
    };
    EXPECT_THROW(pool.RunAndWait(10, [&](bool done) { ends.push_back(done); }),
                 std::runtime_error);
    StopErrorMessages();
    ASSERT_EQ(ends, std::vector<bool>{false});

    pool.ProcessItem = nullptr;
    // The list keeps its single entry from the failed run: a run without ProcessItem calls neither
    // the new end callback nor the old one.
    EXPECT_NO_THROW(pool.RunAndWait(10, [&](bool done) { ends.push_back(done); }));
    EXPECT_EQ(ends, std::vector<bool>{false});
}

TEST(MultiThread, RegressionThrowingCallbackEndsANonWaitingRunAsAborted) {
    TMultiThread pool(2);
    pool.ProcessItem = [](int, int, int, std::atomic<int>&, std::atomic<bool>&) {
        throw std::logic_error("broken");
    };
    std::vector<bool> ends;
    pool.Run(10, [&](bool done) { ends.push_back(done); });
    ASSERT_TRUE(ProcessEventsUntil([&] { return !ends.empty(); }));
    EXPECT_EQ(ends, std::vector<bool>{false});
    // Must stop the test when there is no failure, because rethrowing a null exception pointer is
    // undefined.
    ASSERT_TRUE(pool.Failure());
    EXPECT_THROW(std::rethrow_exception(pool.Failure()), std::logic_error);
}

TEST(MultiThread, ProgressTickReportsThePercentageOfItemsDone) {
    TMultiThread pool(1);
    TManualResetEvent gate;
    pool.ProcessItem = [&](int, int index, int size, std::atomic<int>& count, std::atomic<bool>&) {
        // The first 50 of 200 items pass freely and give 25 percent. The only worker then blocks
        // on the second chunk until the test has seen a report, so the first report cannot be a
        // later value.
        if (index > 0) gate.WaitFor();
        count += size;
    };
    std::vector<int> reports;
    pool.OnProgress = [&](int n) { reports.push_back(n); };
    bool ended = false;
    pool.Run(200, [&](bool) { ended = true; }, 50);
    ASSERT_TRUE(ProcessEventsUntil([&] { return !reports.empty(); }));
    gate.SetEvent();
    EXPECT_EQ(reports.front(), 25);
    ASSERT_TRUE(ProcessEventsUntil([&] { return ended; }));
}

TEST(MultiThread, ProgressReachesTheOwnerInOrder) {
    TMultiThread pool(1);
    std::mutex lock;
    std::condition_variable reported;
    // Written by the owner and read by the worker, both under the lock.
    int last = 0;
    std::vector<int> reports;
    bool allOnOwner = true;
    pool.OnProgress = [&](int n) {
        allOnOwner = allOnOwner && QThread::currentThread() == qApp->thread();
        std::lock_guard guard(lock);
        reports.push_back(n);
        last = n;
        reported.notify_all();
    };
    // Chunk k starts only after the owner has seen the progress of chunk k - 1.
    pool.ProcessItem = [&](int, int index, int size, std::atomic<int>& count, std::atomic<bool>&) {
        std::unique_lock guard(lock);
        // Compares percent with items without dividing: the chunk at index 100 needs last to be
        // 50, as 50 * 200 equals 100 * 100. Index 0 passes at once with last still 0.
        reported.wait(guard, [&] { return last * 200 >= index * 100; });
        count += size;
    };
    bool ended = false;
    pool.Run(200, [&](bool) { ended = true; }, 50);
    ASSERT_TRUE(ProcessEventsUntil([&] { return ended; }));
    EXPECT_TRUE(allOnOwner);
    EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));
    // 100 is not asked for, since no chunk waits for the report of the last one.
    for (int expected : {25, 50, 75})
        EXPECT_NE(std::find(reports.begin(), reports.end(), expected), reports.end()) << expected;
}

// Counts worker threads that have ended: a thread-local watch counts when its
// thread exits.
std::atomic<int> EndedWorkers{0};
struct TEndWatch {
    // Keeps a watch that no callback has touched from being counted.
    bool used = false;
    ~TEndWatch() {
        if (used) ++EndedWorkers;
    }
};

// Destroying a pool used to return while its workers were still ending and
// touching the freed pool.
TEST(MultiThread, RegressionDestroyWaitsForTheWorkersToEnd) {
    EndedWorkers = 0;
    constexpr int workers = 4;
    auto pool = std::make_unique<TMultiThread>(workers);
    std::latch allStarted(workers);
    pool->ProcessItem = [&](int, int, int size, std::atomic<int>& count, std::atomic<bool>&) {
        // Made when a thread first gets here and destroyed when that thread exits, so each worker
        // is counted once, however many chunks it takes.
        thread_local TEndWatch watch;
        watch.used = true;
        // A worker blocked here cannot take a second share, so all four threads must come by and
        // make a watch. Otherwise the final count could be less than 4.
        allStarted.arrive_and_wait();  // every worker takes exactly one share
        count += size;
    };
    pool->RunAndWait(workers);
    // Still zero, because the workers stay alive between runs and end only with the pool.
    EXPECT_EQ(EndedWorkers, 0);
    pool.reset();
    EXPECT_EQ(EndedWorkers, workers);
}

TEST(MultiThread, DestroyDuringARunAbortsIt) {
    // The latch and the counter are declared outside the pool's scope because the callbacks use
    // them until the pool's destructor has returned.
    std::latch started(2);
    std::atomic<int> left{0};
    {
        TMultiThread pool(2);
        pool.ProcessItem = [&](int, int, int size, std::atomic<int>& count,
                               std::atomic<bool>& aborted) {
            started.count_down();
            while (!aborted) std::this_thread::yield();
            count += size;
            ++left;
        };
        pool.Run(2);
        // Two items over two workers give one share each. Waiting for both makes sure that the
        // pool is destroyed while both callbacks are running.
        started.wait();
    }
    // Both callbacks got to their last statement, so the destructor set the abort flag and waited
    // for them.
    EXPECT_EQ(left, 2);
}

TEST(MultiThread, SharedPoolIsMadeAndFreedExplicitly) {
    EXPECT_EQ(SharedPool(), nullptr);
    StartSharedPool();
    ASSERT_NE(SharedPool(), nullptr);
    // hardware_concurrency may return 0 when the number is unknown, hence the minimum of one
    // thread.
    EXPECT_EQ(SharedPool()->NumberOfThreads(),
              std::max(1, static_cast<int>(std::thread::hardware_concurrency())));
    StopSharedPool();
    EXPECT_EQ(SharedPool(), nullptr);
}

}  // namespace
}  // namespace zentrel
