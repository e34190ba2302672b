// The laser camera's measures on hand-made frames: a driver whose grab keeps
// the samples the test wrote into its buffer, and results worked out here,
// or, for random frames, by a plain pass that computes each cell's distance.
#include "cameras/application/LaserCamera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <random>
#include <string>

#include "core/services/DefaultIniFile.h"
#include "database/constants/Constants1.h"
#include "../drivers/DriverTestSupport.h"

namespace zentrel {
namespace {

using test::TSensor;
using test::TSensorDriver;

using TPixelRule = std::function<uint16_t(int X, int Y)>;

class LaserCameraFramesTest : public ::testing::Test {
protected:
    void SetUp() override { NoGizmoMode = false; }

    // A laser camera on a square sensor of side pixels with bits per sample.
    void Open(int side = 512, int bits = 8) {
        Laser.reset();
        Driver = std::make_unique<TSensorDriver>(TSensor{.Width = side, .Height = side, .Bits = bits});
        Laser = std::make_unique<TLaserCamera>(nullptr, Driver.get(), 2, false);
    }

    // Takes a frame whose sample at (x, y) of the driver's image is rule's.
    TImageData& Grab(const TPixelRule& rule) {
        const int w = Driver->Width(), h = Driver->Height();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) Driver->Buf[size_t(y) * w + x] = rule(x, y);
        EXPECT_TRUE(Laser->Take(&Frame));
        return Frame;
    }

    void SetRoi(int w, int h) { Driver->SetRoi({0, 0, w, h}); }

    test::TProgramSettings Settings;
    std::unique_ptr<TSensorDriver> Driver;
    std::unique_ptr<TLaserCamera> Laser;
    TImageData Frame;
};

TEST_F(LaserCameraFramesTest, ADarkFrameReportsTheImageCentreAndNoMoments) {
    Open();
    Laser->LaserThresholdLow = 50;
    const TImageInfo& info = Grab([](int x, int y) { return uint16_t((x + y) % 50); }).Info;
    EXPECT_EQ(info.InLimitsCount, 0);
    EXPECT_DOUBLE_EQ(info.CenterX, 255.5);
    EXPECT_DOUBLE_EQ(info.CenterY, 255.5);
    EXPECT_DOUBLE_EQ(info.BlackCenterX, 255.5);
    EXPECT_DOUBLE_EQ(info.BlackCenterY, 255.5);
    for (double moment : {info.mu2, info.mu3, info.sigma, info.asymmetry}) EXPECT_EQ(moment, 0.0);
}

TEST_F(LaserCameraFramesTest, AUniformFrameHasItsLevelAsIntensityAndNoEntropy) {
    Open();
    const TImageData& frame = Grab([](int, int) { return uint16_t(100); });
    const TImageInfo& info = frame.Info;
    EXPECT_EQ(info.CameraID, LaserCameraID);
    EXPECT_EQ(info.Width, 512);
    EXPECT_EQ(info.Height, 512);
    EXPECT_DOUBLE_EQ(info.Intensity, 100.0);
    EXPECT_DOUBLE_EQ(info.Intensity2, 100.0);
    EXPECT_DOUBLE_EQ(info.NoLaserIntensity, 100.0);
    EXPECT_EQ(info.Entropy, 0.0);
    EXPECT_NEAR(info.CenterX, 255.5, 1e-9);
    EXPECT_NEAR(info.CenterY, 255.5, 1e-9);
    EXPECT_EQ(info.InLimitsCount, info.PixelCount);
    EXPECT_EQ(frame.Histogram[100], info.PixelCount);
    // Nothing below the low threshold 0: the dark centre stays at (0, 0).
    EXPECT_EQ(info.BlackCenterX, 0.0);
    EXPECT_EQ(info.BlackCenterY, 0.0);
    ASSERT_EQ(frame.RadialProfile.size(), 256u);
    // An even side has no cell at radius index 0 (the nearest lie 0.71 away).
    EXPECT_EQ(frame.RadialCount[0], 0);
    EXPECT_EQ(frame.RadialProfile[0], 0.0);
    for (size_t r = 1; r < frame.RadialProfile.size(); ++r) EXPECT_DOUBLE_EQ(frame.RadialProfile[r], 100.0) << r;
}

TEST_F(LaserCameraFramesTest, OneBrightPixelIsTheCentreAndItsDistanceTheRadius) {
    Open();
    const TImageInfo& info = Grab([](int x, int y) { return uint16_t(x == 300 && y == 200 ? 255 : 0); }).Info;
    EXPECT_DOUBLE_EQ(info.CenterX, 300.0);
    EXPECT_DOUBLE_EQ(info.CenterY, 200.0);
    EXPECT_NEAR(info.midrad, std::hypot(300 - 255.5, 200 - 255.5), 1e-4);
    EXPECT_DOUBLE_EQ(info.Intensity2, 255.0);
}

TEST_F(LaserCameraFramesTest, LevelsWeighTheCentreByTheirValue) {
    Open();
    // 50 at column 200 and 150 at column 300 of row 256: 1 to 3.
    const TImageInfo& info = Grab([](int x, int y) {
        return uint16_t(y != 256 ? 0 : x == 200 ? 50 : x == 300 ? 150 : 0);
    }).Info;
    EXPECT_DOUBLE_EQ(info.CenterX, 275.0);
    EXPECT_DOUBLE_EQ(info.CenterY, 256.0);
    // Low threshold 100: only the 150 is in band, the 50 is the dark centre.
    Laser->LaserThresholdLow = 100;
    const TImageInfo& banded = Grab([](int x, int y) {
        return uint16_t(y != 256 ? 0 : x == 200 ? 50 : x == 300 ? 150 : 0);
    }).Info;
    EXPECT_EQ(banded.InLimitsCount, 1);
    EXPECT_DOUBLE_EQ(banded.CenterX, 300.0);
    EXPECT_EQ(banded.CenteringThresholdLow, 100);
    EXPECT_EQ(banded.CenteringThresholdHigh, 255);
    // Every other circle cell is 0 and weighs 255, the 50 weighs 205.
    EXPECT_GT(banded.BlackCenterX, 255.0);
    EXPECT_LT(banded.BlackCenterX, 255.5);
}

TEST_F(LaserCameraFramesTest, ZonesOfASmallSquareFollowTheLaserDiameter) {
    Open();
    SetRoi(31, 31);
    Laser->SetLaserDiameter(11 * Driver->PixelPitch());
    ASSERT_EQ(Laser->LaserDiameterPixel(), 11);
    // Spot (radius 5 about (15, 15)): 81 lattice cells; circle (radius 15): 709.
    const auto spotOrRing = [](int x, int y) { return uint16_t(std::hypot(x - 15, y - 15) <= 5 ? 200 : 40); };
    const TImageInfo& info = Grab(spotOrRing).Info;
    EXPECT_EQ(Laser->Swidth, 31);
    EXPECT_EQ(info.PixelCount, 709);
    int zones[3] = {};
    for (const TByteVector& row : Laser->Mask)
        for (uint8_t zone : row) ++zones[zone];
    EXPECT_EQ(zones[0], 31 * 31 - 709);
    EXPECT_EQ(zones[1], 628);
    EXPECT_EQ(zones[2], 81);
    EXPECT_DOUBLE_EQ(info.NoLaserIntensity, 40.0);
    EXPECT_DOUBLE_EQ(info.Intensity, (81 * 200.0 + 628 * 40.0) / 709);
    EXPECT_EQ(Laser->LaserAreaInPixels(), 95);  // 11^2 pi / 4
}

// The zones are made again when the spot's size changes, not only the
// square's: a new laser diameter counts at the next frame.
TEST_F(LaserCameraFramesTest, ANewLaserDiameterRemakesTheZonesAtTheNextFrame) {
    Open();
    SetRoi(31, 31);
    Laser->SetLaserDiameter(11 * Driver->PixelPitch());
    Grab([](int, int) { return uint16_t(0); });
    Laser->SetLaserDiameter(3 * Driver->PixelPitch());  // radius 1: 5 cells
    // 0 in the new spot, 90 where the old spot was, 30 beyond: the ring now
    // holds the 76 cells of 90 and the 628 of 30.
    const TImageInfo& info = Grab([](int x, int y) {
        const double r = std::hypot(x - 15, y - 15);
        return uint16_t(r <= 1 ? 0 : r <= 5 ? 90 : 30);
    }).Info;
    EXPECT_DOUBLE_EQ(info.NoLaserIntensity, (76 * 90.0 + 628 * 30.0) / 704);
}

TEST_F(LaserCameraFramesTest, AFrameOfRadiusIndicesIsItsOwnRadialProfile) {
    Open();
    const TImageData& frame = Grab([](int x, int y) {
        return uint16_t(std::min(255.0, std::nearbyint(std::hypot(x - 255.5, y - 255.5))));
    });
    ASSERT_EQ(frame.RadialProfile.size(), 256u);
    ASSERT_EQ(frame.RadialCount.size(), size_t(Laser->MaxRadiusInd) + 1);
    EXPECT_EQ(Laser->MaxRadiusInd, 361);  // Round(255.5 sqrt 2)
    for (int r = 1; r < 256; ++r) {
        EXPECT_DOUBLE_EQ(frame.RadialProfile[size_t(r)], r) << r;
        EXPECT_GT(frame.RadialCount[size_t(r)], 0) << r;
    }
}

TEST_F(LaserCameraFramesTest, HalfBlackHalfWhiteHasOneBitOfEntropy) {
    Open();
    const TImageInfo& info = Grab([](int x, int) { return uint16_t(x < 256 ? 0 : 255); }).Info;
    EXPECT_NEAR(info.Entropy, 1.0, 1e-12);
    EXPECT_NEAR(info.CenterY, 255.5, 1e-9);
}

TEST_F(LaserCameraFramesTest, MagicNumbersPickTheirMeasure) {
    Open();
    SetRoi(31, 31);
    Laser->SetLaserDiameter(11 * Driver->PixelPitch());
    // Spot of 255 (81 cells), ring of 40 (628 cells).
    const TImageData& frame = Grab([](int x, int y) { return uint16_t(std::hypot(x - 15, y - 15) <= 5 ? 255 : 40); });
    const TImageInfo& info = frame.Info;
    const double spotDiameter = 2 * Driver->PixelPitch() * std::sqrt(81 / std::numbers::pi);
    Laser->TempRadius = 3.0;  // indices 0..3 lie inside the spot
    const struct {
        int Measure;
        int Expected;
    } cases[] = {
        {0, int(std::lround(spotDiameter * 255 / 12.71))},
        {1, 40},  // the median of the histogram
        {2, int(std::lround(info.midrad * 255 / 209))},
        {3, frame.Density(int(std::lround(info.midrad)))},
        {4, frame.Density(int(std::lround(info.CenteringRadius)))},
        {5, 40},
        {6, int(std::lround((81 * 255.0 + 628 * 40.0) / 709))},
        {7, 255},
        {8, 0},
        {9, 0},
        {-1, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(Laser->GetMagicNumber(frame, c.Measure), c.Expected) << c.Measure;
    // The midrad lies in the ring, where the density falls below the spot's.
    EXPECT_LT(Laser->GetMagicNumber(frame, 3), 255);
    EXPECT_GT(Laser->GetMagicNumber(frame, 3), 40);
    MagicNumberMethod = 6;
    EXPECT_EQ(Laser->GetMagicNumber(frame), Laser->GetMagicNumber(frame, 6));
    MagicNumberMethod = 0;
}

TEST_F(LaserCameraFramesTest, CenterInfoMovesByTheOffsetOnlyWhenAsked) {
    Open();
    const double pitch = Driver->PixelPitch();
    Laser->SetCenterOffsetInMM(TPointDouble(10 * pitch, -4 * pitch));
    EXPECT_DOUBLE_EQ(Laser->CenterInfo().X, 255.5);
    EXPECT_DOUBLE_EQ(Laser->CenterInfo().Y, 255.5);
    Laser->UseCenterOffset = true;
    EXPECT_NEAR(Laser->CenterInfo().X, 266.0, 1e-9);
    EXPECT_NEAR(Laser->CenterInfo().Y, 252.0, 1e-9);
    EXPECT_EQ(Laser->CenterOffsetInPix(), (TPoint{10, -4}));
    // Without a driver: the 1024 x 1280 default and no pitch to place an offset by.
    TLaserCamera none(nullptr, nullptr, 2, false);
    none.SetCenterOffsetInMM(TPointDouble(1, 1));
    EXPECT_DOUBLE_EQ(none.CenterInfo().X, 511.5);
    EXPECT_DOUBLE_EQ(none.CenterInfo().Y, 639.5);
    none.UseCenterOffset = true;
    EXPECT_DOUBLE_EQ(none.CenterInfo().X, 512.0);
    EXPECT_DOUBLE_EQ(none.CenterInfo().Y, 640.0);
    EXPECT_EQ(none.CenterOffsetInPix(), (TPoint{0, 0}));
}

TEST_F(LaserCameraFramesTest, AMicroscopeTakesTheWholeSensorAndStampsItsFrames) {
    Driver = std::make_unique<TSensorDriver>(TSensor{.Width = 640, .Height = 480, .Bits = 8});
    Laser = std::make_unique<TLaserCamera>(nullptr, Driver.get(), 2, true);
    EXPECT_EQ(Driver->Roi(), (TRoi{0, 0, 640, 480}));
    EXPECT_EQ(Driver->Binning(), 1);
    const TImageInfo& info = Grab([](int, int) { return uint16_t(7); }).Info;
    EXPECT_EQ(info.CameraID, MicroscopeCameraID);
    EXPECT_EQ(Laser->Swidth, 480);  // the square of the shorter side
    // The laser camera of a 2048-pixel sensor bins by 4 into its largest square.
    Driver = std::make_unique<TSensorDriver>(TSensor{.Width = 2048, .Height = 1536, .Bits = 12});
    Laser = std::make_unique<TLaserCamera>(nullptr, Driver.get(), 2, false);
    EXPECT_EQ(Driver->Binning(), 3);  // Round(1536 / 512)
    EXPECT_EQ(Driver->Roi(), (TRoi{256, 0, 1536, 1536}));
    EXPECT_EQ(Laser->fCenteringFactor, 1.0);
    EXPECT_EQ(Laser->LaserThresholdLow, 0);
    EXPECT_EQ(Laser->LaserThresholdHigh, 255);
}

// Zoom 1 asks a side of 1024 at binning 2 of the first maker's camera; a
// sensor smaller than that keeps the square inside it, centred.
TEST_F(LaserCameraFramesTest, AZoomSideBeyondTheSensorIsCutToIt) {
    Driver = std::make_unique<TSensorDriver>(TSensor{.Width = 1200, .Height = 900, .Bits = 8});
    Laser = std::make_unique<TLaserCamera>(nullptr, Driver.get(), 2, false);
    Laser->NewZoom = 1;
    Grab([](int, int) { return uint16_t(9); });
    const TRoi roi = Driver->Roi();
    EXPECT_EQ(Driver->Binning(), 2);
    EXPECT_EQ(roi.Width, roi.Height);
    EXPECT_EQ(roi.Width, std::min(Driver->MaxWidth(), Driver->MaxHeight()));
    EXPECT_EQ(roi.Left, (Driver->MaxWidth() - roi.Width) / 2);
    EXPECT_EQ(roi.Top, (Driver->MaxHeight() - roi.Height) / 2);
}

TEST_F(LaserCameraFramesTest, NoDeviceModeLeavesTheDriverAlone) {
    NoGizmoMode = true;
    Driver = std::make_unique<TSensorDriver>(TSensor{.Width = 2048, .Height = 2048, .Bits = 12});
    Driver->SetBinning(2);
    Laser = std::make_unique<TLaserCamera>(nullptr, Driver.get(), 2, false);
    EXPECT_EQ(Driver->Binning(), 2);
    NoGizmoMode = false;
}

// The square follows the driver's width within 11 .. min(Width, Height);
// outside, it stays when it still fits, else it is the shorter side.
TEST_F(LaserCameraFramesTest, TheSquareFollowsTheWidthWithinItsLimits) {
    Open();
    const struct {
        int Width, Height, Expected;
    } cases[] = {
        {512, 512, 512}, {31, 31, 31}, {40, 20, 20}, {15, 15, 15}, {40, 20, 15}, {8, 8, 8}, {10, 30, 10}, {11, 30, 11},
    };
    for (const auto& c : cases) {
        SetRoi(c.Width, c.Height);
        const TImageData& frame = Grab([](int x, int y) { return uint16_t(x + y); });
        EXPECT_EQ(Laser->Swidth, c.Expected) << c.Width << " x " << c.Height;
        EXPECT_EQ(frame.Width(), c.Expected);
        // The square is the top-left block read with the frame's row length.
        const int last = c.Expected - 1;
        EXPECT_EQ(frame.GetPixel8(last, last), uint8_t(2 * last));
    }
}

TEST_F(LaserCameraFramesTest, TwelveBitSamplesGoThroughTheDriversMapping) {
    Open(64, 12);
    Driver->MapTo255Type = mtLinear;
    const TImageData& frame = Grab([](int x, int) { return uint16_t(x < 32 ? 1600 : 4095); });
    EXPECT_EQ(frame.GetPixel8(0, 32), 100);
    EXPECT_EQ(frame.GetPixel8(63, 32), 255);
}

// A plain pass that computes each cell's distance, for random frames. The
// moments are exact: the offsets from the middle in half cells are whole
// numbers, summed in 128 bits and divided once in long double.
TImageInfo PlainMeasures(const TImageData& frame, int lo, int hi, int spotRadius) {
    const int s = frame.Width();
    const double m = (s - 1) / 2.0;
    double w = 0, wx = 0, wy = 0, d = 0, dx = 0, dy = 0, v1 = 0, v2 = 0, dv = 0, ring = 0;
    __int128 m2 = 0, m3 = 0;
    int count = 0, ringCount = 0;
    for (int y = 0; y < s; ++y)
        for (int x = 0; x < s; ++x) {
            const double r = std::hypot(x - m, y - m);
            if (r > m) continue;
            const int v = frame.GetPixel8(x, y);
            ++count;
            v1 += v;
            v2 += v * v;
            dv += r * r * v;
            if (r > spotRadius) ++ringCount, ring += v;
            if (v < lo) {
                d += 255 - v, dx += (255 - v) * x, dy += (255 - v) * y;
            } else if (v <= hi) {
                const __int128 ax = 2 * x - (s - 1), ay = 2 * y - (s - 1);
                w += v, wx += v * x, wy += v * y;
                m2 += v * (ax * ax + ay * ay);
                m3 += v * (ax * ax * ax + ay * ay * ay);
            }
        }
    TImageInfo info;
    info.PixelCount = count;
    info.CenterX = wx / w;
    info.CenterY = wy / w;
    info.BlackCenterX = dx / d;
    info.BlackCenterY = dy / d;
    const long double q = s - 1;
    const long double mu2 = (long double)m2 / (w * q * q), mu3 = (long double)m3 / (w * q * q * q);
    info.mu2 = double(mu2);
    info.mu3 = double(mu3);
    info.sigma = double(std::sqrt(mu2));
    info.asymmetry = double(mu3 / (mu2 * std::sqrt(mu2)));
    info.Intensity = v1 / count;
    info.Intensity2 = v2 / v1;
    info.midrad = std::sqrt(dv / v1);
    info.NoLaserIntensity = ring / ringCount;
    return info;
}

TEST_F(LaserCameraFramesTest, MeasuresAgreeWithAPlainPassOnRandomFrames) {
    Open(200, 12);
    std::mt19937 random(7);
    // Rounds 4 and 5 take every level into the band, as the scans do; odd
    // and even sides (a middle on a cell and between cells).
    for (int round = 0; round < 6; ++round) {
        SetRoi(101 + 31 * (round % 4), 101 + 31 * (round % 4));
        Laser->SetLaserDiameter((9 + 6 * round) * Driver->PixelPitch());
        Laser->LaserThresholdLow = round < 4 ? 20 * round + 5 : 0;
        Laser->LaserThresholdHigh = round < 4 ? 250 - 10 * round : 255;
        const TImageData& frame = Grab([&](int x, int) { return uint16_t(random() % 4096 / (1 + x % 3)); });
        const TImageInfo plain = PlainMeasures(frame, Laser->LaserThresholdLow, Laser->LaserThresholdHigh,
                                               Laser->LaserDiameterPixel() / 2);
        const TImageInfo& info = frame.Info;
        EXPECT_EQ(info.PixelCount, plain.PixelCount);
        const std::pair<double, double> values[] = {
            {info.CenterX, plain.CenterX},       {info.CenterY, plain.CenterY},
            {info.BlackCenterX, plain.BlackCenterX}, {info.BlackCenterY, plain.BlackCenterY},
            {info.mu2, plain.mu2},               {info.mu3, plain.mu3},
            {info.sigma, plain.sigma},           {info.asymmetry, plain.asymmetry},
            {info.Intensity, plain.Intensity},   {info.Intensity2, plain.Intensity2},
            {info.midrad, plain.midrad},         {info.NoLaserIntensity, plain.NoLaserIntensity},
        };
        for (size_t i = 0; i < std::size(values); ++i) {
            // No dark cells in the whole band: the dark centre is the image centre.
            if (round >= 4 && (i == 2 || i == 3)) continue;
            // The moments (entries 4 to 7) are exact sums in the camera as
            // in the plain pass; only their last roundings may differ: a
            // few units in the last place. The other measures come from
            // sums of another kind and are held to a looser bound.
            const double bound = i >= 4 && i <= 7 ? 8 * std::numeric_limits<double>::epsilon() : 1e-6;
            EXPECT_NEAR(values[i].first, values[i].second, bound * (1 + std::fabs(values[i].second)))
                << round << " " << i;
        }
        EXPECT_EQ(info.CenteringRadius, frame.ScatterRadius(AutoExposureFraction));
    }
}

// The frame's buffers are reused from frame to frame: a frame of the same
// square read from fewer rows of the driver's buffer (a wider ROI, the
// buffer's end cutting it) or with other thresholds reads and measures as a
// frame taken into a new image.
TEST_F(LaserCameraFramesTest, AReusedFrameReadsAndMeasuresAsANewOne) {
    Open(64, 12);
    Driver->MapTo255Type = mtLinear;
    const size_t samples = size_t(Driver->BufSize) / 2;
    for (size_t i = 0; i < samples; ++i) Driver->Buf[i] = uint16_t(400 + (i * 37) % 3600);
    const struct {
        int Width, Height, Lo, Hi;
    } cases[] = {
        {64, 64, 0, 255}, {32, 32, 0, 255}, {100, 100, 0, 255},  // 40 whole rows of the buffer, a row cut
        {150, 100, 0, 255},                                     // the same square from 27 rows
        {150, 100, 60, 200}, {100, 100, 0, 255}, {40, 20, 30, 255}, {64, 64, 0, 255},
    };
    for (const auto& c : cases) {
        SetRoi(c.Width, c.Height);
        Laser->LaserThresholdLow = c.Lo;
        Laser->LaserThresholdHigh = c.Hi;
        ASSERT_TRUE(Laser->Take(&Frame));
        TImageData fresh;
        ASSERT_TRUE(Laser->Take(&fresh));
        const std::string name = std::to_string(c.Width) + " x " + std::to_string(c.Height);
        EXPECT_EQ(Frame.bwimage, fresh.bwimage) << name;
        EXPECT_EQ(Frame.Histogram, fresh.Histogram) << name;
        EXPECT_EQ(Frame.RadialProfile, fresh.RadialProfile) << name;
        EXPECT_EQ(Frame.RadialCount, fresh.RadialCount) << name;
        const TImageInfo &a = Frame.Info, &b = fresh.Info;
        const std::pair<double, double> values[] = {
            {a.CenterX, b.CenterX},     {a.CenterY, b.CenterY},       {a.BlackCenterX, b.BlackCenterX},
            {a.BlackCenterY, b.BlackCenterY}, {a.mu2, b.mu2},         {a.mu3, b.mu3},
            {a.Intensity, b.Intensity}, {a.Intensity2, b.Intensity2}, {a.midrad, b.midrad},
            {a.NoLaserIntensity, b.NoLaserIntensity}, {a.Entropy, b.Entropy}, {a.CenteringRadius, b.CenteringRadius},
        };
        for (size_t i = 0; i < std::size(values); ++i) EXPECT_EQ(values[i].first, values[i].second) << name << " " << i;
        EXPECT_EQ(a.InLimitsCount, b.InLimitsCount) << name;
    }
    // The buffer's end: the 100-square's row 40 holds 4096 - 40 * 100 samples.
    SetRoi(100, 100);
    ASSERT_TRUE(Laser->Take(&Frame));
    EXPECT_NE(Frame.GetPixel8(95, 40), 0);
    EXPECT_EQ(Frame.GetPixel8(96, 40), 0);
    EXPECT_EQ(Frame.GetPixel8(0, 41), 0);
}

}  // namespace
}  // namespace zentrel
