/*
 * Checks what the base class TVideoDevice works out for every camera: grey mapping to 255 levels,
 * logarithmic exposure, sizes, pixel geometry, bitmaps and the flip defaults. Most tests build a
 * TSensorDriver, change a setting and read back the values derived from it. The mapping tables
 * appear only with a format change, so the tests that use them call SetImageFormat first. The flip
 * tests go the other way round: they fill the ini file before the driver is built, because its
 * construction reads the keys and may add some.
 */
#include "cameras/drivers/VideoDevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

#include "DriverTestSupport.h"
#include "cameras/drivers/TestCamera.h"
#include "core/services/DefaultIniFile.h"

namespace zentrel {
namespace {

using test::TProgramSettings;
using test::TSensor;
using test::TSensorDriver;

class VideoDeviceTest : public ::testing::Test {
protected:
    TProgramSettings Settings;
};

TEST_F(VideoDeviceTest, TwelveBitTablesHitTheEndsAndTheMiddle) {
    TSensorDriver camera({.Bits = 12});
    // Builds the two tables, with one entry for each 12-bit value: 2^12 = 4096.
    camera.SetImageFormat(IFmono16);
    ASSERT_EQ(camera.Map255sinh.size(), 4096u);
    ASSERT_EQ(camera.Map255Log.size(), 4096u);
    EXPECT_EQ(camera.Map255sinh[0], 0);
    EXPECT_EQ(camera.Map255sinh[4095], 255);
    // The two middle entries land on either side of the centre, 127 and 128, which holds the sinh
    // curve symmetric.
    EXPECT_EQ(camera.Map255sinh[2047], 127);
    EXPECT_EQ(camera.Map255sinh[2048], 128);
    EXPECT_EQ(camera.Map255Log[0], 0);
    EXPECT_EQ(camera.Map255Log[4095], 255);
    EXPECT_TRUE(std::is_sorted(camera.Map255sinh.begin(), camera.Map255sinh.end()));
    EXPECT_TRUE(std::is_sorted(camera.Map255Log.begin(), camera.Map255Log.end()));
    // The sinh table spreads the ends: one step near 0 moves further than one
    // step in the middle.
    EXPECT_GT(camera.Map255sinh[400] - camera.Map255sinh[0], camera.Map255sinh[2247] - camera.Map255sinh[1847]);
}

TEST_F(VideoDeviceTest, TablesAreEmptyUntilTheFirstFormatChange) {
    TSensorDriver camera({.Bits = 12});
    EXPECT_TRUE(camera.Map255sinh.empty());
    camera.MapTo255Type = mtSinh;
    const uint16_t src[2] = {4095, 0};
    // Filled with 7 so that an untouched output can be told from one set to 0. With an empty table
    // the mapping must write nothing instead of reading past it.
    uint8_t dst[2] = {7, 7};
    camera.MapTo255(src, dst, 2);
    EXPECT_EQ(dst[0], 7);
    EXPECT_EQ(dst[1], 7);
}

TEST_F(VideoDeviceTest, EightBitTablesAreIdentitiesAndLinearCopiesTheLowByte) {
    TSensorDriver camera({.Bits = 8});
    camera.SetImageFormat(IFmono8);
    ASSERT_EQ(camera.Map255sinh.size(), 256u);
    ASSERT_EQ(camera.Map255Log.size(), 256u);
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(camera.Map255sinh[i], i);
        EXPECT_EQ(camera.Map255Log[i], i);
    }
    // The last sample exceeds 8 bits. The linear mapping does not clamp it but keeps the low byte,
    // 0x34.
    const uint16_t src[4] = {0, 200, 255, 0x1234};
    uint8_t dst[4] = {};
    camera.MapTo255(src, dst, 4);
    EXPECT_EQ(dst[0], 0);
    EXPECT_EQ(dst[1], 200);
    EXPECT_EQ(dst[2], 255);
    EXPECT_EQ(dst[3], 0x34);
}

TEST_F(VideoDeviceTest, MappingsOfTwelveBitSamples) {
    TSensorDriver camera({.Bits = 12});
    camera.SetImageFormat(IFmono16);
    const uint16_t src[4] = {0, 2048, 4095, 60000};  // the last lies beyond 12 bits
    struct Case {
        TMapTo255Type type;
        std::array<uint8_t, 4> expected;
    };
    // Linear drops the 4 low bits: 2048 >> 4 = 128, while 60000 >> 4 = 3750 wraps to 166 in a
    // byte. The table mappings clamp such a sample to the last entry, 255. The middle log value
    // comes from the camera's own table, so this row checks the lookup and not the curve.
    const Case cases[] = {
        {mtLinear, {0, 128, 255, static_cast<uint8_t>(60000 >> 4)}},
        {mtSinh, {0, 128, 255, 255}},
        {mtLog, {0, camera.Map255Log[2048], 255, 255}},
    };
    for (const Case& c : cases) {
        camera.MapTo255Type = c.type;
        std::array<uint8_t, 4> dst{};
        camera.MapTo255(src, dst.data(), dst.size());
        EXPECT_EQ(dst, c.expected) << c.type;
    }
}

// Rows of a frame are mapped in blocks of samples and the rest one by one:
// rows of several lengths, each sample checked against its own shift.
TEST_F(VideoDeviceTest, LinearMappingOfLongRowsKeepsEverySample) {
    TSensorDriver camera({.Bits = 12});
    camera.SetImageFormat(IFmono16);
    camera.MapTo255Type = mtLinear;
    // Lengths below, at and just past multiples of 16, so that remainders of 0, 1, 4 and 15 all
    // occur, as does a row too short for a single block of 16.
    for (const size_t count : {1u, 15u, 16u, 17u, 33u, 100u}) {
        // Both strides exceed the longest row and differ from each other, so a mix-up of the two
        // shifts the later rows and shows.
        constexpr size_t rows = 3, srcStride = 120, dstStride = 110;
        std::vector<uint16_t> src(rows * srcStride);
        for (size_t i = 0; i < src.size(); ++i) src[i] = uint16_t(i * 977 % 65536);  // beyond 12 bits too
        std::vector<uint8_t> dst(rows * dstStride, 7);
        camera.MapTo255(src.data(), srcStride, dst.data(), dstStride, count, rows);
        for (size_t r = 0; r < rows; ++r)
            for (size_t j = 0; j < dstStride; ++j) {
                // Columns past the count must still hold the 7, which catches a block written
                // beyond the end of a row.
                const uint8_t expected = j < count ? uint8_t(src[r * srcStride + j] >> 4) : 7;
                ASSERT_EQ(dst[r * dstStride + j], expected) << count << " " << r << " " << j;
            }
    }
}

// The percentage runs evenly in the logarithm, so 50 is the geometric mean of the limits:
// sqrt(0.0001 * 2.0), about 0.0141, and not the 1.0 of a linear scale. Percentages outside 0 to
// 100 end at the nearer limit.
TEST_F(VideoDeviceTest, PercentLogExposureRunsBetweenTheLimits) {
    TSensorDriver camera({});
    camera.SetExposure(camera.MaxExposure());
    EXPECT_NEAR(camera.PercentLogExposure(), 100.0, 1e-4);
    camera.SetExposure(camera.MinExposure());
    EXPECT_NEAR(camera.PercentLogExposure(), 0.0, 1e-4);
    camera.SetPercentLogExposure(50.0);
    EXPECT_NEAR(camera.Exposure(), std::sqrt(0.0001 * 2.0), 1e-6);
    camera.SetPercentLogExposure(150.0);
    EXPECT_NEAR(camera.Exposure(), camera.MaxExposure(), 1e-6);
    camera.SetPercentLogExposure(-20.0);
    EXPECT_NEAR(camera.Exposure(), camera.MinExposure(), 1e-9);
}

TEST_F(VideoDeviceTest, PercentLogExposureDoesNothingWithoutDeviceOrRange) {
    // Serial 0 gives a camera without a device: the percentage reads 0 and setting it leaves the
    // exposure at 0.01.
    TTestCamera testCamera(0);
    EXPECT_EQ(testCamera.PercentLogExposure(), 0.0);
    testCamera.SetPercentLogExposure(80.0);
    EXPECT_FLOAT_EQ(testCamera.Exposure(), 0.01f);

    TSensorDriver camera({});
    const float before = camera.Exposure();
    // Limits for which the scale has no meaning: the logarithm of 0 is not finite, and equal
    // limits would mean a division by a span of 0. The reading is then 0 and a set changes
    // nothing.
    for (auto limits : {std::pair{0.0f, 1.0f}, std::pair{0.5f, 0.0f}, std::pair{0.5f, 0.5f}}) {
        camera.fExposure.MinVal = limits.first;
        camera.fExposure.MaxVal = limits.second;
        EXPECT_EQ(camera.ConvertToPercentLog(0.3), 0.0);
        camera.SetPercentLogExposure(70.0);
        EXPECT_EQ(camera.Exposure(), before);
    }
}

TEST_F(VideoDeviceTest, SizesFollowRotationAndBinning) {
    TSensorDriver camera({});
    camera.SetRoi({10, 20, 800, 600});
    struct Case {
        int rotate, binning, width, height;
    };
    // A quarter turn swaps the sides of the 800 x 600 region and the binning divides both: 90
    // degrees with binning 4 gives 600 / 4 = 150 by 800 / 4 = 200. The cases share one camera,
    // which also shows that rotation and binning are set and not added up.
    const Case cases[] = {{0, 1, 800, 600}, {90, 1, 600, 800}, {180, 1, 800, 600},
                          {270, 1, 600, 800}, {0, 2, 400, 300}, {90, 4, 150, 200}};
    for (const Case& c : cases) {
        camera.SetRotate(c.rotate);
        camera.SetBinning(c.binning);
        EXPECT_EQ(camera.Width(), c.width) << c.rotate << " " << c.binning;
        EXPECT_EQ(camera.Height(), c.height) << c.rotate << " " << c.binning;
    }
}

TEST_F(VideoDeviceTest, MaxSizeSquareAndMirrors) {
    TSensorDriver camera({.Width = 2048, .Height = 1536});
    camera.SetMaxSquare();
    // The square takes the shorter side and is centred along the longer one: (2048 - 1536) / 2 =
    // 256.
    EXPECT_EQ(camera.Roi(), (TRoi{256, 0, 1536, 1536}));
    camera.SetMaxSize();
    EXPECT_EQ(camera.Roi(), (TRoi{0, 0, 2048, 1536}));

    TSensorDriver tall({.Width = 1000, .Height = 1501});
    tall.SetMaxSquare();
    // An odd remainder of 501 gives the whole offset 250.
    EXPECT_EQ(tall.Roi(), (TRoi{0, 250, 1000, 1000}));

    // Mirrored within the full sensor, with the size kept: the top becomes 1536 - 200 - 400 = 936,
    // and on the next line the left edge becomes 2048 - 100 - 300 = 1648.
    EXPECT_EQ(camera.MirrorRectVertical({100, 200, 300, 400}), (TRoi{100, 1536 - 200 - 400, 300, 400}));
    EXPECT_EQ(camera.MirrorRectHorizontal({100, 200, 300, 400}), (TRoi{2048 - 100 - 300, 200, 300, 400}));
}

TEST_F(VideoDeviceTest, PixelGeometry) {
    TSensorDriver camera({});
    camera.SetBinning(2);
    // The pitch includes the binning: 0.0055 * 2 = 0.011.
    EXPECT_DOUBLE_EQ(camera.PixelPitch(), 0.011);
    const double area = 1000.0;
    const double d = camera.PixelAreaToDiameter(area);
    // The diameter of a circle of the same area, 2 * sqrt(area / pi) pixels, times the binned
    // pitch. One factor 2 is the binning and the other turns the radius into a diameter.
    EXPECT_DOUBLE_EQ(d, 0.0055 * 2 * 2 * std::sqrt(area / M_PI));
    // A binning given as an argument replaces the camera's own, so 1 in place of 2 halves the
    // result.
    EXPECT_DOUBLE_EQ(camera.PixelAreaToDiameter(area, 1), d / 2);
    EXPECT_EQ(camera.DiameterToPixelArea(d, 2), 1000);
    // 0.11 / 0.011 = 10 pixels, again at the binned pitch.
    EXPECT_EQ(camera.DiameterToPixel(0.11), 10);
    EXPECT_EQ(camera.IniFileKey(), "C1234");
}

TEST_F(VideoDeviceTest, BaseAnswersOfTheOptionalOperations) {
    TSensorDriver camera({});
    EXPECT_EQ(camera.CameraType(), "None");
    EXPECT_FALSE(camera.WhiteBalanceOnce());
    EXPECT_EQ(camera.WhiteShading.fRedGain, 1.0f);
    EXPECT_EQ(camera.WhiteShading.fGreenGain, 1.0f);
    EXPECT_EQ(camera.WhiteShading.fBlueGain, 1.0f);
    EXPECT_EQ(camera.MapTo255Type, mtLinear);
    // Two units for each pixel of the full sensor; the colour buffer holds three times as much,
    // one part for each colour.
    EXPECT_EQ(camera.BufSize, 2048 * 2 * 1536);
    EXPECT_EQ(camera.rgbbufsize, 3 * camera.BufSize);
}

TEST_F(VideoDeviceTest, ToBitmapScalesTheGreyBufferToItsLargestSample) {
    TSensorDriver camera({.Width = 64, .Height = 32});
    // Shrinks the frame to 4 x 2, so the eight samples fill it and pixel (0, 1) is the sample at
    // index 4.
    camera.SetRoi({0, 0, 4, 2});
    const uint16_t samples[8] = {0, 100, 200, 400, 50, 0, 0, 0};
    std::copy(std::begin(samples), std::end(samples), camera.Buf);
    QImage image;
    camera.ToBitmap(image);
    ASSERT_EQ(image.size(), QSize(4, 2));
    EXPECT_EQ(image.format(), QImage::Format_RGB32);
    EXPECT_EQ(qRed(image.pixel(3, 0)), 255);
    EXPECT_EQ(qGreen(image.pixel(2, 0)), 128);  // 200 * 255 / 400 = 127.5, to even
    // 50 * 255 / 400 = 31.875, rounded to 32.
    EXPECT_EQ(qBlue(image.pixel(0, 1)), 32);
}

TEST_F(VideoDeviceTest, ToBitmapDrawsTheBlueGreenRedColourBufferInItsColours) {
    TSensorDriver camera({.Width = 64, .Height = 32, .Colour = true});
    camera.SetRoi({0, 0, 2, 1});
    // The scale comes from the largest sample of the whole buffer, the 400 of the first pixel.
    // Scaled by its own largest value, the second pixel's green would be 255 instead of 128.
    const uint16_t triples[6] = {400, 0, 0, 0, 200, 100};  // blue; then green and some red
    std::copy(std::begin(triples), std::end(triples), camera.rgbbuf);
    QImage image;
    camera.ToBitmap(image);
    ASSERT_EQ(image.size(), QSize(2, 1));
    // The mask takes off the top byte, the alpha, so only the colours are compared.
    EXPECT_EQ(image.pixel(0, 0) & 0xFFFFFF, qRgb(0, 0, 255) & 0xFFFFFFu);
    EXPECT_EQ(image.pixel(1, 0) & 0xFFFFFF, qRgb(64, 128, 0) & 0xFFFFFFu);  // 100 and 200 of 400
}

struct FlipCase {
    const char* name;
    QStringList settings;  // key=value lines of [Gizmo] before the camera opens
    bool flipHor, flipVert, rotate;
    QStringList written;  // keys the opening adds
};

// Found by GoogleTest through the argument's namespace, so a failing case is printed by its name
// and not as raw bytes.
void PrintTo(const FlipCase& c, std::ostream* os) { *os << c.name; }

class FlipKeysTest : public VideoDeviceTest, public ::testing::WithParamInterface<FlipCase> {};

TEST_P(FlipKeysTest, DefaultsFollowTheDutyAndKeysWin) {
    const FlipCase& c = GetParam();
    TIniFile& ini = MainIniFile();
    // Splits at the first equals sign: the key before it, everything after it as the value.
    for (const QString& line : c.settings) ini.WriteString("Gizmo", line.section('=', 0, 0), line.section('=', 1));
    // Taken before the driver is built, so that what remains after removing these keys was added
    // by the opening.
    const QStringList before = ini.ReadSection("Gizmo");

    // The serial has to match the 4711 in the case lines, both as the duty's value and within the
    // C4711 keys.
    TSensorDriver camera({.Serial = 4711});
    EXPECT_EQ(camera.FlipHor(), c.flipHor);
    EXPECT_EQ(camera.FlipVert(), c.flipVert);
    EXPECT_EQ(camera.Rotate90(), c.rotate);
    EXPECT_EQ(camera.Rotate(), c.rotate ? 90 : 0);

    QStringList added = ini.ReadSection("Gizmo");
    for (const QString& key : before) added.removeAll(key);
    EXPECT_EQ(added, c.written);
    // A default is written only where it turns a flip on: the laser duty adds C4711FlipVert with
    // "1" and no key for the horizontal flip. A key already there, such as the plate's two zeros,
    // wins and is not written again.
    for (const QString& key : c.written) EXPECT_EQ(ini.ReadString("Gizmo", key, ""), "1") << key.toStdString();
}

// With both laser duties on one serial the first decides, so the result is that of "Laser". The
// lambda makes the case's name the test's suffix, which therefore must be unique and free of
// blanks.
INSTANTIATE_TEST_SUITE_P(
    Duties, FlipKeysTest,
    ::testing::Values(
        FlipCase{"NoDuty", {}, false, false, false, {}},
        FlipCase{"Plate", {"PlateCameraID=4711"}, true, true, false, {"C4711FlipHor", "C4711FlipVert"}},
        FlipCase{"Laser", {"LaserCameraID=4711"}, false, true, false, {"C4711FlipVert"}},
        FlipCase{"Laser2", {"LaserCameraID2=4711"}, true, false, false, {"C4711FlipHor"}},
        FlipCase{"LaserBeforeLaser2", {"LaserCameraID=4711", "LaserCameraID2=4711"}, false, true, false,
                 {"C4711FlipVert"}},
        FlipCase{"PlateKeysWin", {"PlateCameraID=4711", "C4711FlipHor=0", "C4711FlipVert=0"}, false, false,
                 false, {}},
        FlipCase{"KeyWithoutDuty", {"C4711FlipVert=1"}, false, true, false, {}},
        FlipCase{"OtherCamerasDuty", {"PlateCameraID=17"}, false, false, false, {}},
        FlipCase{"Rotated", {"C4711Rotate_90=1"}, false, false, true, {}}),
    [](const ::testing::TestParamInfo<FlipCase>& info) { return std::string(info.param.name); });

// Entries are checked by position as well as by key, so inserting or moving a duty fails here.
TEST(CameraDuties, TableInDutyOrder) {
    ASSERT_EQ(CameraDuties.size(), 6u);
    EXPECT_STREQ(CameraDuties[0].Key, "PlateCameraID");
    EXPECT_STREQ(CameraDuties[4].Key, "LaserCameraID2");
    EXPECT_STREQ(CameraDuties[4].Text, "Scatter ImageCamera Device#2");
    EXPECT_STREQ(CameraDuties[5].Key, "MicroscopCameraID2");
    EXPECT_STREQ(DutyIdleText, "Idle");
}

}  // namespace
}  // namespace zentrel
