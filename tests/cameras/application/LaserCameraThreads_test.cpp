// The laser camera in live view while the window and the colony thread
// change its settings: each frame follows the zoom asked before it, and the
// settings written from other threads while frames are taken are read
// without a race (the suite runs under ThreadSanitizer).
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "../CameraInstrument.h"
#include "cameras/application/LaserCamera.h"
#include "platform/ThreadHandoff.h"

namespace zentrel {
namespace {

using namespace std::chrono_literals;

class LaserCameraThreadsTest : public test::TCameraInstrumentTest {
protected:
    void TearDown() override {
        Laser.reset();
        test::TCameraInstrumentTest::TearDown();
    }
    std::unique_ptr<TLaserCamera> Laser;
};

TEST_F(LaserCameraThreadsTest, LiveFramesFollowTheZoomWhileSettingsChangeOnOtherThreads) {
    Laser = std::make_unique<TLaserCamera>(Device.get(), Camera(PxlLaserSerial), 2, false);
    std::atomic<bool> stop{false};
    // The colony thread: thresholds, spot, offset and the laser's point.
    std::thread colony([&] {
        for (int i = 0; !stop; ++i) {
            Laser->LaserThresholdLow = i % 50;
            Laser->LaserThresholdHigh = 200 + i % 56;
            Laser->SetLaserDiameter(0.2 + 0.01 * (i % 20));
            Laser->TempRadius = i % 30;
            Laser->UseCenterOffset = i % 2 == 0;
            Laser->SetCenterOffsetInMM(TPointDouble(0.01 * (i % 7), -0.01 * (i % 5)));
            EXPECT_TRUE(std::isfinite(Laser->CenterInfo().X));
            std::this_thread::yield();
        }
    });
    const int sides[] = {0, 128, 256, 0, 512};  // by zoom, the second maker's table
    int frames = 0;
    for (int zoom : {1, 2, 4, 2, 1, 4}) {
        Laser->NewZoom = zoom;
        Laser->Shoot();
        // The live-view thread runs at idle priority: on a loaded machine it may wait.
        ASSERT_TRUE(Sink.PumpUntilMessages(++frames, WM_CAMERAFRAME, 60s));
        TImageData& live = *Laser->ImageOff;
        TakeOver(&live);
        EXPECT_EQ(live.Width(), sides[zoom]) << zoom;
        EXPECT_EQ(live.Info.CameraID, LaserCameraID);
        SetNewImage(live, false);
    }
    stop = true;
    colony.join();
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join('\n').toStdString();
}

}  // namespace
}  // namespace zentrel
