// The move-and-shoot thread on the simulated instrument: the stepper stage
// moves, the plate camera of the first maker's stand-in takes the frame, and
// the callback comes on the main thread through the thread's own window.
#include "cameras/application/TakeImage.h"

#include <gtest/gtest.h>

#include <vector>

#include "../CameraInstrument.h"
#include "LowByteCamera.h"

namespace zentrel {
namespace {

using test::TLowByteCamera;

class TakeImageTest : public test::TCameraInstrumentTest {
protected:
    void SetUp() override {
        test::TCameraInstrumentTest::SetUp();
        Start(2);
    }
    void TearDown() override {
        Taker.reset();
        Cam.reset();
        test::TCameraInstrumentTest::TearDown();
    }
    void Start(uint8_t model) {
        Taker.reset();
        Cam = std::make_unique<TLowByteCamera>(Device.get(), Camera(PlateSerial), model);
        Cam->Gear = Stage.get();
        Taker = std::make_unique<TTakeImage>(Device.get());
        Taker->Gear = Stage.get();
    }
    // A request whose callback records the frame and whether it ran on the
    // main thread.
    void Request(double x, double y, TImageData* frame) {
        Taker->Take(x, y, Cam.get(), frame, [this](TImageData* done) {
            CalledBack.push_back(done);
            OnMainThread = OnMainThread && IsMainThread();
        });
    }
    bool WaitForCallBacks(size_t count) {
        return test::ProcessEventsUntil([&] { return CalledBack.size() >= count; });
    }
    // A frame sized and filled so that a failed take shows.
    static void Prefill(TImageData& frame) {
        frame.SetFrameSize(4, 3);
        frame.Erase(7);
        frame.Error = 9;
    }

    // The frames the requests fill live as long as the fixture, so a thread
    // still taking when a test's wait gives up never writes into freed memory.
    TImageData Frame, Second;
    std::unique_ptr<TLowByteCamera> Cam;
    std::unique_ptr<TTakeImage> Taker;
    std::vector<TImageData*> CalledBack;  // main thread only
    bool OnMainThread = true;
};

TEST_F(TakeImageTest, CallsBackOnTheMainThreadWithTheWorldsPictureThere) {
    Sim->World().Stage().SetSwitch(sim::TSimSwitch::PlateLight, true);
    Request(20, 30, &Frame);
    ASSERT_TRUE(WaitForCallBacks(1));
    EXPECT_TRUE(OnMainThread);
    EXPECT_EQ(CalledBack[0], &Frame);
    EXPECT_EQ(Frame.Error, 0);
    EXPECT_NEAR(Stage->Xpos(), 20, 0.1);
    EXPECT_NEAR(Stage->Ypos(), 30, 0.1);
    EXPECT_EQ(Device->PlateLightOns, 0);  // only the two-sided instrument switches it on
    // The picture the camera sees there (the world renders without noise).
    TImageData there;
    ASSERT_TRUE(Cam->Take(&there));
    EXPECT_EQ(Frame.Width(), Cam->Width());
    EXPECT_EQ(Frame.bwimage, there.bwimage);
    EXPECT_GT(Frame.Integral(), 0);
}

TEST_F(TakeImageTest, AFailedMoveGivesErrorOneAndABlackFrame) {
    Motor->SetSilent(true);
    Scale = 0.2;
    Prefill(Frame);
    Request(20, 30, &Frame);
    ASSERT_TRUE(WaitForCallBacks(1));
    EXPECT_TRUE(OnMainThread);
    EXPECT_EQ(Frame.Error, 1);
    EXPECT_EQ(Frame.bwimage, std::vector<uint8_t>(12, 0));
    EXPECT_EQ(Frame.cimage[0], TRGB48{});
    EXPECT_EQ(Cam->Grabs, 0);
}

TEST_F(TakeImageTest, AVanishedCameraGivesErrorTwo) {
    WorldCamera(PlateSerial)->Vanish();
    Prefill(Frame);
    Request(20, 30, &Frame);
    ASSERT_TRUE(WaitForCallBacks(1));
    EXPECT_EQ(Frame.Error, 2);
    EXPECT_EQ(Cam->Processed, 0);
}

TEST_F(TakeImageTest, TheTwoSidedInstrumentSwitchesThePlateLightOnBeforeTheFrame) {
    Start(5);
    Request(20, 30, &Frame);
    ASSERT_TRUE(WaitForCallBacks(1));
    EXPECT_EQ(Frame.Error, 0);
    EXPECT_EQ(Device->PlateLightOns, 1);
}

TEST_F(TakeImageTest, ANewRequestDuringOneInFlightIsServedInTurn) {
    Request(20, 30, &Frame);
    Request(40, 10, &Second);
    ASSERT_TRUE(WaitForCallBacks(1));
    test::ProcessEventsUntil([&] { return CalledBack.back() == &Second; });
    EXPECT_TRUE(OnMainThread);
    ASSERT_LE(CalledBack.size(), 2u);
    EXPECT_EQ(CalledBack.back(), &Second);
    EXPECT_EQ(Second.Error, 0);
    EXPECT_NEAR(Stage->Xpos(), 40, 0.1);
    EXPECT_NEAR(Stage->Ypos(), 10, 0.1);
}

TEST_F(TakeImageTest, ARequestWithoutACallBackIsTakenQuietly) {
    Prefill(Frame);
    Taker->Take(20, 30, Cam.get(), &Frame, nullptr);
    ASSERT_TRUE(test::ProcessEventsUntil([&] { return Cam->Processed == 1; }));
    Taker.reset();  // ends with nothing left to call back
    EXPECT_EQ(Frame.Error, 0);
}

}  // namespace
}  // namespace zentrel
