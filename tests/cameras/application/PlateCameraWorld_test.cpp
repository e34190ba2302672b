// The plate camera on the simulated instrument: the flat field of the
// vignetted diffuser, a distortion map from point pairs, and a colour plate
// camera of the first maker.
#include "cameras/application/PlateCamera.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "../CameraInstrument.h"
#include "optics/SimScene.h"

namespace zentrel {
namespace {

using PlateCameraWorldTest = test::TCameraInstrumentTest;

// Smallest starts high and Largest at 0, so that the levels met pull them into place. Worst gives
// the larger relative distance from the mean: a mean of 100 with levels from 98 to 103 gives
// max(0.03, 0.02) = 0.03. It divides by Mean, so the mask must select some pixels.
struct TSpread {
    double Mean = 0, Smallest = 1e9, Largest = 0;
    double Worst() const { return std::max(Largest / Mean - 1, 1 - Smallest / Mean); }
};

// The corrected frame's levels over the mask.
TSpread SpreadOverMask(const TPlateCamera& Plate) {
    TSpread s;
    double sum = 0;
    int64_t n = 0;
    // The width is taken from the mask's first row and also used to index Wbuf1, so mask and frame
    // must be equally wide.
    const size_t W = Plate.Mask.empty() ? 0 : Plate.Mask[0].size();
    for (size_t y = 0; y < Plate.Mask.size(); ++y)
        for (size_t x = 0; x < W; ++x) {
            if (Plate.Mask[y][x] == 0) continue;
            const double v = Plate.Wbuf1[y * W + x];
            sum += v;
            ++n;
            s.Smallest = std::min(s.Smallest, v);
            s.Largest = std::max(s.Largest, v);
        }
    s.Mean = n > 0 ? sum / double(n) : 0;
    return s;
}

TEST_F(PlateCameraWorldTest, TheFlatFieldOfTheDiffuserLeavesItFlat) {
    Sim->World().Stage().SetSwitch(sim::TSimSwitch::PlateLight, true);
    TPlateCamera plate(Device.get(), Camera(PlateSerial), 2);
    plate.Raw = true;
    TImageData frame;
    ASSERT_TRUE(plate.Take(&frame));
    ASSERT_LT(frame.Histogram[255], 10) << "the diffuser is not saturated";
    plate.CreateBackground(9.11f);
    ASSERT_TRUE(plate.Hasbackground());
    const auto [least, most] = std::minmax_element(plate.Background.begin(), plate.Background.end());
    EXPECT_GE(*least, 1.0f);
    EXPECT_LE(*most, 10.0f);

    // Over the plate's mask (a disc of radius 511 about the centre).
    plate.Raw = false;
    // The gains stay in memory while NoBackground leaves them unused, so both spreads come from
    // one camera under the same light and differ by the correction.
    plate.NoBackground = true;
    ASSERT_TRUE(plate.Take(&frame));
    const TSpread uncorrected = SpreadOverMask(plate);
    plate.NoBackground = false;
    ASSERT_TRUE(plate.Take(&frame));
    const TSpread corrected = SpreadOverMask(plate);
    EXPECT_GT(uncorrected.Worst(), 0.05) << "the diffuser is vignetted";
    EXPECT_LE(corrected.Worst(), 0.03) << corrected.Smallest << " .. " << corrected.Largest << " about "
                                       << corrected.Mean;

    // The kept frame and the gains are separate: once the frame is freed FilterBackground has
    // nothing to work from and returns false, and the flat field made earlier remains.
    plate.FreeBackgroundFrame();
    EXPECT_TRUE(plate.BackgroundFrame.empty());
    EXPECT_FALSE(plate.FilterBackground(9.11f)) << "no frame kept";
    EXPECT_TRUE(plate.Hasbackground());
}

TEST_F(PlateCameraWorldTest, AMapFromShiftedPointPairsMovesThePicture) {
    Sim->World().Optics().SetScene(0, sim::ColonyPlate(7));
    Sim->World().Stage().SetSwitch(sim::TSimSwitch::PlateLight, true);
    TPlateCamera plate(Device.get(), Camera(PlateSerial), 2);
    const int W = plate.Width(), H = plate.Height();
    plate.SetNewPlateIsRect(true);
    TImageData frame;
    plate.NoCorrection = true;
    ASSERT_TRUE(plate.Take(&frame));
    // Copied, because the next Take writes Wbuf1 anew.
    const std::vector<uint16_t> straight = plate.Wbuf1;
    // Each target point lies 5 pixels right of and 3 rows above its image
    // point (the map's vertical axis points up).
    for (const auto& [x, y] : {std::pair{-2000.0, -2000.0}, {2000.0, -2000.0}, {2000.0, 2000.0}, {-2000.0, 2000.0}}) {
        plate.ImgToLaserMap.src.push_back(TPointDouble(x, y));
        plate.ImgToLaserMap.dst.push_back(TPointDouble(x + 5, y + 3));
    }
    plate.SaveMap();
    plate.NoCorrection = false;
    ASSERT_TRUE(plate.Take(&frame));
    int64_t differing = 0;
    // A pixel is compared with the one 5 to its left and 3 rows below, since rows count downwards:
    // (5, 0) with (0, 3) of the straight frame. The first 5 columns and last 3 rows have no such
    // partner and are left out.
    for (int y = 0; y + 3 < H; ++y)
        for (int x = 5; x < W; ++x)
            differing += plate.Wbuf1[size_t(y) * W + x] != straight[size_t(y + 3) * W + x - 5];
    EXPECT_EQ(differing, 0);
    EXPECT_NE(plate.Wbuf1, straight);

    TPlateCamera reloaded(Device.get(), Camera(PlateSerial), 2);
    reloaded.LoadMap();
    EXPECT_EQ(reloaded.CorrectedMap, plate.CorrectedMap);
    // LoadMap reports an error when it has to build a map, so the empty list shows that this one
    // was read from the file.
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join("\n").toStdString();
}

class ColourPlateCameraTest : public test::TCameraInstrumentTest {
protected:
    sim::TSimOptions WorldOptions() override {
        sim::TSimOptions options = TCameraInstrumentTest::WorldOptions();
        options.Cameras = sim::DefaultCameras();
        // One camera of the default set is swapped in place, keeping its serial, model and role,
        // so that the others and the lookup by serial stay as they are.
        for (sim::TSimCameraSettings& c : options.Cameras)
            if (c.Serial == ColourPlateSerial)
                c = sim::BaslerCamera(c.Serial, c.Model, c.Role, 1024, 1280, {"BayerBG8", "BayerBG12"}, false);
        return options;
    }
};

TEST_F(ColourPlateCameraTest, ABayerBG8PlateCameraGivesItsColourImageCutToTheBox) {
    Sim->World().Optics().SetScene(0, sim::ColonyPlate(7));
    Sim->World().Stage().SetSwitch(sim::TSimSwitch::PlateLight, true);
    TVideoDevice* driver = Camera(ColourPlateSerial);
    ASSERT_TRUE(driver);
    TPlateCamera plate(Device.get(), driver, 2);
    EXPECT_TRUE(driver->ColorCCD);
    EXPECT_EQ(driver->ImageFormat(), IFcolor8);
    const auto preset = WorldCamera(ColourPlateSerial)->Feature("LightSourcePreset");
    ASSERT_TRUE(preset);
    EXPECT_EQ(preset->Text, "Daylight5000K");

    // A radius of 300 gives a box of 2 * 300 + 1 = 601 pixels a side.
    plate.SetNewRadius(300);
    TImageData frame;
    ASSERT_TRUE(plate.Take(&frame));
    EXPECT_TRUE(frame.Info.Color);
    ASSERT_EQ(frame.Width(), 601);
    ASSERT_EQ(frame.Height(), 601);
    const TRGB48 outside{65535, 65535, 65535};
    int64_t plateGrey = 0, plateColour = 0, brightest = 0;
    for (size_t i = 0; i < size_t(601 * 601); ++i) {
        // In the grey image 255 marks the outside, and in the colour image three channels of
        // 65535. Colours on the plate stop at 254, so the two cannot be confused even though the
        // channels have 16 bits.
        const bool onPlate = frame.bwimage[i] != 255;
        plateGrey += onPlate;
        plateColour += frame.cimage[i] != outside;
        if (onPlate) {
            ASSERT_LE(std::max({frame.cimage[i].Blue, frame.cimage[i].Green, frame.cimage[i].Red}), 254) << i;
            brightest = std::max<int64_t>(
                brightest, std::max({frame.cimage[i].Blue, frame.cimage[i].Green, frame.cimage[i].Red}));
        } else {
            ASSERT_EQ(frame.cimage[i], outside) << i;
        }
    }
    EXPECT_EQ(plateColour, plateGrey);
    // The limit must also be reached: colours left darker than the scale allows would pass the
    // loop above.
    EXPECT_EQ(brightest, 254);
    EXPECT_EQ(frame.GetColorBitmap().size(), QSize(601, 601));
}

}  // namespace
}  // namespace zentrel
