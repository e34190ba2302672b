// The application camera base on the simulated instrument: the plate camera
// of the first maker's stand-in, the stepper stage, a message sink taking the
// instrument's posts.
#include "cameras/application/UGetPicture.h"

#include <gtest/gtest.h>

#include "../CameraInstrument.h"
#include "LowByteCamera.h"

namespace zentrel {
namespace {

using CustomCameraTest = test::TCameraInstrumentTest;
using test::TLowByteCamera;

TEST_F(CustomCameraTest, TheFixtureOpensEveryCameraOfTheWorldAndTheStage) {
    EXPECT_EQ(CameraList()->Count(), 5);
    EXPECT_TRUE(Camera(PxlLaserSerial));
    EXPECT_TRUE(Stage->Connected);
}

TEST_F(CustomCameraTest, CreateTakesTheDriversPixelSizeAndTheWholeSensor) {
    TVideoDevice* driver = Camera(PlateSerial);
    ASSERT_TRUE(driver);
    TLowByteCamera cam(Device.get(), driver, 2);
    EXPECT_EQ(cam.GetGizmoType, 2);
    EXPECT_EQ(cam.PixelSize, driver->PixelSize());
    EXPECT_EQ(cam.MaxPixelBitSize, driver->fMaxPixelBitSize);
    EXPECT_EQ(driver->Roi(), (TRoi{0, 0, driver->MaxWidth(), driver->MaxHeight()}));
    EXPECT_EQ(cam.Width(), driver->Width());
    EXPECT_EQ(cam.ConfigFile(), Ini.get());
    EXPECT_EQ(cam.Serial(), PlateSerial);
}

TEST_F(CustomCameraTest, WithoutADriverTheSizeIs1024By1280AndNothingIsTaken) {
    TLowByteCamera cam(Device.get(), nullptr, 2);
    EXPECT_EQ(cam.Width(), 1024);
    EXPECT_EQ(cam.Height(), 1280);
    TImageData frame;
    EXPECT_FALSE(cam.Take(&frame));
    EXPECT_EQ(frame.Error, 2);
}

TEST_F(CustomCameraTest, AFrameForACallerIsFilledAndShownLive) {
    TLowByteCamera cam(Device.get(), Camera(PlateSerial), 2);
    TImageData frame;
    ASSERT_TRUE(cam.Take(&frame));
    EXPECT_EQ(frame.Error, 0);
    EXPECT_EQ(frame.Camera, cam.Cam());
    EXPECT_EQ(frame.Width(), cam.Width());
    EXPECT_EQ(frame.Info.BitResolution, cam.PixelBitSize());
    EXPECT_FLOAT_EQ(float(frame.Info.Exposure), cam.Exposure());
    EXPECT_TRUE(NewImagePending(*cam.ImageOff));
    EXPECT_EQ(cam.ImageOff->bwimage, frame.bwimage);
    // Taken on the main thread: nothing posted.
    EXPECT_FALSE(Sink.PumpUntilMessages(1, WM_CAMERAFRAME, std::chrono::milliseconds(50)));
}

}  // namespace
}  // namespace zentrel
