// Two instruments centring by PRAXIS at once: PRAXIS keeps its working data
// process-wide, so the second colony thread's search waits for the first
// one's end, and both finish. The second instrument has a stepper
// controller on a line of its own (moving the world's one stage) and the
// world's PixeLINK laser camera.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "FeedbackCentring.h"
#include "cameras/minimisers/principalaxis.h"

namespace zentrel {
namespace {

using namespace std::chrono_literals;

class PraxisCentringThreadsTest : public test::TCentringTest {
protected:
    void SetUp() override {
        StartPrincipalAxis();
        test::TCentringTest::SetUp();
        if (HasFatalFailure()) return;
        auto& motor = Sim->AddStepperLine("motor2");
        auto& relay = Sim->AddRelayLine("relay2", sim::TRelayRole::Lights);
        FSecondIni = std::make_unique<TIniFile>(Dir.filePath("second.ini"));
        FSecondIni->WriteString("Main", "MotorPort", motor.Path());
        FSecondIni->WriteInteger("Main", "MotorBaud", 7);
        FSecondIni->WriteString("Main", "RelayPort", relay.Path());
        FSecondIni->WriteInteger("Main", "RelayBaud", 13);
        Second = std::make_unique<TDevice>(std::make_unique<TVXM>(FSecondIni.get(), [] { return QStringList(); }));
        ASSERT_TRUE(Second->CreateLaserCamera(Camera(PxlLaserSerial)));
    }
    void TearDown() override {
        Second.reset();
        test::TCentringTest::TearDown();
        StopPrincipalAxis();
    }

    std::unique_ptr<TDevice> Second;

private:
    std::unique_ptr<TIniFile> FSecondIni;
};

// The first and last poll at which a camera's frame count grew.
struct TSpan {
    int Start = -1, Last = -1;
    void Grew(int poll) {
        if (Start < 0) Start = poll;
        Last = poll;
    }
};

TEST_F(PraxisCentringThreadsTest, TheSecondInstrumentWaitsForTheFirstAndBothFinish) {
    PlaceBeam(0.3, -0.2);
    Colonies({{5.0, 3.0, 1.5}});
    TGetColoniesThread* threads[2] = {&Thread(), Second->GetColonies.get()};
    const uint32_t serials[2] = {LaserSerial, PxlLaserSerial};
    for (TGetColoniesThread* t : threads) {
        t->maxTrys = 8;
        t->CenterMode = 5;
    }
    std::atomic<int> done{0};
    std::vector<std::thread> runs;
    int frames[2] = {WorldCamera(serials[0])->RenderedFrames(), WorldCamera(serials[1])->RenderedFrames()};
    TSpan spans[2];
    {
        // While another caller holds PRAXIS, neither search takes an image.
        TPraxisLock held;
        for (TGetColoniesThread* t : threads)
            runs.emplace_back([t, &done] {
                t->CenterByMode(5);
                ++done;
            });
        std::this_thread::sleep_for(300ms);
        for (int k = 0; k < 2; ++k) EXPECT_EQ(WorldCamera(serials[k])->RenderedFrames(), frames[k]) << k;
    }
    const auto patience = std::chrono::steady_clock::now() + 60s;
    for (int poll = 0; done < 2 && std::chrono::steady_clock::now() < patience; ++poll) {
        for (int k = 0; k < 2; ++k) {
            const int now = WorldCamera(serials[k])->RenderedFrames();
            if (now != frames[k]) spans[k].Grew(poll);
            frames[k] = now;
        }
        std::this_thread::sleep_for(1ms);
    }
    for (std::thread& r : runs) r.join();
    EXPECT_EQ(done, 2);
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(threads[k]->History.size(), 8u);
        EXPECT_GE(spans[k].Start, 0);
    }
    // One search's images all come before the other's.
    const TSpan& first = spans[0].Start <= spans[1].Start ? spans[0] : spans[1];
    const TSpan& second = spans[0].Start <= spans[1].Start ? spans[1] : spans[0];
    EXPECT_LE(first.Last, second.Start);
}

}  // namespace
}  // namespace zentrel
