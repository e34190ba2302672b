/*
 * Checks how one baton passes between stages that must not be in a shared zone together. A stage
 * that asks while another holds the baton blocks inside GetBaton, and the holder's registered
 * window is sent WM_CLEARREDZONE. Waiters therefore run on their own threads, while the test
 * thread pumps the message sinks to learn that a waiter has arrived and then releases the baton on
 * the holder's behalf.
 */
#include "devices/stages/StageBaton.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <atomic>
#include <future>
#include <thread>

#include "../TestDevice.h"
#include "MessageSink.h"
#include "devices/stages/Gizmo.h"

using namespace zentrel;
using namespace std::chrono_literals;
using zentrel::test::TMessageSink;

namespace {

// Two sides, each with its window registered with the baton.
struct TBatonFixture : ::testing::Test {
    TGizmo A{nullptr}, B{nullptr}, C{nullptr};
    TMessageSink WindowA, WindowB;
    TStageBaton Baton;

    TBatonFixture() {
        Baton.RegisterWindow(&A, WindowA.Handle());
        Baton.RegisterWindow(&B, WindowB.Handle());
    }
    int ClearRequests(const TMessageSink& sink) const {
        int n = 0;
        for (const auto& m : sink.Messages()) n += m.Msg == WM_CLEARREDZONE;
        return n;
    }
};

TEST_F(TBatonFixture, FreeBatonIsTakenAtOnceAndAHolderMayAskAgain) {
    EXPECT_TRUE(Baton.GetBaton(&A));
    EXPECT_TRUE(Baton.GetBaton(&A));
    EXPECT_EQ(Baton.Holder(), &A);
    // Delivers queued events first, so a count of zero means that no request was sent rather than
    // one still pending.
    QCoreApplication::processEvents();
    EXPECT_EQ(ClearRequests(WindowA), 0);
    EXPECT_EQ(ClearRequests(WindowB), 0);
}

TEST_F(TBatonFixture, ReleaseWithoutHoldingChangesNothing) {
    Baton.ReleaseBaton(&B);
    EXPECT_EQ(Baton.Holder(), nullptr);
    ASSERT_TRUE(Baton.GetBaton(&A));
    Baton.ReleaseBaton(&B);
    EXPECT_EQ(Baton.Holder(), &A);
}

TEST_F(TBatonFixture, AskerWaitsUntilTheHolderLeavesTheZone) {
    ASSERT_TRUE(Baton.GetBaton(&A));
    std::atomic<bool> got{false};
    std::thread asker([&] { got = Baton.GetBaton(&B); });
    // The request reaching WindowA shows that the asker is already waiting; without it the two
    // checks below could pass before the thread had run.
    ASSERT_TRUE(WindowA.PumpUntilMessages(1, WM_CLEARREDZONE));
    EXPECT_FALSE(got.load());
    EXPECT_EQ(Baton.Holder(), &A);
    Baton.ReleaseBaton(&A);
    asker.join();
    EXPECT_TRUE(got.load());
    EXPECT_EQ(Baton.Holder(), &B);
    EXPECT_EQ(ClearRequests(WindowB), 0);
}

TEST_F(TBatonFixture, OfTwoWaitersOneTakesTheBatonAndTheOtherAsksAgain) {
    // C shares WindowB, so the loser's request lands there whichever of B and C wins.
    Baton.RegisterWindow(&C, WindowB.Handle());
    ASSERT_TRUE(Baton.GetBaton(&A));
    std::atomic<int> taken{0};
    std::thread b([&] { Baton.GetBaton(&B); ++taken; });
    std::thread c([&] { Baton.GetBaton(&C); ++taken; });
    // One request per waiter: both have asked before the release, so both compete for it.
    ASSERT_TRUE(WindowA.PumpUntilMessages(2, WM_CLEARREDZONE));
    Baton.ReleaseBaton(&A);
    // The late waiter finds the winner holding and asks its window to leave.
    ASSERT_TRUE(WindowB.PumpUntilMessages(1, WM_CLEARREDZONE));
    TGizmo* first = Baton.Holder();
    ASSERT_TRUE(first == &B || first == &C);
    Baton.ReleaseBaton(first);
    b.join();
    c.join();
    EXPECT_EQ(taken.load(), 2);
    TGizmo* second = Baton.Holder();
    EXPECT_TRUE(second != first && (second == &B || second == &C));
}

// A stage whose worker waits for the baton held by the other side is freed:
// the wait gives up, its task fails as a failed move step, and the baton
// stays with its holder.
TEST_F(TBatonFixture, FreeingAStageWhoseWorkerWaitsForTheBatonEndsTheWait) {
    ASSERT_TRUE(Baton.GetBaton(&A));
    test::TTestDevice device(1);
    device.ParentHandle = static_cast<uint64_t>(WindowB.Handle());
    auto stage = std::make_unique<TGizmo>(nullptr);
    stage->XRed = 10;
    stage->OnGetBaton = [&](TGizmo* g) { return Baton.GetBaton(g); };
    stage->SetOwner(&device);
    ASSERT_TRUE(stage->Move(20, 0, 0));
    ASSERT_TRUE(WindowA.PumpUntilMessages(1, WM_CLEARREDZONE));
    // Runs apart from the test thread, since a destructor that never returned would otherwise hang
    // the test instead of failing it.
    auto freeing = std::async(std::launch::async, [&] { stage.reset(); });
    const bool freed = freeing.wait_for(1s) == std::future_status::ready;
    if (!freed) Baton.ReleaseBaton(&A);  // lets a stuck worker end, so the test ends
    freeing.get();
    EXPECT_TRUE(freed);
    ASSERT_TRUE(WindowB.PumpUntilMessages(1, WM_STAGEMOVED));
    EXPECT_EQ(WindowB.Messages()[0].LParam, 3);
    // After the fallback release above A is no longer the holder, so this is checked only when the
    // wait ended by itself.
    if (freed) {
        EXPECT_EQ(Baton.Holder(), &A);
    }
}

}  // namespace
