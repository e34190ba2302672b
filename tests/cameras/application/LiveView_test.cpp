// The live view and the frames taken on other threads: Shoot, Pause and
// Play, the hand-over of the live image to the window through
// WM_CAMERAFRAME and its NewImage flag, and a camera vanishing mid-grab. The
// plate camera of the first maker's stand-in on the simulated instrument.
#include <gtest/gtest.h>

#include <thread>

#include "../CameraInstrument.h"
#include "LowByteCamera.h"
#include "cameras/application/Idle.h"
#include "platform/ThreadHandoff.h"

namespace zentrel {
namespace {

using namespace std::chrono_literals;
using test::TLowByteCamera;

// The live-view thread runs at idle priority: on a machine busy with other
// work it gets the processor only now and then, so its frames are awaited
// with a patience far beyond their time.
constexpr auto LivePatience = 60s;

class LiveViewTest : public test::TCameraInstrumentTest {
protected:
    void SetUp() override {
        test::TCameraInstrumentTest::SetUp();
        Cam = std::make_unique<TLowByteCamera>(Device.get(), Camera(PlateSerial), 2);
    }
    void TearDown() override {
        Cam.reset();
        test::TCameraInstrumentTest::TearDown();
    }
    int Frames() const {
        int n = 0;
        for (const test::TRecordedMessage& m : Sink.Messages()) n += m.Msg == WM_CAMERAFRAME;
        return n;
    }
    // What the window does with the live image it was sent.
    void ShowLiveImage() {
        TakeOver(Cam->ImageOff.get());
        SetNewImage(*Cam->ImageOff, false);
    }
    // Pumps the events for a while: what arrives in that time is there after.
    void Settle(std::chrono::milliseconds time = 200ms) {
        Sink.PumpUntilMessages(1000, WM_CAMERAFRAME, time);
    }

    std::unique_ptr<TLowByteCamera> Cam;
};

TEST_F(LiveViewTest, EachShootGivesOneFramePostedToTheWindow) {
    Cam->Shoot();
    ASSERT_TRUE(Sink.PumpUntilMessages(1, WM_CAMERAFRAME, LivePatience));
    const test::TRecordedMessage m = Sink.Messages().back();
    EXPECT_EQ(m.WParam, reinterpret_cast<WPARAM>(Cam->ImageOff.get()));
    EXPECT_EQ(m.LParam, 0);
    ShowLiveImage();
    EXPECT_EQ(Cam->ImageOff->Width(), Cam->Width());
    EXPECT_EQ(Cam->ImageOff->Camera, Cam->Cam());
    Cam->Shoot();
    ASSERT_TRUE(Sink.PumpUntilMessages(2, WM_CAMERAFRAME, LivePatience));
    Settle();
    EXPECT_EQ(Frames(), 2);
    EXPECT_EQ(Cam->Processed, 2);
}

TEST_F(LiveViewTest, TwoShootsDuringAGrabGiveOneMoreFrame) {
    TManualResetEvent gate;
    Cam->Gate = &gate;
    Cam->Shoot();
    ASSERT_TRUE(Cam->Entered.WaitFor(LivePatience));
    Cam->Shoot();
    Cam->Shoot();
    gate.SetEvent();
    ASSERT_TRUE(Sink.PumpUntilMessages(1, WM_CAMERAFRAME, LivePatience));
    ShowLiveImage();
    ASSERT_TRUE(Sink.PumpUntilMessages(2, WM_CAMERAFRAME, LivePatience));
    Settle();
    EXPECT_EQ(Cam->Grabs, 2);
    EXPECT_EQ(Frames(), 2);
}

TEST_F(LiveViewTest, NoDeviceModeShootsNothing) {
    NoGizmoMode = true;
    Cam->Shoot();
    Settle();
    EXPECT_EQ(Cam->Grabs, 0);
    EXPECT_EQ(Frames(), 0);
}

TEST_F(LiveViewTest, APausedCameraKeepsItsShootUntilPlay) {
    Cam->Pause();
    Cam->Shoot();
    Settle();
    EXPECT_EQ(Cam->Grabs, 0);
    Cam->Play();
    ASSERT_TRUE(Sink.PumpUntilMessages(1, WM_CAMERAFRAME, LivePatience));
    EXPECT_EQ(Cam->Grabs, 1);
}

TEST_F(LiveViewTest, ALiveFrameIsDroppedWhileTheWindowHasNotShownTheLastAndTheLastIsAnnouncedAgain) {
    Cam->Shoot();
    ASSERT_TRUE(Sink.PumpUntilMessages(1, WM_CAMERAFRAME, LivePatience));
    const std::vector<uint8_t> shown = Cam->ImageOff->bwimage;
    Cam->Shoot();
    ASSERT_TRUE(Sink.PumpUntilMessages(2, WM_CAMERAFRAME, LivePatience));
    EXPECT_EQ(Cam->Grabs, 2);
    EXPECT_EQ(Cam->Processed, 1);
    EXPECT_EQ(Sink.Messages()[1].WParam, Sink.Messages()[0].WParam);
    ShowLiveImage();
    EXPECT_EQ(Cam->ImageOff->bwimage, shown);
    Cam->Shoot();
    ASSERT_TRUE(Sink.PumpUntilMessages(3, WM_CAMERAFRAME, LivePatience));
    EXPECT_EQ(Cam->Processed, 2);
}

TEST_F(LiveViewTest, AFrameForACallerOnAnotherThreadShowsLiveUnlessThePreviousIsPending) {
    TImageData first, second;
    std::thread([&] { EXPECT_TRUE(Cam->Take(&first)); }).join();
    ASSERT_TRUE(Sink.PumpUntilMessages(1, WM_CAMERAFRAME, LivePatience));
    ShowLiveImage();
    EXPECT_EQ(Cam->ImageOff->bwimage, first.bwimage);
    EXPECT_EQ(Cam->ImageOff->Info.Exposure, first.Info.Exposure);
    SetNewImage(*Cam->ImageOff, true);  // the window is behind
    Cam->Cam()->SetExposure(Cam->Exposure() * 2);
    std::thread([&] { EXPECT_TRUE(Cam->Take(&second)); }).join();
    ASSERT_TRUE(Sink.PumpUntilMessages(2, WM_CAMERAFRAME, LivePatience));
    EXPECT_NE(second.Info.Exposure, first.Info.Exposure);
    EXPECT_EQ(Cam->ImageOff->Info.Exposure, first.Info.Exposure);  // not rewritten while pending
}

TEST_F(LiveViewTest, ACameraVanishingMidGrabFailsTheTakeAndPostsNothing) {
    Cam->SetExposure(5.0f);  // the grab lasts 50 ms of the world's time
    TImageData frame;
    frame.Error = 7;
    bool taken = true;
    std::thread caller([&] { taken = Cam->Take(&frame); });
    ASSERT_TRUE(Cam->Entered.WaitFor(LivePatience));
    std::this_thread::sleep_for(10ms);
    WorldCamera(PlateSerial)->Vanish();
    caller.join();
    EXPECT_FALSE(taken);
    EXPECT_EQ(frame.Error, 2);
    EXPECT_EQ(Cam->Processed, 0);
    EXPECT_FALSE(NewImagePending(*Cam->ImageOff));  // the live image as it was
    EXPECT_TRUE(Cam->ImageOff->bwimage.empty());
    Settle();
    EXPECT_EQ(Frames(), 0);
    EXPECT_FALSE(Log().filter("Frame was not grabbed. Camera: " + QString::number(PlateSerial)).isEmpty())
        << Log().join("\n").toStdString();
    // The live view goes on failing quietly and still ends.
    Cam->Shoot();
    Settle();
    EXPECT_EQ(Frames(), 0);
    Cam.reset();
}

TEST_F(LiveViewTest, TheLiveThreadRunsAtIdlePriority) {
    Cam->Shoot();
    ASSERT_TRUE(Sink.PumpUntilMessages(1, WM_CAMERAFRAME, LivePatience));
    // SCHED_IDLE needs no privilege on Linux.
    EXPECT_TRUE(Cam->Idle->IdleScheduling());
}

}  // namespace
}  // namespace zentrel
