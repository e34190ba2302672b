// Two cameras grabbing on two threads while a GPIO pin is read: each answer
// comes on its own connection, so none waits for another camera's exposure.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <atomic>
#include <thread>

#include "SimHarness.h"
#include "SimSdkClient.h"

namespace zentrel {
namespace {

TEST(CameraThreads, NoGrabWaitsForAnotherCamerasExposure) {
    QTemporaryDir dir;
    test::TSimHarness sim;
    sim.World().OpenSdkSocket(dir.filePath("world"));
    test::TScopedEnv socket("ZENTREL_SIM_SOCKET", dir.filePath("world").toLocal8Bit());
    sim::TSdkConnection slow, fast;
    std::string payload;
    ASSERT_EQ(slow.Ask("CAM OPEN 40123458", payload), sim::TSdkAnswer::Ok);
    ASSERT_EQ(slow.Ask("CAM SET 40123458 ExposureTime 10000000", payload), sim::TSdkAnswer::Ok);  // 10 s
    ASSERT_EQ(fast.Ask("CAM OPEN 40123456", payload), sim::TSdkAnswer::Ok);
    ASSERT_EQ(fast.Ask("CAM SET 40123456 ExposureTime 1000", payload), sim::TSdkAnswer::Ok);

    std::atomic<bool> slowDone = false;
    std::thread slowGrab([&] {
        std::string frame;
        slow.Ask("CAM GRAB 40123458", frame);  // ended by the camera vanishing below
        slowDone = true;
    });
    auto& slowCamera = *sim.World().Cameras().Camera(40123458);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (slowCamera.GrabsWaiting() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(slowCamera.GrabsWaiting(), 1);

    std::thread fastGrab([&] {
        for (int i = 0; i < 3; ++i) {
            std::string frame;
            EXPECT_EQ(fast.Ask("CAM GRAB 40123456", frame), sim::TSdkAnswer::Ok);
        }
    });
    std::string pin;
    EXPECT_EQ(sim::AskWorld("GPIO R 0 1", pin), sim::TSdkAnswer::Ok);
    fastGrab.join();
    EXPECT_FALSE(slowDone) << "the other camera's frames and the pin waited for the 10 s exposure";
    slowCamera.Vanish();  // ends the long grab at once
    slowGrab.join();
}

}  // namespace
}  // namespace zentrel
