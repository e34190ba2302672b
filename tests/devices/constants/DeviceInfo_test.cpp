/*
 * Checks the instrument description: its defaults, the file names derived from its settings file,
 * the scale-change callback and the coordinate transforms. The XY tests send image points through
 * a real stage object and back. The rotary tests need no stage and run for models 3 and 4, where a
 * stage point is an angle in degrees plus a Y travel. They compare the results with geometry
 * worked out in the tests themselves.
 */
#include "devices/constants/DeviceInfo.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cmath>

#include "../TestDevice.h"

using namespace zentrel;
using zentrel::test::TTestDevice;

TEST(DeviceInfoTest, CreateSetsTheDefaultOutlineAndStampsTheTime) {
    const TDateTime before = Now();
    TTestDevice device;
    // The stamp must lie between two readings of the clock, so no tolerance is needed.
    EXPECT_GE(device.LastEventTime.load(), before);
    EXPECT_LE(device.LastEventTime.load(), Now());
    EXPECT_EQ(device.DefaultPlateRadius, 320);
    EXPECT_EQ(device.DefaultPlateWidth, 650);
    EXPECT_EQ(device.DefaultPlateHeight, 1010);
    EXPECT_EQ(device.TestPlateTempRadius1, 320);
    EXPECT_EQ(device.AgarThiknessCorrection, 0.0f);
    EXPECT_EQ(device.Dot_Per_MM, 0.0);
    EXPECT_EQ(device.ParentHandle, 0u);
    EXPECT_EQ(device.ConfigFile, nullptr);
    EXPECT_EQ(device.PlateParameters, TPlateParametersRecord{});
    EXPECT_FALSE(device.LaserIsOn);
    EXPECT_EQ(device.DeviceName(), "");
}

TEST(DeviceInfoTest, FileNamesFollowTheSettingsFile) {
    QTemporaryDir dir;
    const QString base = dir.path() + "/Lab1";
    // Declared before the device, so it is still alive when the device, which holds a plain
    // pointer to it, is destroyed.
    TIniFile ini(base + ".ini");
    TTestDevice device;
    device.ConfigFile = &ini;
    EXPECT_EQ(device.DeviceName(), "Lab1");
    EXPECT_EQ(device.BackgroundFileName(), base + ".bgr");
    EXPECT_EQ(device.DistortionFileName(), base + ".tab");
    EXPECT_EQ(device.VectorsFileName(), base + ".cpt");
}

TEST(DeviceInfoTest, PositionsAsPoints) {
    TTestDevice device;
    device.PlatePositionX = 1.5f;
    device.PlatePositionY = 2.5f;
    device.LaserPositionX = 3;
    device.LaserPositionY = 4;
    device.BB_LaserPositionX = 5;
    device.BB_LaserPositionY = 6;
    EXPECT_EQ(device.PlatePosition(), (TPointF{1.5f, 2.5f}));
    EXPECT_EQ(device.LaserPosition(), TPointDouble(3, 4));
    EXPECT_EQ(device.BB_LaserPosition(), TPointDouble(5, 6));
}

TEST(DeviceInfoTest, ChangeOfScaleIsAnnouncedWithTheInstrument) {
    TTestDevice device;
    // Without a handler the call must simply return.
    device.DoChangeDPM();  // nothing assigned
    TDeviceInfo* sender = nullptr;
    device.OnChangeDPM = [&](TDeviceInfo* s) { sender = s; };
    device.DoChangeDPM();
    EXPECT_EQ(sender, &device);
}

class XYGeometryTest : public ::testing::Test {
protected:
    TGizmo stage{nullptr};
    TTestDevice device{2, &stage};
    const TPointDouble origin{500, 400};

    void SetUp() override {
        device.Dot_Per_MM = 10;
        device.LaserPositionX = 81.34f;
        device.LaserPositionY = 94.24f;
        device.MicroscopPositionX = 60.5f;
        device.MicroscopPositionY = 30.25f;
        // Stage and device refer to each other, so the stage is built without an owner and gets
        // the device here. The expected points below depend on the positions set on this device.
        stage.SetOwner(&device);
    }
};

TEST_F(XYGeometryTest, ImagePointGoesToTheStageAndBack) {
    // The pixel is 100 right of and 100 above the origin, as image Y grows downwards. At 10 dots
    // per mm that is (10, 10) mm. The stage subtracts it in X and adds it in Y: 81.34 - 10 = 71.34
    // and 94.24 + 10 = 104.24.
    const TPointDouble sp = device.ImageToStage(TPointDouble(600, 300), origin);
    EXPECT_NEAR(sp.X, 71.34, 1e-5);
    EXPECT_NEAR(sp.Y, 104.24, 1e-5);
    // The positions are floats, so an exact comparison has to start from the float value widened
    // to double; the decimal figures above need a tolerance.
    EXPECT_EQ(sp.X, double(81.34f) - 10);
    EXPECT_EQ(sp.Y, double(94.24f) + 10);
    EXPECT_EQ(device.StageToImaged(sp, origin), TPointDouble(600, 300));
    EXPECT_EQ(device.StageToImage(sp, origin), (TPoint{600, 300}));
    TPoint rounded;
    device.StageToImage(sp, origin, rounded);
    EXPECT_EQ(rounded, (TPoint{600, 300}));
    TPointDouble viaPixel;
    device.ImageToStage(TPoint{600, 300}, origin, viaPixel);
    EXPECT_EQ(viaPixel, sp);
    EXPECT_EQ(device.ImageToStage(TPoint{600, 300}, origin), sp);
}

TEST_F(XYGeometryTest, MicroscopeFlagUsesTheMicroscopePosition) {
    stage.Microscop = true;
    const TPointDouble sp = device.ImageToStage(TPointDouble(600, 300), origin);
    // The same 10 mm offsets now count from the microscope position, giving (50.5, 40.25).
    EXPECT_EQ(sp, TPointDouble(60.5 - 10, 30.25 + 10));
    EXPECT_EQ(device.StageToImaged(sp, origin), TPointDouble(600, 300));
}

TEST_F(XYGeometryTest, RoundTripOverAGridIsExact) {
    device.Dot_Per_MM = 8;  // a power of two keeps the scaling exact
    for (int x = 0; x <= 1000; x += 50)
        for (int y = 0; y <= 800; y += 50) {
            // A step of 50 pixels is 6.25 mm, which a double holds exactly, so the points can be
            // compared without a tolerance.
            const TPointDouble ip(x, y);
            EXPECT_EQ(device.StageToImaged(device.ImageToStage(ip, origin), origin), ip) << x << ' ' << y;
        }
}

class RotaryGeometryTest : public ::testing::TestWithParam<uint8_t> {
protected:
    // No stage is passed: for models 3 and 4 the test device's transforms do not touch the
    // pointer.
    TTestDevice device{GetParam()};

    void SetUp() override {
        device.RotationCenterX = 50;
        device.RotationCenterY = 40;
        device.BB_LaserPositionX = 62;
        device.BB_LaserPositionY = 55;
        device.BB_PlatePositionY = 80;
        device.Deviation = 0.1f;
    }
};

TEST_P(RotaryGeometryTest, StageToPlateInvertsPlateToStage) {
    const TPointDouble C(device.RotationCenterX, device.RotationCenterY);
    // The laser seen from the rotation centre is (12, 15), then turned by the deviation, which is
    // in radians.
    const TPointDouble L = (device.BB_LaserPosition() - C).Turn(device.Deviation);
    int checked = 0;
    for (double x = 0; x <= 100; x += 2.5)
        for (double y = -10; y <= 90; y += 2.5) {
            const TPointDouble ip(x, y);
            const TPointDouble p = ip - C;
            // Turning keeps a point's distance from the centre, so it can meet the line x = L.X
            // just when that distance is at least |L.X|. Nearer points take a fallback that cannot
            // be inverted.
            if (p.X * p.X + p.Y * p.Y < L.X * L.X) continue;  // the laser line is out of reach
            const TPointDouble sp = device.BB_PlateToStage(ip);
            // Angles are kept above -180 and up to 180, so half a turn has a single form.
            EXPECT_GT(sp.X, -180);
            EXPECT_LE(sp.X, 180);
            const TPointDouble back = device.BB_StageToPlate(sp);
            EXPECT_NEAR(back.X, ip.X, 1e-9) << x << ' ' << y;
            EXPECT_NEAR(back.Y, ip.Y, 1e-9) << x << ' ' << y;
            ++checked;
        }
    // Guards against a loop that skips nearly everything; the grid has 41 * 41 = 1681 points.
    EXPECT_GT(checked, 1000);
}

TEST_P(RotaryGeometryTest, StagePointPutsThePlatePointUnderTheLaser) {
    // Turning the plate point by the stage angle about the centre in the
    // turned frame lands it on the laser's line x = Lx.
    const TPointDouble C(device.RotationCenterX, device.RotationCenterY);
    const TPointDouble L = (device.BB_LaserPosition() - C).Turn(device.Deviation);
    const TPointDouble ip(20, 70);
    const TPointDouble sp = device.BB_PlateToStage(ip);
    // The stage angle is in degrees while Turn takes radians.
    const TPointDouble turned = (ip - C).Turn(device.Deviation).Turn(sp.X * M_PI / 180);
    EXPECT_NEAR(turned.X, L.X, 1e-9);
    // The Y travel makes up what is left between the turned point and the laser along that line.
    EXPECT_NEAR(sp.Y, device.BB_PlatePositionY - (L.Y - turned.Y), 1e-9);
    // Model 3 takes the intersection below the laser, model 4 the one above.
    if (GetParam() == 3)
        EXPECT_LE(turned.Y, 0);
    else
        EXPECT_GE(turned.Y, 0);
}

// With no deviation the laser is at (12, 15) from the centre, so points nearer than 12 never reach
// its line. Both models then give the same Y, 80 - 15 = 65, and an angle of 0 on the laser's side
// or 180 on the other side and at the centre itself.
TEST_P(RotaryGeometryTest, RotationCentreTakesTheUnreachableBranch) {
    device.Deviation = 0;
    const TPointDouble sp = device.BB_PlateToStage(TPointDouble(50, 40));
    EXPECT_EQ(sp, TPointDouble(180, 80 - 15));
    // A point on the laser's side of the centre but nearer than the line.
    EXPECT_EQ(device.BB_PlateToStage(TPointDouble(55, 40)), TPointDouble(0, 65));
    EXPECT_EQ(device.BB_PlateToStage(TPointDouble(45, 40)), TPointDouble(180, 65));
}

INSTANTIATE_TEST_SUITE_P(RotaryModels, RotaryGeometryTest, ::testing::Values(uint8_t{3}, uint8_t{4}));
