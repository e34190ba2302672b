// The Basler driver while another thread acts on the world: a camera that
// vanishes while its grab waits out the exposure.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "BaslerTestSupport.h"

namespace zentrel {
namespace {

using BaslerThreadTest = test::TBaslerTest;

TEST_F(BaslerThreadTest, ACameraVanishingDuringAGrabEndsItAndLaterGrabsFailAtOnce) {
    // The exposure runs at its full length, so that the grab still waits when
    // the other thread gets to run however loaded the machine is; the
    // vanishing ends it at once.
    World({test::SmallBasler(1001, {"Mono8"}, true)}, true, 1.0);
    Start();
    TBaslerCamera* cam = Camera(1001);
    ASSERT_TRUE(cam);
    cam->SetExposure(cam->MaxExposure());  // 10 s
    const auto world = WorldCamera(1001);
    std::thread vanisher([&] {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (world->GrabsWaiting() == 0 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        world->Vanish();
    });
    ClearMessages();
    EXPECT_FALSE(cam->GetFrame());
    vanisher.join();
    EXPECT_EQ(Warnings.filter("Frame was not grabbed. Camera: 1001Try ").size(), 3);
    EXPECT_EQ(Errors().filter("Frame was not grabbed. Camera: 1001Try 4").size(), 1);
    EXPECT_TRUE(cam->BuffersIntact());
    EXPECT_FALSE(cam->GetFrame());
    EXPECT_FALSE(cam->SetFeatureFloat("Gain", 3.0));
}

}  // namespace
}  // namespace zentrel
