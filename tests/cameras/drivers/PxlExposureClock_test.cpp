// The PixeLINK driver's exposure writes, 50 ms apart on the camera's clock:
// a setter thread waits on a manual clock that the test moves on.
#include <gtest/gtest.h>

#include <thread>

#include "PxlDriverSupport.h"

namespace zentrel {
namespace {

using namespace std::chrono_literals;

using PxlCameraClockTest = test::TPxlDriverTest;

TEST_F(PxlCameraClockTest, ExposureWritesAreFiftyMillisecondsApartOnTheCamerasClock) {
    TManualWaitClock clock;
    TPxlCamera& camera = Open(LaserSerial, &clock);
    NewWrites();
    const qsizetype before = SimCamera().Writes().size();
    std::thread setter([&] { camera.SetExposure(0.04f); });
    for (int pause = 0; pause < 3; ++pause) {
        // Counted while the setter waits: once the time moves on it may write again.
        ASSERT_TRUE(clock.WaitUntilWaiting(50ms)) << pause;
        EXPECT_EQ(SimCamera().Writes().size() - before, pause + 1) << "one write before each pause";
        clock.Advance(50ms);
    }
    setter.join();
    EXPECT_EQ(clock.Now(), 150ms);
    EXPECT_EQ(NewWrites(), QStringList(4, "7 0.04 flags=2"));
    EXPECT_FLOAT_EQ(camera.Exposure(), 0.04f);
    camera.SetExposure(0.04f);  // the exposure held: one write, no pause
    EXPECT_EQ(NewWrites(), QStringList{"7 0.04 flags=2"});
    EXPECT_EQ(clock.Now(), 150ms);
}

}  // namespace
}  // namespace zentrel
