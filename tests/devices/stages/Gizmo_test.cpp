/*
 * Drives a stage whose moves run as tasks on its own worker thread, and checks what callers see of
 * them: return values, WM_STAGEMOVED posts, queued error texts and the targets the motors
 * received. A scripted stage replaces the motors, so that waits can fail or be held on demand.
 * Move first waits for the task before it, then queues its own; the worker moves, waits for the
 * end of motion and posts the follow-up with a result code. The fixture links stage, device and
 * message sink, and the posts reach the sink through the device's ParentHandle.
 */
#include "devices/stages/Gizmo.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <limits>
#include <mutex>
#include <thread>

#include "../TestDevice.h"
#include "MessageSink.h"
#include "core/services/ErrorMessages.h"

using namespace zentrel;
using zentrel::test::TMessageSink;
using zentrel::test::TTestDevice;

namespace {

constexpr float Inf = std::numeric_limits<float>::infinity();

// A stage whose motors reach every target at once and whose end-of-motion
// waits answer from a script (False, success, once the script is used up).
// WaitMotors may be held at a gate to keep a task in flight.
class TScriptedStage : public TGizmo {
public:
    TScriptedStage() : TGizmo(nullptr) {}
    // The worker calls the overrides below and uses this class's mutex and queues. It has to end
    // here, before those members are destroyed; the base destructor would run too late.
    ~TScriptedStage() override { StopWorker(); }

    // Appends to what is left of an earlier script. True stands for a failed wait, as in
    // WaitMotors.
    void ScriptWaits(std::initializer_list<bool> results) {
        std::lock_guard guard(FLock);
        FWaits.insert(FWaits.end(), results);
    }
    void CloseGate() {
        std::lock_guard guard(FLock);
        FGateOpen = false;
    }
    // Notifies under the lock: the stage may be freed as soon as the worker
    // has passed the gate.
    void OpenGate() {
        std::lock_guard guard(FLock);
        FGateOpen = true;
        FChanged.notify_all();
    }
    // Waits until the worker stands at the closed gate.
    void WaitAtGate() {
        std::unique_lock lock(FLock);
        // The flag is changed under the same lock, so this returns at once if the worker has
        // already arrived.
        FChanged.wait(lock, [this] { return FAtGate; });
    }
    std::vector<TPointF> Targets() const {
        std::lock_guard guard(FLock);
        return FTargets;
    }
    // Holds the default id, equal to no running thread, until the first motion.
    std::thread::id MotorThread() const {
        std::lock_guard guard(FLock);
        return FMotorThread;
    }

    // Milliseconds per millimetre. At 0 travel adds nothing to the wait limits.
    std::atomic<int> TravelPerMM{0};

    float XMax() override { return 100; }
    float YMax() override { return 100; }
    float Xpos() override { return FX; }
    float Ypos() override { return FY; }
    int GetTravelTime(float Distance) override {
        // The distance is cut to whole millimetres before it is multiplied: 10.9 counts as 10.
        return static_cast<int>(std::fabs(Distance)) * TravelPerMM;
    }
    bool MoveMotors(float x, float y) override {
        // Called without holding FLock, because the base waits through WaitMotors, which takes
        // that same non-recursive mutex. This wait uses up one entry of the script.
        const bool failed = TGizmo::MoveMotors(x, y);
        {
            std::lock_guard guard(FLock);
            // Recorded even if the base call failed, so Targets lists attempted motions and not
            // only successful ones.
            FTargets.push_back({x, y});
            FMotorThread = std::this_thread::get_id();
        }
        FX = x;
        FY = y;
        return failed;
    }
    bool WaitMotors() override {
        std::unique_lock lock(FLock);
        // Set on each call, even with the gate open. The wait below releases the lock, so a test
        // can see the flag and open the gate.
        FAtGate = true;
        FChanged.notify_all();
        FChanged.wait(lock, [this] { return FGateOpen; });
        FAtGate = false;
        // False is success: an empty script means that the motors arrived.
        if (FWaits.empty()) return false;
        const bool failed = FWaits.front();
        FWaits.pop_front();
        return failed;
    }

private:
    mutable std::mutex FLock;
    std::condition_variable FChanged;
    std::deque<bool> FWaits;
    std::vector<TPointF> FTargets;
    std::thread::id FMotorThread;
    bool FGateOpen = true;
    bool FAtGate = false;
    // Atomic because the worker writes the position while callers may read it without the lock.
    std::atomic<float> FX{0}, FY{0};
};

class GizmoTest : public ::testing::Test {
protected:
    // The stage is declared last and so destroyed first: its worker ends while the device and the
    // sink it posts to still exist.
    TMessageSink sink;
    TTestDevice device;
    TScriptedStage stage;

    void SetUp() override {
        StartErrorMessages();
        device.ParentHandle = static_cast<uint64_t>(sink.Handle());
        device.Stage = &stage;
        stage.SetOwner(&device);
    }
    void TearDown() override { StopErrorMessages(); }

    // The WM_STAGEMOVED posts as (wParam, lParam), after waiting for count.
    std::vector<std::pair<WPARAM, LPARAM>> Moved(int count) {
        // The count covers all posts since the test began, not just new ones, because the sink
        // keeps its messages. A later call therefore asks for a larger number.
        EXPECT_TRUE(sink.PumpUntilMessages(count, WM_STAGEMOVED));
        std::vector<std::pair<WPARAM, LPARAM>> moved;
        for (const auto& m : sink.Messages())
            if (m.Msg == WM_STAGEMOVED) moved.emplace_back(m.WParam, m.LParam);
        return moved;
    }
    // Copies the pending texts without removing them, so the counts in a test add up.
    static QStringList Errors() {
        QStringList lines;
        for (int i = 0; i < PendingErrors()->Count(); ++i) lines << PendingErrors()->GetString(i);
        return lines;
    }
};

using Posts = std::vector<std::pair<WPARAM, LPARAM>>;

TEST_F(GizmoTest, TargetOutsideTheLimitsIsRefused) {
    EXPECT_FALSE(stage.Move(150, 10, 7));
    EXPECT_FALSE(stage.Move(10, -1, 7));
    // A refused move leaves the event set, so a later wait does not hang on a task that was never
    // queued.
    EXPECT_TRUE(stage.EndMove_Event.IsSet());
    EXPECT_FALSE(stage.MoveWait(101, 101));
    // A move that is queued afterwards is the only one that reports.
    ASSERT_TRUE(stage.Move(10, 10, 8));
    // Only the post for 8 is there, which shows that the refused moves with 7 posted nothing.
    EXPECT_EQ(Moved(1), (Posts{{8, 0}}));
    EXPECT_EQ(stage.Targets(), (std::vector<TPointF>{{10, 10}}));
}

TEST_F(GizmoTest, EachOfTwoMovesPostsItsFollowUp) {
    ASSERT_TRUE(stage.Move(10, 20, WM_NEXTPLATE));
    ASSERT_TRUE(stage.Move(30, 40, WM_EJECTDONE));
    EXPECT_EQ(Moved(2), (Posts{{WM_NEXTPLATE, 0}, {WM_EJECTDONE, 0}}));
    EXPECT_EQ(stage.Targets(), (std::vector<TPointF>{{10, 20}, {30, 40}}));
    // The motors are driven by the worker and not by the calling thread.
    EXPECT_NE(stage.MotorThread(), std::this_thread::get_id());
    EXPECT_TRUE(Errors().isEmpty());
}

TEST_F(GizmoTest, MoveToTheReachedPositionPostsSuccessWithoutMotion) {
    ASSERT_TRUE(stage.MoveWait(10, 20));
    ASSERT_TRUE(stage.Move(10, 20, 5));
    // MoveWait posts too, with follow-up 0. The second move leaves Targets at one entry, so it
    // posted without driving the motors.
    EXPECT_EQ(Moved(2), (Posts{{0, 0}, {5, 0}}));
    EXPECT_EQ(stage.Targets().size(), 1u);
}

TEST_F(GizmoTest, FailedWaitsReportOnceThenTheStageGoesOn) {
    // The base MoveMotors waits for the motors first; the script answers
    // that wait, then the one after the motion.
    stage.ScriptWaits({false, true});
    ASSERT_TRUE(stage.Move(10, 10, 3));
    EXPECT_EQ(Moved(1), (Posts{{3, 1}}));
    // Reports the failure and clears it, which is why the next wait succeeds without another error
    // text.
    EXPECT_FALSE(stage.WaitEndMove());
    EXPECT_EQ(Errors(), QStringList{"ERROR: Waiting for End Move Timeout(5000 mS). Error code: 1"});
    EXPECT_TRUE(stage.WaitEndMove());

    stage.ScriptWaits({false, true});  // ParkMotors waits, then the worker
    stage.Park();
    // A park posts follow-up 0, and a failed wait after parking has the code 2.
    EXPECT_EQ(Moved(2)[1], (std::pair<WPARAM, LPARAM>{0, 2}));
    EXPECT_FALSE(stage.WaitEndMove());
    EXPECT_EQ(Errors().last(), "ERROR: Waiting for End Move Timeout(13000 mS). Error code: 2");
    EXPECT_EQ(Errors().size(), 2);
    EXPECT_TRUE(stage.WaitEndMove());
}

TEST_F(GizmoTest, MoveFailedStepPostsThree) {
    stage.ScriptWaits({true});  // the wait inside MoveMotors fails
    ASSERT_TRUE(stage.Move(10, 10, 4));
    // Code 3 means that MoveMotors itself failed, as opposed to 1 for the wait after the motion.
    EXPECT_EQ(Moved(1), (Posts{{4, 3}}));
}

// A move behind a failed task used to be reported as queued, so a caller
// waited for a WM_STAGEMOVED that never came.
TEST_F(GizmoTest, MoveAfterAFailedTaskQueuesNothingAndSaysSo) {
    stage.ScriptWaits({false, true});
    ASSERT_TRUE(stage.Move(10, 10, 3));
    // Waits for the post, so that the task has failed before the next move is tried.
    ASSERT_EQ(Moved(1).size(), 1u);
    // This call finds the failure, reports it and queues nothing. That clears the failure, so the
    // move to 30, 30 runs normally.
    EXPECT_FALSE(stage.Move(20, 20, 9));
    EXPECT_EQ(Errors().size(), 1);
    EXPECT_EQ(stage.Targets().size(), 1u);
    EXPECT_TRUE(stage.Move(30, 30, 10));
    EXPECT_EQ(Moved(2), (Posts{{3, 1}, {10, 0}}));
    EXPECT_EQ(Errors().size(), 1);

    stage.ScriptWaits({false, true});
    ASSERT_TRUE(stage.Move(40, 40, 11));
    ASSERT_EQ(Moved(3).size(), 3u);
    // MoveWait follows the same rule. The three targets are 10, 30 and 40; neither 20 nor 50
    // reached the motors.
    EXPECT_FALSE(stage.MoveWait(50, 50));
    EXPECT_EQ(Errors().size(), 2);
    EXPECT_EQ(stage.Targets().size(), 3u);
}

TEST_F(GizmoTest, WaitLimitsFollowTravelAndParkTimes) {
    std::vector<long> limits;
    // Takes the place of the timed wait: it notes the limit asked for, then waits without one, so
    // the test does not depend on timing.
    stage.EndMoveWait = [&](TManualResetEvent& event, std::chrono::milliseconds timeout) {
        limits.push_back(static_cast<long>(timeout.count()));
        event.WaitFor();
        return true;
    };
    stage.TravelPerMM = 100;
    ASSERT_TRUE(stage.Move(10, 20, 0));  // waits with the creation limit
    EXPECT_TRUE(stage.WaitEndMove());
    stage.Park();
    EXPECT_TRUE(stage.WaitEndMove());
    // Four waits: Move waits for the task before it with the initial 5000, WaitEndMove for the
    // motion, Park for that same motion, and the last for the parking. The motion's limit follows
    // the longer axis: 20 mm * 100 ms + 5000 ms = 7000 ms.
    EXPECT_EQ(limits, (std::vector<long>{5000, 2000 + 5000, 2000 + 5000, 13000}));
}

TEST_F(GizmoTest, TimeOutOfATaskInFlightIsReported) {
    stage.EndMoveWait = [](TManualResetEvent& event, std::chrono::milliseconds) {
        return event.IsSet();  // the clock has run out at once
    };
    // Closed before the move is queued, otherwise the worker could finish before the wait that
    // should time out.
    stage.CloseGate();
    ASSERT_TRUE(stage.Move(10, 10, 6));
    stage.WaitAtGate();
    EXPECT_FALSE(stage.WaitEndMove());
    // Code 0 tells a plain time-out from a task that failed.
    EXPECT_EQ(Errors(), QStringList{"ERROR: Waiting for End Move Timeout(5000 mS). Error code: 0"});
    // Needed before the test ends, as the stage's destructor waits for the task. The timed-out
    // move still completes and posts success.
    stage.OpenGate();
    EXPECT_EQ(Moved(1), (Posts{{6, 0}}));
}

TEST(GizmoOwnerTest, StageWithoutOwnerPostsNothing) {
    TMessageSink sink;
    TTestDevice device;
    device.ParentHandle = static_cast<uint64_t>(sink.Handle());
    {
        // The inner scope destroys the stage, and with it the worker, before the messages are
        // examined; no late post can then slip past the check.
        TScriptedStage stage;
        ASSERT_TRUE(stage.MoveWait(10, 10));
        ASSERT_TRUE(stage.Move(20, 20, 12));
    }  // the worker has ended
    QCoreApplication::processEvents();
    EXPECT_TRUE(sink.Messages().empty());
}

TEST(GizmoOwnerTest, OwnerChangeStampsTheInstrument) {
    TTestDevice device;
    // Zeroed so that any positive time afterwards must come from SetOwner.
    device.LastEventTime = 0;
    TGizmo stage(nullptr);
    stage.SetOwner(&device);
    EXPECT_EQ(stage.Owner(), &device);
    EXPECT_GT(device.LastEventTime.load(), 0);
}

struct TBatonCase {
    // Chooses the red side: X below the line if true, X above it if false. The line itself counts
    // as outside in both cases, as the rows with target 50 show.
    bool XRedLess;
    float Target;
    bool Asked;     // OnGetBaton before the move
    bool Released;  // OnReleaseBaton after it
};

class GizmoBatonTest : public GizmoTest, public ::testing::WithParamInterface<TBatonCase> {};

TEST_P(GizmoBatonTest, BatonIsAskedBeyondTheRedLineAndReleasedOutsideIt) {
    const TBatonCase c = GetParam();
    // The handlers run on the worker while the test thread reads the list, so both take this lock.
    std::mutex lock;
    std::vector<std::pair<std::string, std::thread::id>> calls;
    stage.XRed = 50;
    stage.XRedLess = c.XRedLess;
    stage.OnGetBaton = [&](TGizmo* expector) {
        EXPECT_EQ(expector, &stage);
        std::lock_guard guard(lock);
        calls.emplace_back("get", std::this_thread::get_id());
        return true;
    };
    stage.OnReleaseBaton = [&](TGizmo* holder) {
        EXPECT_EQ(holder, &stage);
        std::lock_guard guard(lock);
        calls.emplace_back("release", std::this_thread::get_id());
    };
    ASSERT_TRUE(stage.MoveWait(c.Target, 10));
    std::vector<std::string> expected;
    if (c.Asked) expected.push_back("get");
    if (c.Released) expected.push_back("release");
    std::lock_guard guard(lock);
    std::vector<std::string> names;
    for (const auto& [name, thread] : calls) {
        names.push_back(name);
        // Both handlers must run on the thread that drives the motors, not on the caller's.
        EXPECT_EQ(thread, stage.MotorThread());
    }
    EXPECT_EQ(names, expected);
}

INSTANTIATE_TEST_SUITE_P(RedZone, GizmoBatonTest,
                         ::testing::Values(TBatonCase{false, 60, true, false},
                                           TBatonCase{false, 50, false, true},
                                           TBatonCase{false, 40, false, true},
                                           TBatonCase{true, 40, true, false},
                                           TBatonCase{true, 50, false, true},
                                           TBatonCase{true, 60, false, true}));

TEST_F(GizmoTest, WithoutBatonHandlersTheRedZoneIsNotTested) {
    // Moves into the red zone and out again must succeed although no handler is there to grant or
    // take back the baton.
    stage.XRed = 50;
    EXPECT_TRUE(stage.MoveWait(60, 10));
    EXPECT_TRUE(stage.MoveWait(40, 10));
}

TEST(GizmoLifeTest, FreeingAnIdleStageEndsItsWorker) {
    auto stage = std::make_unique<TScriptedStage>();
    stage.reset();
    // The plain base class has no StopWorker call in a derived destructor, so its own has to end
    // the worker. A mistake here would show as a hang or an abort.
    auto base = std::make_unique<TGizmo>(nullptr);
    base.reset();
    SUCCEED();
}

TEST(GizmoLifeTest, FreeingABusyStageLetsTheTaskEndFirst) {
    auto stage = std::make_unique<TScriptedStage>();
    // The other thread empties the unique_ptr, so this thread must not read it meanwhile. The
    // object stays alive as long as the closed gate holds the worker.
    TScriptedStage* raw = stage.get();
    raw->CloseGate();
    ASSERT_TRUE(raw->Move(10, 10, 0));
    raw->WaitAtGate();
    // Freed on a second thread because the destructor blocks until the task ends, and only this
    // thread can open the gate.
    std::thread freeing([&] { stage.reset(); });
    raw->OpenGate();
    freeing.join();
    EXPECT_EQ(stage, nullptr);
}

TEST_F(GizmoTest, MovesFromThreeThreadsRunOneAtATime) {
    std::vector<std::thread> callers;
    std::atomic<int> succeeded{0};
    for (int i = 1; i <= 3; ++i)
        callers.emplace_back([&, i] {
            // Move waits for whichever task is in flight, so the three callers queue one after
            // another, in no fixed order.
            if (stage.Move(10.0f * i, 5, static_cast<unsigned>(100 + i)) && stage.WaitEndMove())
                ++succeeded;
        });
    for (auto& caller : callers) caller.join();
    EXPECT_EQ(succeeded, 3);
    const Posts moved = Moved(3);
    ASSERT_EQ(moved.size(), 3u);
    // Sorted before comparing, since the threads may run in any order.
    std::vector<WPARAM> followUps;
    for (const auto& [wParam, lParam] : moved) {
        followUps.push_back(wParam);
        EXPECT_EQ(lParam, 0);
    }
    std::sort(followUps.begin(), followUps.end());
    EXPECT_EQ(followUps, (std::vector<WPARAM>{101, 102, 103}));
    auto targets = stage.Targets();
    ASSERT_EQ(targets.size(), 3u);
    std::sort(targets.begin(), targets.end(), [](TPointF a, TPointF b) { return a.X < b.X; });
    EXPECT_EQ(targets, (std::vector<TPointF>{{10, 5}, {20, 5}, {30, 5}}));
    // The posts come in the order in which the tasks ran.
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(stage.Targets()[i].X, 10.0f * static_cast<float>(moved[i].first - 100));
}

TEST(GizmoBaseTest, BaseStageHasNoUpperLimitsAndCompletesAtOnce) {
    TMessageSink sink;
    TTestDevice device;
    device.ParentHandle = static_cast<uint64_t>(sink.Handle());
    TGizmo stage(nullptr);
    stage.SetOwner(&device);
    EXPECT_EQ(stage.XMax(), Inf);
    EXPECT_EQ(stage.YMax(), Inf);
    EXPECT_EQ(stage.YLoading(), Inf);
    EXPECT_EQ(stage.XLoading(), 0);
    EXPECT_FALSE(stage.Move(-1, 0, 1));
    EXPECT_TRUE(stage.Move(1e30f, 1e30f, 2));
    // Posts its follow-up like a real motion, so three messages are expected in all.
    EXPECT_TRUE(stage.Move(0, 0, 3));  // reached already: the base reports 0, 0
    stage.Park();
    ASSERT_TRUE(sink.PumpUntilMessages(3, WM_STAGEMOVED));
    std::vector<std::pair<WPARAM, LPARAM>> moved;
    for (const auto& m : sink.Messages()) moved.emplace_back(m.WParam, m.LParam);
    // Not filtered by message number, so a post of another kind would fail the comparison too.
    EXPECT_EQ(moved, (Posts{{2, 0}, {3, 0}, {0, 0}}));
}

TEST(GizmoBaseTest, LimitsClampAndReachability) {
    TScriptedStage stage;  // limits [0, 100] on both axes
    // The result has 1 for a corrected X and 2 for a corrected Y, so 3 means both. NaN counts as
    // out of range and becomes the lower limit 0.
    const struct {
        float X, Y;
        int Result;
        float CX, CY;
    } clamps[] = {{50, 50, 0, 50, 50},  {-5, 50, 1, 0, 50},     {50, 120, 2, 50, 100},
                  {200, -1, 3, 100, 0}, {NAN, 50, 1, 0, 50},   {0, 100, 0, 0, 100}};
    for (const auto& c : clamps) {
        // Copies, because EnsureLimits writes the corrected values back into its arguments.
        float x = c.X, y = c.Y;
        EXPECT_EQ(stage.EnsureLimits(x, y), c.Result) << c.X << ' ' << c.Y;
        EXPECT_EQ(x, c.CX);
        EXPECT_EQ(y, c.CY);
    }
    // The tolerance narrows the range on both sides: with 1 it is 1 to 99, edges included, so 0.5
    // is out; with 1.5 it ends at 98.5, so 99 is out.
    const struct {
        float X, Y, Tolerance;
        bool Reachable;
    } points[] = {{50, 50, 0, true},   {0, 0, 0, true},     {100, 100, 0, true}, {1, 50, 1, true},
                  {0.5f, 50, 1, false}, {99, 99, 1, true},  {99, 99, 1.5f, false}, {101, 50, 0, false}};
    for (const auto& p : points) {
        EXPECT_EQ(stage.IsPointReacheable(p.X, p.Y, p.Tolerance), p.Reachable) << p.X << ' ' << p.Y;
        EXPECT_EQ(stage.IsPointReacheable(TPointDouble(p.X, p.Y), p.Tolerance), p.Reachable);
    }
}

TEST(GizmoBaseTest, PropertiesKeepTheirValues) {
    TGizmo stage(nullptr);
    EXPECT_TRUE(stage.Connected);
    EXPECT_EQ(stage.XStep(), 0.1f);
    EXPECT_EQ(stage.YStep(), 0.1f);
    EXPECT_EQ(stage.GetParkTime(), 1000);
    EXPECT_EQ(stage.GetTravelTime(50), 0);
    stage.SetXpos(1.25f);  // 12.5 steps, halves to even
    // -3.5 steps round to the even -4.
    stage.SetYpos(-0.35f);
    EXPECT_EQ(stage.Position(), (TPoint{12, -4}));
    EXPECT_EQ(stage.XRaw(), 12);
    EXPECT_EQ(stage.YRaw(), -4);
    EXPECT_EQ(stage.Xpos(), 0);  // the base stage does not read its motors
    stage.SetSpeed(7);
    EXPECT_EQ(stage.XSpeed(), 7);
    EXPECT_EQ(stage.YSpeed(), 7);
    stage.SetYSpeed(3);
    // Speed still gives 7 after the Y speed changed, so it does not follow that axis.
    EXPECT_EQ(stage.Speed(), 7);
    EXPECT_EQ(stage.YSpeed(), 3);
    int changes = 0;
    stage.OnRawModeChange = [&](TGizmo* sender) {
        // The handler gets a null sender, so it can't reach the stage through its argument. The
        // new mode is already in force when it runs.
        EXPECT_EQ(sender, nullptr);
        EXPECT_TRUE(stage.RawMode());
        ++changes;
    };
    stage.SetRawMode(true);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(stage.GetDelta(1.5f, -2), TPointDouble(1.5, -2));
    EXPECT_EQ(stage.Dist(TPointDouble(0, 0), TPointDouble(3, 4)), 5.0f);
    EXPECT_FALSE(stage.LoadingDeckIsBusy());
}

}  // namespace
