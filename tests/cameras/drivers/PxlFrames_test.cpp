// Frames through the PixeLINK driver: one-byte frames widened, two-byte
// frames swapped into whole samples, and the grab's faults with their tries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "PxlDriverSupport.h"
#include "cameras/CameraFrame.h"
#include "cameras/SimCameras.h"
#include "cameras/drivers/PxlFrameSamples.h"

namespace zentrel {
namespace {

using PxlFrameTest = test::TPxlDriverTest;

// The default laser camera's settings, its stored settings selecting the
// two-byte format when `twoByte`.
sim::TSimCameraSettings LaserSettings(bool twoByte) {
    // The last of the default cameras is the one with the serial LaserSerial, which the fixture
    // opens when no serial is given.
    sim::TSimCameraSettings settings = sim::DefaultCameras().back();
    // Value 1 within the range 0 to 1. The driver picks the format up at its opening, where
    // fPixelFormat becomes 1.
    if (twoByte) settings.Stored = {sim::FloatsFeature("22", {1}, {0}, {1})};
    return settings;
}

TEST_F(PxlFrameTest, EightBitFramesAreWidenedWithTheirTwoHundredFiftyFivesCounted) {
    const sim::TSimCameraSettings settings = LaserSettings(false);
    TPxlCamera& camera = Open();
    camera.SetExposure(0.2f);
    ASSERT_TRUE(camera.GetFrame());
    // Rendered after the grab, from the features as the camera holds them then, so the exposure
    // just set is included. The fixture sets the noise to 0; otherwise two renderings could not be
    // compared sample by sample.
    const sim::TSimFrame expected = sim::RenderCameraFrame(Sim->World(), settings, SimCamera().Features());
    // Ends the test on a size mismatch, because the next line reads as many samples from Buf as
    // the expected frame has.
    ASSERT_EQ(expected.Width * expected.Height, camera.Width() * camera.Height());
    const std::vector<uint16_t> samples(camera.Buf, camera.Buf + expected.Pixels.size());
    EXPECT_TRUE(std::equal(samples.begin(), samples.end(), expected.Pixels.begin()));
    const auto saturated = std::count(expected.Pixels.begin(), expected.Pixels.end(), 255);
    // Guards the comparison below, which would also hold for 0 against 0.
    EXPECT_GT(saturated, 0) << "the exposure saturates some pixels";
    EXPECT_EQ(camera.Overflowcount, uint32_t(saturated));
    EXPECT_EQ(camera.Maxvalue, 255);
    EXPECT_FALSE(camera.fStreaming) << "the stream runs only inside the grab";
    EXPECT_TRUE(camera.BuffersIntact());
}

TEST_F(PxlFrameTest, StoredTwoByteSettingsGiveWholeByteSwappedSamples) {
    const sim::TSimCameraSettings settings = LaserSettings(true);
    // Must precede Open, which takes the pixel format from the camera's stored settings.
    Sim->World().Cameras().Add(settings);
    TPxlCamera& camera = Open();
    ASSERT_EQ(camera.fPixelFormat, 1u);
    EXPECT_EQ(camera.PixelSize(), 2);
    EXPECT_EQ(camera.PixelBitSize(), 16);
    EXPECT_EQ(camera.Maxpixelbitsize(), 16);
    camera.SetExposure(0.05f);
    ASSERT_TRUE(camera.GetFrame());
    const sim::TSimFrame expected = sim::RenderCameraFrame(Sim->World(), settings, SimCamera().Features());
    const std::vector<uint16_t> samples(camera.Buf, camera.Buf + expected.Pixels.size());
    EXPECT_TRUE(std::equal(samples.begin(), samples.end(), expected.Pixels.begin()));
    // A value above 0x100 also needs the high byte, so it shows that the two bytes were joined and
    // not just one of them kept.
    EXPECT_GT(*std::max_element(samples.begin(), samples.end()), 0x100) << "no black frame";
    EXPECT_EQ(camera.Overflowcount, uint32_t(std::count(samples.begin(), samples.end(), 0xFFFF)));
    EXPECT_EQ(camera.Maxvalue, 0xFFFF);
    EXPECT_TRUE(camera.BuffersIntact());
}

// Each faulty grab uses up one of the faults set, so the faults left over tell how often the
// driver tried. Most failures are tried three times, while a vanished camera and an ended stream
// give up at once. Success after a failure leaves no error line.
TEST_F(PxlFrameTest, FaultsEndTheGrabAfterItsTries) {
    constexpr int Plenty = 5;  // more faulty grabs than the driver tries
    const struct {
        const char* Name;
        sim::TSimCameraFaults Faults;
        bool Vanish;
        bool Result;
        // Compared for the cases that set faults; the vanished camera uses none up, so its number
        // is not checked.
        int Tries;  // grabs the faults saw
        QStringList Errors;
    } cases[] = {
        {"vanished", {}, true, false, 1, {"ERROR: Camera Error: There is no response from the camera"}},
        {"time-out", {.TimeOuts = Plenty}, false, false, 3,
         {"ERROR: Camera Error: Timeout waiting for the camera to respond."}},
        {"bad frame size", {.ShortFrames = Plenty}, false, false, 3, {"ERROR: Camera Error: ApiBadFrameSizeError"}},
        {"invalid frame", {.BadStatus = Plenty}, false, false, 3,
         {"ERROR: Camera Error: The camera returned an invalid frame (image)"}},
        {"garbled reply", {.Corrupt = Plenty}, false, false, 3,
         {"ERROR: Camera Error: The camera returned an invalid frame (image)"}},
        {"a failure then success", {.TimeOuts = 1}, false, true, 2, {}},
        {"stream ended, not retried", {.NextCode = 0x80000012}, false, false, 1,
         {"ERROR: Camera Error: Application requested streaming termination"}},
        {"another code, retried", {.NextCode = 0x80000009}, false, true, 2, {}},
    };
    // The error list runs on through all cases, so each one compares only the lines added since
    // the last.
    qsizetype errorsSeen = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Sim->World().Cameras().Add(LaserSettings(false));  // a fresh camera
        TPxlCamera& camera = Open();
        ASSERT_FALSE(camera.NoCamera());
        SimCamera().SetFaults(c.Faults);
        if (c.Vanish) SimCamera().Vanish();
        // The sum of all faults before the grab, with a pending code counted as one because it is
        // given once.
        const int before = c.Faults.TimeOuts + c.Faults.ShortFrames + c.Faults.BadStatus + c.Faults.Corrupt +
                           (c.Faults.NextCode ? 1 : 0);
        EXPECT_EQ(camera.GetFrame(), c.Result);
        if (!c.Vanish) {
            const sim::TSimCameraFaults left = SimCamera().Faults();
            const int after = left.TimeOuts + left.ShortFrames + left.BadStatus + left.Corrupt + (left.NextCode ? 1 : 0);
            // A good grab uses no fault and is added by hand. Five time-outs with two left give 5
            // - 2 + 0 = 3 tries; one time-out followed by success gives 1 - 0 + 1 = 2.
            EXPECT_EQ(before - after + (c.Result ? 1 : 0), c.Tries);
        }
        EXPECT_EQ(Errors().mid(errorsSeen), c.Errors);
        errorsSeen = Errors().size();
        EXPECT_FALSE(camera.fStreaming);
        EXPECT_TRUE(camera.BuffersIntact());
        // Frees the driver's camera before the next round puts a fresh simulated one under the
        // same serial.
        Cameras.clear();
    }
}

TEST(PxlFrameSamples, WideningAndSwappingInPlace) {
    // Six samples of room for six bytes, which fill only the first three samples. Widened from the
    // front, sample 0 would overwrite byte 1, the 255, before it was read, so the order of the
    // work matters.
    std::vector<uint16_t> buffer(6, 0xEEEE);
    const uint8_t bytes[] = {0, 255, 7, 255, 1, 2};
    std::memcpy(buffer.data(), bytes, sizeof bytes);
    // The result is the number of bytes equal to 255, here those at 1 and 3.
    EXPECT_EQ(WidenPxlBytes(buffer.data(), 6), 2u);
    EXPECT_EQ(buffer, (std::vector<uint16_t>{0, 255, 7, 255, 1, 2}));

    // After the swap a sample is shifted down to its bit count: 0xF0FF becomes 0xFFF0, and with 12
    // bits 0x0FFF, the largest 12-bit value and so saturated. With 16 bits the same 0xFFF0 is not.
    // Bit counts of 0 and 17 give the unshifted result of 16.
    const struct {
        int Bits;
        uint16_t Stored;  // as it arrives: the most significant byte first
        uint16_t Value;
        bool Saturated;
    } cases[] = {{16, 0xFFFF, 0xFFFF, true}, {16, 0x3412, 0x1234, false}, {16, 0xF0FF, 0xFFF0, false},
                 {12, 0xF0FF, 0x0FFF, true}, {0, 0xFFFF, 0xFFFF, true},     {17, 0x0100, 0x0001, false}};
    for (const auto& c : cases) {
        uint16_t sample = c.Stored;
        EXPECT_EQ(SwapPxlSamples(&sample, 1, c.Bits), c.Saturated ? 1u : 0u) << c.Bits;
        EXPECT_EQ(sample, c.Value) << c.Bits;
    }
}

}  // namespace
}  // namespace zentrel
