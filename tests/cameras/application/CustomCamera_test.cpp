// The application camera base on the simulated instrument: the plate camera
// of the first maker's stand-in, the stepper stage, a message sink taking the
// instrument's posts.
#include "cameras/application/UGetPicture.h"

#include <gtest/gtest.h>

#include <future>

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
    // The region is read back from the driver itself, which shows that the constructor set it
    // there and not just in the camera object.
    EXPECT_EQ(driver->Roi(), (TRoi{0, 0, driver->MaxWidth(), driver->MaxHeight()}));
    EXPECT_EQ(cam.Width(), driver->Width());
    EXPECT_EQ(cam.ConfigFile(), Ini.get());
    EXPECT_EQ(cam.Serial(), PlateSerial);
}

// A null driver is an accepted state: the constructor falls back to a fixed size, and Take reports
// the failure twice, by its result and by a non-zero Error in the caller's frame.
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
    // One grab serves two images: the caller's frame and the live image ImageOff, which gets the
    // same pixels and is marked as waiting to be shown.
    EXPECT_TRUE(NewImagePending(*cam.ImageOff));
    EXPECT_EQ(cam.ImageOff->bwimage, frame.bwimage);
    // Taken on the main thread: nothing posted.
    EXPECT_FALSE(Sink.PumpUntilMessages(1, WM_CAMERAFRAME, std::chrono::milliseconds(50)));
}

TEST_F(CustomCameraTest, HDRFromTheLeastExposureTakesNothingAndRestoresTheCamera) {
    TLowByteCamera cam(Device.get(), Camera(PlateSerial), 2);
    cam.SetMapTo255(mtLog);
    const float exposure = cam.Exposure();
    // A series has to start above the least exposure. Starting at it gives a finalized bitmap of
    // width 0 without a grab, and the camera settings must still be as they were before the call.
    const TDoubleBitmap hdr = cam.TakeHDR(cam.MinExposure(), 3);
    EXPECT_EQ(cam.Grabs, 0);
    EXPECT_TRUE(hdr.Finalized);
    EXPECT_EQ(hdr.Width(), 0);
    EXPECT_FLOAT_EQ(float(hdr.SavedExposure), exposure);
    EXPECT_FLOAT_EQ(cam.Exposure(), exposure);
    EXPECT_EQ(cam.MapTo255(), mtLog);
    EXPECT_FALSE(cam.DoNotShow);
}

TEST_F(CustomCameraTest, HDRHalvesTheExposureUntilNothingIsSaturated) {
    struct Case {
        const char* Scene;
        bool Light;
        double Expo;
    };
    for (const Case& c : {Case{"dark", false, 0.02}, Case{"lit", true, 2.0}}) {
        Sim->World().Stage().SetSwitch(sim::TSimSwitch::PlateLight, c.Light);
        TLowByteCamera cam(Device.get(), Camera(PlateSerial), 2);
        ASSERT_EQ(cam.PixelBitSize(), 8);
        cam.SetMapTo255(mtSinh);
        const float exposure = cam.Exposure();
        // Each further grab halves the exposure, so the last of n grabs was taken at the first
        // exposure / 2^(n - 1). Three grabs from 2.0 would run 2.0, 1.0, 0.5, and 2.0 / (1 << 2)
        // is 0.5. The dark scene has nothing saturated, so its series ends after the first grab.
        const TDoubleBitmap hdr = cam.TakeHDR(c.Expo, 3);
        if (c.Light) {
            EXPECT_GT(cam.Grabs, 1);
        } else {
            EXPECT_EQ(cam.Grabs, 1);
        }
        EXPECT_DOUBLE_EQ(hdr.fExposure, c.Expo) << c.Scene;
        EXPECT_DOUBLE_EQ(hdr.LastExposure, c.Expo / (1 << (cam.Grabs - 1))) << c.Scene;
        EXPECT_EQ(hdr.Width(), cam.Width());
        EXPECT_TRUE(hdr.Finalized);
        EXPECT_FLOAT_EQ(cam.Exposure(), exposure);
        EXPECT_EQ(cam.MapTo255(), mtSinh);
        EXPECT_FALSE(cam.DoNotShow);
        EXPECT_FALSE(NewImagePending(*cam.ImageOff)) << "no frame of the series is shown live";
    }
}

TEST_F(CustomCameraTest, AFailedTakeEndsTheHDRSeriesWithoutAddingTheFrameBefore) {
    Sim->World().Stage().SetSwitch(sim::TSimSwitch::PlateLight, true);
    TLowByteCamera cam(Device.get(), Camera(PlateSerial), 2);
    // The camera disappears during the second grab. Grabs has counted that attempt by then, but
    // Processed stays at 1, since no frame came of it.
    cam.OnGrab = [this](int grab) {
        if (grab == 2) WorldCamera(PlateSerial)->Vanish();
    };
    const TDoubleBitmap hdr = cam.TakeHDR(2.0, 3);
    EXPECT_EQ(cam.Grabs, 2);
    EXPECT_EQ(cam.Processed, 1);
    EXPECT_DOUBLE_EQ(hdr.fExposure, 2.0);
    EXPECT_DOUBLE_EQ(hdr.LastExposure, 2.0);  // only the first, saturated frame
    EXPECT_TRUE(hdr.Finalized);
    // The saturated pixels of the first frame had no shorter exposure to replace them, so they are
    // still counted.
    EXPECT_GT(hdr.Saturated, 0);
}

TEST_F(CustomCameraTest, TheLiveImageHandedInIsNotRewrittenWhilePending) {
    TLowByteCamera cam(Device.get(), Camera(PlateSerial), 2);
    // The pending flag guards the live image until its viewer has taken it. Meanwhile Take still
    // answers true, but processes nothing and leaves the buffer alone; clearing the flag, as done
    // further down, lets the next Take fill the image and set the flag again.
    SetNewImage(*cam.ImageOff, true);
    EXPECT_TRUE(cam.Take(cam.ImageOff.get()));
    EXPECT_EQ(cam.Processed, 0);
    EXPECT_TRUE(cam.ImageOff->bwimage.empty());
    SetNewImage(*cam.ImageOff, false);
    EXPECT_TRUE(cam.Take(cam.ImageOff.get()));
    EXPECT_EQ(cam.Processed, 1);
    EXPECT_TRUE(NewImagePending(*cam.ImageOff));
    EXPECT_EQ(cam.ImageOff->Width(), cam.Width());
}

TEST_F(CustomCameraTest, HDRRestoresTheCameraWhenATakeRaises) {
    TLowByteCamera cam(Device.get(), Camera(PlateSerial), 2);
    cam.SetMapTo255(mtSinh);
    const float exposure = cam.Exposure();
    // From here a take raises, so the settings can come back only if TakeHDR restores them while
    // the exception passes through.
    cam.Fail = true;
    EXPECT_THROW(cam.TakeHDR(0.05, 3), Exception);
    EXPECT_FLOAT_EQ(cam.Exposure(), exposure);
    EXPECT_EQ(cam.MapTo255(), mtSinh);
    EXPECT_FALSE(cam.DoNotShow);
    // The driver's lock was let go: another thread gets it.
    auto other = std::async(std::launch::async, [&] {
        cam.Cam()->Acquire();
        cam.Cam()->Release();
    });
    // The wait is bounded, so a lock still held shows up as a timeout here. Asking from this
    // thread would prove nothing if the lock lets its owner in again.
    EXPECT_EQ(other.wait_for(std::chrono::seconds(10)), std::future_status::ready);
}

TEST_F(CustomCameraTest, TakeAtMovesTheStageFirstAndGrabsNothingWhereItCannotGo) {
    TLowByteCamera cam(Device.get(), Camera(PlateSerial), 2);
    cam.Gear = Stage.get();
    TImageData frame;
    // The move comes first and fails for this target, so the camera is not even asked for a frame.
    EXPECT_FALSE(cam.TakeAt(500, 10, &frame));
    EXPECT_EQ(cam.Grabs, 0);
    ASSERT_TRUE(cam.TakeAt(20, 30, &frame)) << Errors().join("\n").toStdString();
    EXPECT_EQ(cam.Grabs, 1);
    EXPECT_NEAR(Stage->Xpos(), 20, 0.1);
    EXPECT_NEAR(Stage->Ypos(), 30, 0.1);
    EXPECT_EQ(frame.Error, 0);
}

TEST_F(CustomCameraTest, TheDriverForgetsACameraThatIsGone) {
    TVideoDevice* driver = Camera(PlateSerial);
    auto cam = std::make_unique<TLowByteCamera>(Device.get(), driver, 2);
    // The constructor hangs a callback into the driver. The driver outlives the camera, so the
    // camera's destructor has to take the callback out again.
    EXPECT_TRUE(driver->OnSetPixelFormat);
    cam.reset();
    EXPECT_FALSE(driver->OnSetPixelFormat);
    driver->SetImageFormat(IFmono16);  // no call into the freed camera
}

}  // namespace
}  // namespace zentrel
