/*
 * Checks how the camera list finds, shares and frees its devices, and what the built-in test
 * camera answers and delivers. A lookup by serial returns the matching device, or else one test
 * camera that is made on first need and kept in the list. The test camera's frames are a ramp
 * whose samples can be worked out from their position, so buffer limits and the bitmap are checked
 * against exact numbers. The last test uses the global list, which exists only between
 * StartVideoDevice() and StopVideoDevice(); the others use a list of their own.
 */
#include "cameras/drivers/CameraList.h"

#include <gtest/gtest.h>

#include "DriverTestSupport.h"
#include "cameras/drivers/TestCamera.h"

namespace zentrel {
namespace {

using test::TProgramSettings;
using test::TSensor;
using test::TSensorDriver;

class CameraListTest : public ::testing::Test {
protected:
    // Settings is declared before List, so it is made first and destroyed last. The list and its
    // devices thus have the settings module running for their whole life.
    TProgramSettings Settings;
    TCameraList List;
};

TEST_F(CameraListTest, UnknownSerialsShareOneTestCamera) {
    TVideoDevice* first = List.GetCamera(4711);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(dynamic_cast<TTestCamera*>(first), nullptr);
    // The test camera keeps serial 0 and does not take over the one asked for. That is why 4711,
    // 815 and 0 all lead to the same device and the list stays at one entry.
    EXPECT_EQ(first->Serial, 0u);
    EXPECT_EQ(first->Roi(), (TRoi{0, 0, 1024, 1024}));
    EXPECT_TRUE(first->NoCamera());
    EXPECT_EQ(List.GetCamera(4711), first);
    EXPECT_EQ(List.GetCamera(815), first);
    EXPECT_EQ(List.GetCamera(0), first);
    EXPECT_EQ(List.Count(), 1);
}

TEST_F(CameraListTest, AKnownSerialGetsItsCameraBeforeTheTestCamera) {
    List.Add(std::make_unique<TSensorDriver>(TSensor{.Serial = 21}));
    // This lookup puts the test camera into slot 1, between the two real drivers. Serial 22 must
    // still be found behind it in slot 2, so the whole list has to be searched before the test
    // camera is used.
    TVideoDevice* testCamera = List.GetCamera(99);
    List.Add(std::make_unique<TSensorDriver>(TSensor{.Serial = 22}));
    EXPECT_EQ(List.GetCamera(21), List.Items(0));
    EXPECT_EQ(List.GetCamera(22), List.Items(2));
    EXPECT_EQ(List.GetCamera(23), testCamera);
    EXPECT_EQ(List.Count(), 3);
}

TEST_F(CameraListTest, TestCameraFixedAnswers) {
    TTestCamera camera(7);
    EXPECT_EQ(camera.Serial, 7u);
    EXPECT_EQ(camera.fWidth.Value, 1024);
    EXPECT_EQ(camera.MaxWidth(), 512);
    EXPECT_EQ(camera.MinHeight(), 8);
    EXPECT_EQ(camera.fHeight.Incr, 2);
    EXPECT_EQ(camera.Roi(), (TRoi{0, 0, 512, 512}));
    // The size is in bytes: 512 * 512 samples of two bytes make 524288.
    EXPECT_EQ(camera.BufSize, 512 * 2 * 512);
    EXPECT_EQ(camera.PixelSize(), 1);
    EXPECT_EQ(camera.PixelBitSize(), 8);
    EXPECT_EQ(camera.Maxpixelbitsize(), 8);
    EXPECT_FALSE(camera.ColorImage());
    EXPECT_EQ(camera.ImageFormat(), IFmono8);
    EXPECT_DOUBLE_EQ(camera.SensorPixelSize(), 0.0067);
    EXPECT_FLOAT_EQ(camera.MinExposure(), 0.001f);
    EXPECT_FLOAT_EQ(camera.MaxExposure(), 1.0f);
    EXPECT_EQ(camera.fExposure.Units, "sec");
    camera.SetBinning(2);
    EXPECT_EQ(camera.Binning(), 2);
    // The width is given in binned pixels, 512 / 2 = 256. Flip and quarter turn below are ignored,
    // so it stays at that value.
    EXPECT_EQ(camera.Width(), 256);
    camera.SetFlipHor(true);
    camera.SetRotate90(true);
    EXPECT_FALSE(camera.FlipHor());
    EXPECT_EQ(camera.Rotate(), 0);
    EXPECT_EQ(camera.Width(), 256);
}

// The ramp's samples and its 255s, for the first count pixels.
void ExpectRamp(TVideoDevice& camera, int count) {
    for (int i = 0; i < count; ++i) ASSERT_EQ(camera.Buf[i], i % 256) << i;
    EXPECT_EQ(camera.Overflowcount, static_cast<uint32_t>(count / 256));
}

TEST_F(CameraListTest, TestCameraFrameIsTheRampWithinItsBuffers) {
    TVideoDevice* camera = List.GetCamera(1);
    for (TRoi roi : {TRoi{0, 0, 1024, 1024}, TRoi{0, 0, 512, 512}, TRoi{0, 0, 100, 30}}) {
        camera->SetRoi(roi);
        ASSERT_TRUE(camera->GetFrame());
        // The buffer holds 512 * 512 samples whatever the region, so at 1024 x 1024 only the first
        // quarter can be compared.
        const int pixels = std::min(roi.Width * roi.Height, 512 * 512);
        ExpectRamp(*camera, pixels);
        EXPECT_TRUE(camera->BuffersIntact()) << roi.Width;
    }
    // Beyond a small ROI the buffer still holds the ramp's bytes.
    const auto* bytes = reinterpret_cast<const uint8_t*>(camera->Buf);
    // The 3000 samples of the last region fill bytes 0 to 5999, so byte 6001 lies beyond them. The
    // ramp is laid down there byte by byte, which gives 6001 % 256 = 113.
    EXPECT_EQ(bytes[100 * 30 * 2 + 1], static_cast<uint8_t>(100 * 30 * 2 + 1));
}

TEST_F(CameraListTest, TestCameraBitmapAtTheLargeRoi) {
    TVideoDevice* camera = List.GetCamera(1);
    ASSERT_TRUE(camera->GetFrame());
    QImage image;
    camera->ToBitmap(image);
    ASSERT_EQ(image.size(), QSize(1024, 1024));
    EXPECT_EQ(qRed(image.pixel(255, 0)), 255);
    // The 262144 samples fill 262144 / 1024 = 256 rows of the large image, so row 255 is the last
    // with data. Its final sample is 262143 % 256 = 255.
    EXPECT_EQ(qRed(image.pixel(1023, 255)), 255);  // the last pixel the buffer holds
    EXPECT_EQ(qRed(image.pixel(0, 256)), 0);        // beyond it: black
    EXPECT_EQ(qRed(image.pixel(1023, 1023)), 0);
    EXPECT_TRUE(camera->BuffersIntact());
}

// A driver whose end the test can see.
class TWatchedDriver final : public TVideoDevice {
public:
    // Only a reference to the flag is kept, so the flag must outlive the driver. Create() is
    // called from this class's own constructor, where virtual calls already reach the overrides
    // below.
    explicit TWatchedDriver(bool& ended) : FEnded(ended) { Create(5); }
    ~TWatchedDriver() override { FEnded = true; }
    bool Open(int Index) override {
        Serial = Index;
        // Refusing to open makes this a device without a camera, which the list must still keep
        // and free.
        return false;
    }
    int GetPixelSize() override { return 1; }
    int GetPixelBitSize() override { return 8; }
    bool GetColorImage() override { return false; }
    float ReadExposure() override { return 0; }
    void SetExposure(float) override {}
    void SetStreaming(bool) override {}
    TIntParameter ReadBinningRange() override { return {}; }
    void SetBinning(int) override {}
    int ReadRotation() override { return 0; }
    void SetRotate(int) override {}
    void ReadRoiRanges() override {}
    void SetRoi(const TRoi&) override {}
    bool GetFlipHor() override { return false; }
    void SetFlipHor(bool) override {}
    bool GetFlipVert() override { return false; }
    void SetFlipVert(bool) override {}
    double GetGain() override { return 0; }
    void SetGain(double) override {}
    double GetGamma() override { return 0; }
    void SetGamma(double) override {}
    TImageFormat GetImageFormat() override { return IFUnknown; }
    bool GetFrame() override { return false; }
    double SensorPixelSize() override { return 0.005; }

private:
    bool& FEnded;
};

TEST_F(CameraListTest, StartMakesAnEmptyListAndStopFreesItsDevices) {
    EXPECT_EQ(CameraList(), nullptr);
    StartVideoDevice();
    ASSERT_NE(CameraList(), nullptr);
    EXPECT_EQ(CameraList()->Count(), 0);
    bool ended = false;
    // The list takes over ownership here, so the driver's destructor runs when StopVideoDevice()
    // frees the list. The flag is declared earlier and is still alive then.
    CameraList()->Add(std::make_unique<TWatchedDriver>(ended));
    EXPECT_TRUE(CameraList()->Items(0)->NoCamera());
    EXPECT_EQ(CameraList()->Items(0)->BufSize, 0);
    StopVideoDevice();
    EXPECT_EQ(CameraList(), nullptr);
    EXPECT_TRUE(ended);
}

}  // namespace
}  // namespace zentrel
