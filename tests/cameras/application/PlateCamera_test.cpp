// The plate camera's frame processing on small sensors: masks, flat field,
// channel gains, distortion map, the stretch to 0..254 and raw mode.
#include "cameras/application/PlateCamera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

#include "PlateCameraSupport.h"

namespace zentrel {
namespace {

using test::Picture;
using test::TSensor;
using PlateCameraTest = test::TPlateCameraTest;

// Gives sample i the value i, so a level found later also names the pixel it came from. Values
// stay distinct up to 65536 samples, after which uint16_t wraps; the frames here need at most 320.
std::vector<uint16_t> Ramp(size_t n) {
    std::vector<uint16_t> v(n);
    std::iota(v.begin(), v.end(), uint16_t(0));
    return v;
}

// Requests (the New... values) are known as soon as the camera is open, while the values in use
// stay 0 until a frame is processed. The default radius of 9 is not yet fitted to the 16 rows:
// around row 7 a disc of at most 7 fits, and that cut comes with the first frame.
TEST_F(PlateCameraTest, CreateReadsTheRequestsFromTheSettingsWithTheFrameAsDefault) {
    TPlateCamera& plate = Open({.Width = 20, .Height = 16, .Bits = 8});
    EXPECT_EQ(plate.NewMaskCenter(), (TPoint{9, 7}));
    EXPECT_EQ(plate.NewRadius(), 9);
    EXPECT_EQ(plate.NewPlateWidth(), 20);
    EXPECT_EQ(plate.NewPlateHeight(), 16);
    EXPECT_EQ(plate.Radius(), 0);
    EXPECT_EQ(plate.PlateWidth(), 0);
    EXPECT_EQ(plate.Wbuf1.size(), 320u);
    ASSERT_EQ(plate.Mask.size(), 16u);
    EXPECT_EQ(plate.Mask[0].size(), 20u);
    EXPECT_EQ(Driver->Binning(), 1);

    // The keys are written after the first camera was opened, so it takes the second Open to read
    // them.
    Ini->WriteInteger("Main", "MaskCenterX", 11);
    Ini->WriteInteger("Main", "MaskCenterY", 6);
    Ini->WriteInteger("Main", "Radius", 5);
    Ini->WriteInteger("Main", "PlateWidth", 12);
    Ini->WriteInteger("Main", "PlateHeight", 10);
    TPlateCamera& configured = Open({.Width = 20, .Height = 16, .Bits = 8});
    EXPECT_EQ(configured.NewMaskCenter(), (TPoint{11, 6}));
    EXPECT_EQ(configured.NewMaskCenterX(), 11);
    EXPECT_EQ(configured.NewMaskCenterY(), 6);
    EXPECT_EQ(configured.NewRadius(), 5);
    EXPECT_EQ(configured.NewPlateWidth(), 12);
    EXPECT_EQ(configured.NewPlateHeight(), 10);
}

// The distance is rounded before it is compared, which shapes the rim. Three rows above the
// centre, one column aside is sqrt(10) = 3.16, rounded to 3 and inside; two columns aside is
// sqrt(13) = 3.61, rounded to 4 and outside. That gives the three cells of the top row and 37
// cells in all.
TEST_F(PlateCameraTest, RadiusThreeOnANineByNineFrameMarksTheCellsWithinRoundedDistance) {
    TPlateCamera& plate = Open({.Width = 9, .Height = 9, .Bits = 8}, std::vector<uint16_t>(81, 40));
    plate.SetNewRadius(3);
    TImageData frame;
    plate.ProcessFrame(frame);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x)
            EXPECT_EQ(plate.Mask[y][x], std::lround(std::hypot(4.0 - x, 4.0 - y)) <= 3 ? 255 : 0) << x << "," << y;
    EXPECT_EQ(Picture(frame), (std::vector<std::string>{"..###..", ".#####.", "#######", "#######", "#######",
                                                         ".#####.", "..###.."}));
    EXPECT_EQ(plate.Radius(), 3);
    EXPECT_EQ(plate.PlateWidth(), 7);
    // The box of a disc is 2 * 3 + 1 = 7 cells wide and high, and ImageSize is its area, not the
    // 37 cells of the plate.
    EXPECT_EQ(plate.ImageSize, 49);
    EXPECT_EQ(frame.Info.Radius, 3);
    EXPECT_EQ(frame.Info.CameraID, PlateCameraID);
}

// A disc first has its centre pulled into the frame, then its radius cut to the distance to the
// nearest edge: around (9, 13) the last row, 15, leaves 2. A rectangle keeps its requested centre,
// even one outside; its sides are held between 8 and the frame's, and the box is shifted until it
// fits. Around column 9 a width of 8 starts at 6; around column 40 it is pushed back to 20 - 8 =
// 12.
TEST_F(PlateCameraTest, MaskRequestsAreClampedToTheFrame) {
    struct Case {
        const char* Name;
        bool Rect;
        TPoint Center;
        int32_t Radius, Width, Height;
        TPoint InUse;                   // centre taken over
        int32_t NewRadius, NewWidth, NewHeight;  // the requests as reported afterwards
        int32_t BoxLeft, BoxTop;        // where the box lies in the frame
    };
    // A 20 x 16 frame, centre (9, 7).
    const Case cases[] = {
        {"disc larger than the frame", false, {9, 7}, 100, 0, 0, {9, 7}, 7, 15, 15, 2, 0},
        {"disc near the left edge", false, {2, 7}, 6, 0, 0, {2, 7}, 2, 5, 5, 0, 5},
        {"disc near the bottom edge", false, {9, 13}, 6, 0, 0, {9, 13}, 2, 5, 5, 7, 11},
        {"disc centred outside", false, {-4, 30}, 3, 0, 0, {0, 15}, 0, 1, 1, 0, 15},
        {"negative radius", false, {9, 7}, -5, 0, 0, {9, 7}, 0, 1, 1, 9, 7},
        {"rectangle of 4 x 4", true, {9, 7}, 0, 4, 4, {9, 7}, 0, 8, 8, 6, 4},
        {"rectangle larger than the frame", true, {9, 7}, 0, 100, 90, {9, 7}, 0, 20, 16, 0, 0},
        {"rectangle moved by (+5, -3)", true, {14, 4}, 0, 8, 8, {14, 4}, 0, 8, 8, 11, 1},
        {"rectangle moved out of the frame", true, {40, -20}, 0, 8, 8, {40, -20}, 0, 8, 8, 12, 0},
    };
    for (const Case& c : cases) {
        // A newly opened camera for each case keeps the requests and the mask of the case before
        // from leaking in.
        TPlateCamera& plate = Open({.Width = 20, .Height = 16, .Bits = 8}, Ramp(320));
        plate.SetNewPlateIsRect(c.Rect);
        plate.SetNewMaskCenter(c.Center);
        plate.SetNewRadius(c.Radius);
        plate.SetNewPlateWidth(c.Width);
        plate.SetNewPlateHeight(c.Height);
        TImageData frame;
        plate.ProcessFrame(frame);
        EXPECT_EQ(plate.MaskCenter(), c.InUse) << c.Name;
        EXPECT_EQ(plate.PlateIsRect(), c.Rect) << c.Name;
        if (!c.Rect) {
            // The cut radius is also written back to the request, so a caller reading NewRadius
            // sees what was granted, not what was asked for.
            EXPECT_EQ(plate.NewRadius(), c.NewRadius) << c.Name;
            EXPECT_EQ(plate.Radius(), c.NewRadius) << c.Name;
        } else {
            EXPECT_EQ(plate.NewPlateWidth(), c.NewWidth) << c.Name;
            EXPECT_EQ(plate.NewPlateHeight(), c.NewHeight) << c.Name;
        }
        EXPECT_EQ(plate.PlateWidth(), c.NewWidth) << c.Name;
        EXPECT_EQ(plate.PlateHeight(), c.NewHeight) << c.Name;
        // The box has the reported size and lies where the shape does.
        EXPECT_EQ(frame.Width(), c.NewWidth) << c.Name;
        EXPECT_EQ(frame.Height(), c.NewHeight) << c.Name;
        // Half the size, rounded down, from the box's corner lands on the centre of a disc, whose
        // box is odd, and on an inner cell of a rectangle. It would miss the shape if the mask
        // were drawn elsewhere.
        EXPECT_EQ(plate.Mask[c.BoxTop + c.NewHeight / 2][c.BoxLeft + c.NewWidth / 2], 255) << c.Name;
        if (c.Rect) {
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 20; ++x) {
                    const bool inside = x >= c.BoxLeft && x < c.BoxLeft + c.NewWidth && y >= c.BoxTop &&
                                        y < c.BoxTop + c.NewHeight;
                    ASSERT_EQ(plate.Mask[y][x], inside ? 255 : 0) << c.Name << " " << x << "," << y;
                }
            // The box runs from the frame's pixel at its corner (the
            // smallest, inverted to 254) to the opposite one (0).
            EXPECT_EQ(frame.bwimage[0], 254) << c.Name;
            EXPECT_EQ(frame.bwimage[size_t(c.NewWidth * c.NewHeight - 1)], 0) << c.Name;
        }
    }
}

// With serial 0 the requested centre (3, 3) gives way to the frame's middle. The disc's radius of
// 2 is replaced as well, by 7, the largest that fits there, hence a box of 2 * 7 + 1 = 15. A
// rectangle keeps its requested size of 10.
TEST_F(PlateCameraTest, TheTestCameraCentresItsMask) {
    for (const bool rect : {false, true}) {
        TPlateCamera& plate = Open({.Serial = 0, .Width = 20, .Height = 16, .Bits = 8}, Ramp(320));
        plate.SetNewPlateIsRect(rect);
        plate.SetNewMaskCenter({3, 3});
        plate.SetNewRadius(2);
        plate.SetNewPlateWidth(10);
        plate.SetNewPlateHeight(10);
        TImageData frame;
        plate.ProcessFrame(frame);
        EXPECT_EQ(plate.MaskCenter(), (TPoint{9, 7}));
        EXPECT_EQ(plate.NewMaskCenter(), (TPoint{9, 7}));
        EXPECT_EQ(frame.Width(), rect ? 10 : 15);
        if (!rect) {
            EXPECT_EQ(plate.NewRadius(), 7);
        }
    }
}

TEST_F(PlateCameraTest, ARequestWrittenBetweenTwoFramesActsOnTheSecond) {
    TPlateCamera& plate = Open({.Width = 9, .Height = 9, .Bits = 8}, Ramp(81));
    plate.SetNewRadius(3);
    TImageData frame;
    plate.ProcessFrame(frame);
    ASSERT_EQ(frame.Width(), 7);
    // An unchanged request keeps the mask in use: it is not drawn again.
    plate.Mask[0][0] = 255;
    plate.ProcessFrame(frame);
    EXPECT_EQ(plate.Mask[0][0], 255);
    // The cell set by hand widens the box: the disc covers columns 1 to 7, and with column 0
    // marked the box runs from 0 to 7. So the box is measured from the mask's cells and not
    // derived from the radius.
    EXPECT_EQ(frame.Width(), 8);

    plate.SetNewRadius(2);
    EXPECT_EQ(plate.Radius(), 3) << "the mask in use changes with the next frame";
    plate.ProcessFrame(frame);
    EXPECT_EQ(plate.Radius(), 2);
    EXPECT_EQ(frame.Width(), 5);
    // The changed radius redraws the whole mask, which also wipes the cell set by hand.
    EXPECT_EQ(plate.Mask[0][0], 0);

    // A change of shape must take effect too, although the radius request stays at 2.
    plate.SetNewPlateIsRect(true);
    plate.SetNewPlateWidth(9);
    plate.SetNewPlateHeight(8);
    plate.ProcessFrame(frame);
    EXPECT_TRUE(plate.PlateIsRect());
    EXPECT_EQ(frame.Width(), 9);
    EXPECT_EQ(frame.Height(), 8);
}

TEST_F(PlateCameraTest, PlatePixelsAreStretchedTo254AndTheRestIs255) {
    TPlateCamera& plate = Open({.Width = 9, .Height = 9, .Bits = 8}, Ramp(81));
    plate.SetNewPlateIsRect(true);
    plate.SetNewPlateWidth(9);
    plate.SetNewPlateHeight(9);
    for (const bool positive : {true, false}) {
        plate.PositiveImage = positive;
        TImageData frame;
        plate.ProcessFrame(frame);
        double sum = 0;
        for (int i = 0; i < 81; ++i) {
            // The samples run from 0 to 80, so one step is 254 / 80 = 3.175 levels: sample 1
            // becomes 3, sample 40 becomes 127. Sample 20 sits on a tie at 63.5, so the expected
            // value depends on the rounding mode and the order of the arithmetic.
            const int t = int(std::nearbyint(254.0 / 80.0 * i));
            ASSERT_EQ(frame.bwimage[i], positive ? t : 254 - t) << i;
            sum += frame.bwimage[i];
        }
        // OverflowCount counts the plate pixels at 254, the top level: the last sample in the
        // positive image, the first in the inverted one. The neighbouring sample already falls to
        // 251.
        EXPECT_EQ(frame.Info.OverflowCount, 1);
        EXPECT_EQ(frame.Histogram[255], 0);
        // The intensity is the mean of the levels after stretch and inversion, not of the camera's
        // samples.
        EXPECT_DOUBLE_EQ(frame.Info.Intensity, sum / 81);
    }
    // A disc: the corners of its box are outside the plate.
    plate.SetNewPlateIsRect(false);
    plate.SetNewRadius(4);
    plate.PositiveImage = true;
    TImageData frame;
    plate.ProcessFrame(frame);
    EXPECT_EQ(frame.bwimage[0], 255);
    // A radius of 4 fills the 9 x 9 box except for three cells at each corner: 81 - 12 = 69. The
    // cells at 255 outside the plate are not counted.
    EXPECT_EQ(std::accumulate(frame.Histogram.begin(), frame.Histogram.end(), 0), 69);
}

// With the smallest and largest sample equal there is no range to divide by. The plate then takes
// level 0, which inversion turns into 254, where all 37 cells count as overflow.
TEST_F(PlateCameraTest, AnEvenPlateGivesZeroOr254) {
    for (const bool positive : {true, false}) {
        TPlateCamera& plate = Open({.Width = 9, .Height = 9, .Bits = 8}, std::vector<uint16_t>(81, 77));
        plate.PositiveImage = positive;
        plate.SetNewRadius(3);
        TImageData frame;
        plate.ProcessFrame(frame);
        const uint8_t level = positive ? 0 : 254;
        EXPECT_EQ(frame.Histogram[level], 37);
        EXPECT_EQ(frame.Info.OverflowCount, positive ? 0 : 37);
        EXPECT_DOUBLE_EQ(frame.Info.Intensity, level);
    }
}

// Raw mode keeps the upper eight bits of a sample's depth: 0xABC of 12 bits gives 0xAB, 0xFF00 of
// 16 bits gives 0xFF. There is no stretch and no inversion.
TEST_F(PlateCameraTest, RawModeReportsTheWholeFrame) {
    struct Case {
        int Bits;
        uint16_t Sample;
        uint8_t Level;
    };
    for (const Case& c : {Case{8, 200, 200}, Case{12, 0xABC, 0xAB}, Case{16, 0xFF00, 0xFF}}) {
        std::vector<uint16_t> samples(81, c.Sample);
        // One dark pixel gives the frame a range. A stretch would lift 200 to 254 and an inversion
        // would turn the 0 into 254, so either would show.
        samples[5] = 0;
        TPlateCamera& plate = Open({.Width = 9, .Height = 9, .Bits = c.Bits}, samples);
        plate.SetNewRadius(2);
        plate.Raw = true;
        TImageData frame;
        plate.ProcessFrame(frame);
        EXPECT_EQ(frame.Width(), 9);
        EXPECT_EQ(frame.Height(), 9);
        EXPECT_EQ(frame.bwimage[0], c.Level) << c.Bits;
        EXPECT_EQ(frame.bwimage[5], 0);
        EXPECT_EQ(frame.Histogram[c.Level], 80);
        EXPECT_EQ(frame.Info.OverflowCount, c.Level == 255 ? 80 : 0);
        // Wbuf1 keeps the samples at full depth; the reduction to eight bits touches the image
        // alone.
        EXPECT_EQ(plate.Wbuf1, samples);
        EXPECT_EQ(frame.Info.CameraID, PlateCameraID);
        EXPECT_EQ(plate.Radius(), 0) << "no mask in raw mode";
    }
}

// Sample 1 would reach 80000 and stops at 65535 instead of wrapping to 14464. With serial 0 the
// gains are present but not applied.
TEST_F(PlateCameraTest, TheFlatFieldMultipliesEachSampleAndSaturates) {
    std::vector<uint16_t> samples(81, 100);
    samples[1] = 40000;
    for (const uint32_t serial : {1234u, 0u}) {
        TPlateCamera& plate = Open({.Serial = serial, .Width = 9, .Height = 9, .Bits = 16}, samples);
        plate.Background.assign(81, 2.0f);
        // As a float, 1.26 is slightly too small, so the exact product with 100 lies just under
        // 126. Cutting off the fraction of that product would give 125.
        plate.Background[2] = 1.26f;
        plate.Raw = false;
        plate.NoCorrection = true;
        TImageData frame;
        plate.ProcessFrame(frame);
        const bool gained = serial != 0;
        EXPECT_EQ(plate.Wbuf1[0], gained ? 200 : 100) << serial;
        EXPECT_EQ(plate.Wbuf1[1], gained ? 65535 : 40000) << serial;
        EXPECT_EQ(plate.Wbuf1[2], gained ? 126 : 100) << serial;
        EXPECT_EQ(Driver->Buf[0], plate.Wbuf1[0]) << "in place";
    }
    TPlateCamera& plate = Open({.Width = 9, .Height = 9, .Bits = 16}, samples);
    plate.Background.assign(81, 2.0f);
    // The gains stay loaded; the switch alone keeps them from being applied.
    plate.NoBackground = true;
    TImageData frame;
    plate.ProcessFrame(frame);
    EXPECT_EQ(plate.Wbuf1[0], 100);
}

TEST_F(PlateCameraTest, AColourFrameGetsItsChannelGainsWithOrWithoutFlatField) {
    for (const bool flat : {false, true}) {
        TPlateCamera& plate = Open({.Width = 9, .Height = 9, .Bits = 8, .Colour = true}, std::vector<uint16_t>(81, 100));
        // Equal channels at the start mean that any difference found later comes from the gains.
        std::fill_n(Colour(), 81, TRGB48{100, 100, 100});
        Driver->WhiteShading = {.fRedGain = 2.0f, .fGreenGain = 1.0f, .fBlueGain = 0.5f};
        if (flat) plate.Background.assign(81, 1.5f);
        plate.SetNewRadius(3);
        TImageData frame;
        plate.ProcessFrame(frame);
        const double g = flat ? 1.5 : 1.0;
        // TRGB48 lists blue first and red last, so the gains 0.5, 1 and 2 appear in that order.
        // The flat field multiplies on top: red becomes 100 * 1.5 * 2 = 300, which also shows that
        // an 8-bit colour frame is not capped at 255.
        EXPECT_EQ(Colour()[40], (TRGB48{uint16_t(50 * g), uint16_t(100 * g), uint16_t(200 * g)})) << flat;
        EXPECT_TRUE(frame.Info.Color);
        // The colour image cut to the box: the plate stretched over its
        // channels (blue the smallest, red the largest), 65535 outside.
        ASSERT_EQ(frame.Width(), 7);
        EXPECT_EQ(frame.cimage[0], (TRGB48{65535, 65535, 65535}));
        // Cell 24 is the middle of the 7 x 7 box. Green lies a third of the way from blue to red:
        // (100 - 50) / (200 - 50) * 254 = 84.7, rounded to 85. The flat field scales all three
        // channels alike and cancels out, so both rounds expect the same.
        EXPECT_EQ(frame.cimage[24], (TRGB48{0, 85, 254})) << flat;
    }
}

// The map is indexed by the target pixel and holds the source index. Target 37, row 4 column 1,
// reads from 36 + 7 = 43, and with the ramp that index is also the sample's value.
TEST_F(PlateCameraTest, TheDistortionMapTellsEachPixelWhereToComeFrom) {
    TPlateCamera& plate = Open({.Width = 9, .Height = 9, .Bits = 8, .Colour = true}, Ramp(81));
    for (int i = 0; i < 81; ++i) Colour()[i] = TRGB48{uint16_t(i), uint16_t(i), uint16_t(i)};
    // A mirror: each row read right to left.
    TIntMatrix mirror(9, TIntVector(9));
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x) mirror[y][x] = 9 * y + 8 - x;
    plate.CorrectedMap = mirror;
    TImageData frame;
    plate.ProcessFrame(frame);
    EXPECT_EQ(plate.Wbuf1[0], 8);
    EXPECT_EQ(plate.Wbuf1[9 * 4 + 1], 9 * 4 + 7);

    plate.NoCorrection = true;
    plate.ProcessFrame(frame);
    // The plain ramp returns without refilling the driver's buffer, so the mapped frame was not
    // written back there, unlike the flat field's result.
    EXPECT_EQ(plate.Wbuf1, Ramp(81));
    // A map of another size is not used.
    plate.NoCorrection = false;
    // Eight rows for a frame of nine: the whole map is passed over, not just the missing row.
    plate.CorrectedMap.pop_back();
    plate.ProcessFrame(frame);
    EXPECT_EQ(plate.Wbuf1, Ramp(81));
}

}  // namespace
}  // namespace zentrel
