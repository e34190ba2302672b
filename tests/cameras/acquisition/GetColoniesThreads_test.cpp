// The colony thread against the main thread and the instrument's own
// threads: Kill while the scan is busy, Kill while the scan waits for the
// main thread to add its sample, a stage that fails a move, a laser camera
// that vanishes, a pass that raises, and a whole scan.
#include "cameras/acquisition/UGetColoniesThread.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "ColonyInstrument.h"
#include "ScriptedDialogs.h"
#include "core/threads/WaitClock.h"
#include "platform/Exceptions.h"

namespace zentrel {
namespace {

using namespace std::chrono_literals;

const std::vector<sim::TSimDisc> ThreeColonies = {{-10, 5, 1.5}, {12, -8, 2}, {3, 20, 1}};
const QString KillQuestion = "Kill TimeOut. Keep waiting?";

// A stage of no hardware whose n-th move raises the given error.
class TRaisingStage final : public TGizmo {
public:
    TRaisingStage(int n, std::function<void()> raise) : TGizmo(nullptr), FLeft(n), FRaise(std::move(raise)) {}
    ~TRaisingStage() override { StopWorker(); }
    bool Move(float x, float y, unsigned EndMoveMessage) override {
        if (--FLeft == 0) FRaise();
        return TGizmo::Move(x, y, EndMoveMessage);
    }

private:
    int FLeft;
    std::function<void()> FRaise;
};

class GetColoniesThreadsTest : public test::TColonyInstrumentTest {
protected:
    void SetUp() override {
        TColonyInstrumentTest::SetUp();
        if (HasFatalFailure()) return;
        Thread().maxTrys = 1;
    }

    int Count(unsigned msg) const {
        int n = 0;
        for (const test::TRecordedMessage& m : Sink.Messages()) n += m.Msg == msg;
        return n;
    }
    // Whether the log shows the text once, within a patience (the logger
    // hands its lines on from a thread of its own).
    bool LogShows(const QString& text) {
        test::ProcessEventsUntil([&] { return !Log().filter(text).isEmpty(); }, 10s);
        return Log().filter(text).size() == 1;
    }
    LPARAM LastFinished() const {
        LPARAM l = -1;
        for (const test::TRecordedMessage& m : Sink.Messages())
            if (m.Msg == WM_SCANFINISHED) l = m.LParam;
        return l;
    }

    // A second colony thread of the instrument whose Kill waits on a manual
    // clock, and the laser camera's driver held by another thread so that
    // the thread's final image waits for it.
    struct TBlockedScan {
        std::shared_ptr<TManualWaitClock> Clock = std::make_shared<TManualWaitClock>();
        std::unique_ptr<TGetColoniesThread> Thread;
        std::thread Holder;
        TManualResetEvent Held, Release;
        ~TBlockedScan() {
            Release.SetEvent();
            if (Holder.joinable()) Holder.join();
        }
    };
    void StartBlockedScan(TBlockedScan& b, const sim::TSimDisc& colony) {
        Colonies({colony});
        b.Thread = std::make_unique<TGetColoniesThread>(Instrument.get(), false, b.Clock);
        b.Thread->Gear = Instrument->Gear();
        b.Thread->maxTrys = 1;
        TVideoDevice* driver = Camera(LaserSerial);
        b.Holder = std::thread([&b, driver] {
            driver->Acquire();
            b.Held.SetEvent();
            b.Release.WaitFor(60s);
            driver->Release();
        });
        ASSERT_TRUE(b.Held.WaitFor(10s));
        const int moved = Count(WM_STAGEMOVED);
        b.Thread->Run(Instrument->Plate.get(), 0.1, 0, 0, false, false);
        // The stage's second task, the move to the best position, follows
        // every check of Killed before the final image.
        ASSERT_TRUE(Sink.PumpUntilMessages(moved + 2, WM_STAGEMOVED, 60s));
    }
    void Unblock(TBlockedScan& b) {
        b.Release.SetEvent();
        if (b.Holder.joinable()) b.Holder.join();
    }
};

TEST_F(GetColoniesThreadsTest, AWholeScanAddsItsSamplesOnTheMainThread) {
    Colonies(ThreeColonies);
    Scan();
    EXPECT_EQ(Instrument->Plate->Count(), 3);
    EXPECT_EQ(Count(WM_SAMPLECAPTURED), 3);
    EXPECT_EQ(LastFinished(), 0);
    EXPECT_FALSE(Thread().Running);
}

TEST_F(GetColoniesThreadsTest, KillAsksEveryFiveSecondsUntilTheScanEnds) {
    TBlockedScan b;
    StartBlockedScan(b, ThreeColonies[0]);
    test::TScriptedDialogs dialogs({mrYes, mrYes});
    std::thread clock([&] {
        EXPECT_TRUE(b.Clock->AdvanceWhenWaiting(5000ms));
        EXPECT_TRUE(b.Clock->AdvanceWhenWaiting(5000ms));
        // The third slice: the scan gets its image, finds the kill holding
        // the hand-over and ends.
        EXPECT_TRUE(b.Clock->WaitUntilWaiting(5000ms));
        Unblock(b);
    });
    b.Thread->Kill();
    clock.join();
    EXPECT_EQ(dialogs.Texts(), (QStringList{KillQuestion, KillQuestion}));
    EXPECT_FALSE(b.Thread->Running);
    EXPECT_TRUE(b.Thread->Ready.IsSet());
    EXPECT_TRUE(LogShows("Critical Section is busy. Terminating Colony Loop"));
    EXPECT_TRUE(Sink.PumpUntilMessages(1, WM_SCANFINISHED));
    EXPECT_EQ(Instrument->Plate->Count(), 0);
    b.Thread.reset();
}

TEST_F(GetColoniesThreadsTest, KillAnsweredNoLeavesTheThreadUnusable) {
    TBlockedScan b;
    StartBlockedScan(b, ThreeColonies[0]);
    test::TScriptedDialogs dialogs({mrNo});
    std::thread clock([&] { EXPECT_TRUE(b.Clock->AdvanceWhenWaiting(5000ms)); });
    b.Thread->Kill();
    clock.join();
    EXPECT_EQ(dialogs.Texts(), QStringList{KillQuestion});
    EXPECT_TRUE(b.Thread->Running);
    EXPECT_TRUE(LogShows("Colony thread did not stop"));
    // A later run does nothing.
    b.Thread->Run(Instrument->Plate.get(), 0.1, 3, 0, false, false);
    EXPECT_EQ(b.Thread->CenterMode, 0);
    Unblock(b);
    // The thread ends its scan without adding the sample, and the
    // destructor waits for it.
    b.Thread.reset();
    EXPECT_EQ(Instrument->Plate->Count(), 0);
}

TEST_F(GetColoniesThreadsTest, KillWhileTheScanWaitsToAddItsSampleLetsTheSampleIn) {
    Colonies({ThreeColonies[0]});
    test::TScriptedDialogs dialogs;
    Thread().Run(Instrument->Plate.get(), 0.1, 0, 0, false, false);
    // The main thread answers no event until the scan waits for it.
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (!Thread().HandingOver() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
    ASSERT_TRUE(Thread().HandingOver());
    Thread().Kill();
    EXPECT_FALSE(Thread().Running);
    EXPECT_EQ(Instrument->Plate->Count(), 1);
    EXPECT_TRUE(dialogs.Texts().isEmpty());
    EXPECT_TRUE(Sink.PumpUntilMessages(1, WM_SCANFINISHED));
    EXPECT_EQ(Count(WM_SAMPLECAPTURED), 1);
}

TEST_F(GetColoniesThreadsTest, AStallingStageSkipsEachColonyWithOneLine) {
    Colonies(ThreeColonies);
    Scale = 0.2;
    Motor->SetSilent(true);
    Scan();
    const QStringList skipped = Log().filter("skipped");
    EXPECT_EQ(skipped.size(), 3) << skipped.join("\n").toStdString();
    EXPECT_EQ(skipped.filter("the stage did not reach it").size(), 3);
    EXPECT_EQ(Instrument->Plate->Count(), 0);
    EXPECT_EQ(Count(WM_SAMPLECAPTURED), 0);
    EXPECT_EQ(LastFinished(), 0);
}

TEST_F(GetColoniesThreadsTest, ALaserCameraThatVanishesSkipsTheColoniesLeft) {
    Colonies(ThreeColonies);
    const int finished = Count(WM_SCANFINISHED) + 1;
    Thread().Run(Instrument->Plate.get(), 0.1, 0, 0, false, false);
    ASSERT_TRUE(Sink.PumpUntilMessages(1, WM_SAMPLECAPTURED, 60s));
    WorldCamera(LaserSerial)->Vanish();
    ASSERT_TRUE(Sink.PumpUntilMessages(finished, WM_SCANFINISHED, 60s));
    const int samples = Instrument->Plate->Count();
    EXPECT_GE(samples, 1);
    EXPECT_EQ(Log().filter("skipped: the laser camera gave no image").size(), 3 - samples);
    EXPECT_EQ(LastFinished(), 0);
}

TEST_F(GetColoniesThreadsTest, APassThatRaisesEndsTheScanWithOneLine) {
    const struct {
        const char* Name;
        std::function<void()> Raise;
        QString Line;
    } cases[] = {
        {"program error", [] { throw Exception("Stage gone"); }, "Main Loop Error: Stage gone"},
        {"other error", [] { throw std::out_of_range("no such axis"); }, "Main Loop Error: no such axis"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The third move (to the second colony) raises.
        Instrument.reset();
        Instrument = std::make_unique<TDevice>(std::make_unique<TRaisingStage>(3, c.Raise));
        Instrument->ParentHandle = static_cast<uint64_t>(Sink.Handle());
        Instrument->Dot_Per_MM = 9.11;
        Instrument->LaserPositionX = 81.34f;
        Instrument->LaserPositionY = 94.24f;
        ASSERT_TRUE(Instrument->CreateLaserCamera(Camera(LaserSerial)));
        Thread().maxTrys = 1;
        Colonies(ThreeColonies);
        ClearMessages();
        Scan();
        EXPECT_EQ(Log().filter("Main Loop Error").size(), 1);
        EXPECT_TRUE(Log().filter("Main Loop Error").value(0).endsWith(c.Line));
        EXPECT_EQ(Instrument->Plate->Count(), 1);
        EXPECT_EQ(LastFinished(), 0);
    }
}

}  // namespace
}  // namespace zentrel
