/*
 * Checks that a grab waiting on one thread holds up neither another camera nor the calls of other
 * threads, and that it ends when its camera vanishes. The world's time is stretched, so the slow
 * grab is still running while the test acts. Grabbing threads leave their results in atomics and
 * are joined before TearDown closes the handles.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "PxlStandIn.h"

namespace zentrel::test {
namespace {

using namespace pxl;

// Exposures last ten times their value: a grab of the longest exposure
// (2 s) takes 20 s unless something ends it.
class PxlThreads : public PxlWorld {
protected:
    sim::TSimOptions Options() const override {
        sim::TSimOptions options;
        options.TimeFactor = 10;
        return options;
    }

    // The exposure is set before the stream starts, so the first grab already lasts as long as
    // asked.
    THandle Streaming(uint32_t serial, float exposure) {
        const THandle handle = Open(serial);
        EXPECT_EQ(Set(handle, PxlFeatureExposure, {exposure}), PxlSuccess);
        EXPECT_EQ(pxl.SetStreamState(handle, PxlStreamStart), PxlSuccess);
        return handle;
    }
};

TEST_F(PxlThreads, AGrabInFlightOnACameraThatVanishesReturnsAtOnce) {
    const THandle handle = Streaming(Serial, 2.0f);
    std::atomic<int32_t> code{1};
    std::thread grabber([&] { code = Grab(handle).Code; });
    // Nothing waits for the grab to have begun. If the camera vanishes first, the grab fails with
    // the same code, so the result does not depend on which thread is quicker.
    Camera().Vanish();
    grabber.join();
    EXPECT_EQ(code, PxlNoCameraResponse);
    EXPECT_EQ(std::string(LastError(handle).Description).rfind("GONE", 0), 0u);
}

TEST_F(PxlThreads, TwoCamerasGrabOnTwoThreadsWhileAPinIsReadAndNoneWaitsForTheOther) {
    constexpr uint32_t Other = 714001235;
    sim->World().Cameras().Add(sim::PixelinkCamera(Other, "PL-Z741M", sim::TSimCameraRole::Laser, 1280, 1024));
    // In stretched time 2 s last 20 s and 0.001 s lasts 10 ms, which leaves the three fast grabs
    // ample time to finish during the slow one.
    const THandle slow = Streaming(Serial, 2.0f), fast = Streaming(Other, 0.001f);
    TDynamicLibrary gpio(ZENTREL_GPIO_STANDIN);
    const auto readRegister = gpio.Function<int (*)(int, int*, unsigned char)>("GPIO_LPC_R");
    ASSERT_NE(readRegister, nullptr);

    std::atomic<bool> slowDone{false};
    std::atomic<int32_t> slowCode{1};
    std::thread slowGrabber([&] {
        slowCode = Grab(slow).Code;
        slowDone = true;
    });
    std::thread fastGrabber([&] {
        for (int i = 0; i < 3; ++i) EXPECT_EQ(Grab(fast).Code, PxlSuccess);
    });
    for (int outputs : {0x5A, 0xA5, 0x3C}) {
        sim->World().GpioChip().Write(0x81, outputs, 1);
        int value = 0;
        EXPECT_EQ(readRegister(0x81, &value, 1), 0);
        EXPECT_EQ(value, outputs) << "the pins read through the chip's library";
    }
    fastGrabber.join();
    // Has to be checked before the camera vanishes, as that ends the slow grab.
    EXPECT_FALSE(slowDone) << "the fast camera's frames came while the slow one exposed";
    Camera().Vanish();  // ends the slow grab
    slowGrabber.join();
    EXPECT_EQ(slowCode, PxlNoCameraResponse);
}

}  // namespace
}  // namespace zentrel::test
