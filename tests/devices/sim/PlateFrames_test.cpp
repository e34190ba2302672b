// The plate camera of the simulated instrument: brightness physics, noise
// that a seed repeats, the true geometry, and the sensor rearrangements.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "CameraFrames.h"
#include "FrameMeasures.h"
#include "SimHarness.h"
#include "database/constants/Constants1.h"

namespace zentrel {
namespace {

using sim::TSimFrame;
using sim::TSimFrameRequest;

constexpr double PlateStepMM = 0.0025;  // the model-2 stage's step

// A model-2 world with the plate light on, the stage at the plate camera's
// axis and the scene given.
struct TLitStage {
    // Sim is built in the initialiser list, so the body can already work on its world. Noise is 0
    // unless a test asks for it, which lets most tests compare frames pixel by pixel. MoveTo comes
    // last and takes its target from the world's own geometry, so the scene's centre lies on the
    // camera's axis.
    explicit TLitStage(sim::TSimScene scene, double noise = 0.0, uint32_t seed = 1) : Sim({{}, seed}) {
        World().Optics().SetScene(0, std::move(scene));
        World().Optics().SetNoiseLevel(noise);
        World().Stage().SetSwitch(sim::TSimSwitch::PlateLight, true);
        MoveTo(Plate().AxisX, Plate().AxisY);
    }
    sim::TSimWorld& World() { return Sim.World(); }
    sim::TSimCameraOptics Plate() { return World().Optics().Geometry().Sides[0].Plate; }
    void MoveTo(double x, double y) {
        // SetXY takes whole steps, so positions round to the nearest 0.0025 mm: 1 mm becomes 400
        // steps.
        World().Stage().SetXY(std::llround(x / PlateStepMM), std::llround(y / PlateStepMM));
    }
    TSimFrame Shot(TSimFrameRequest r = {}) { return sim::RenderPlateFrame(World(), r); }
    test::TSimHarness Sim;
};

TSimFrameRequest Exposed(double exposure, double gain = 1.0, int bits = 12) {
    TSimFrameRequest r;
    r.Exposure = exposure;
    r.Gain = gain;
    r.Bits = bits;
    return r;
}

TEST(SimPlateCamera, DiffuserMeanDoublesWithExposureAndGainUntilItSaturates) {
    TLitStage stage(sim::EmptyScene());
    const double base = test::FrameMean(stage.Shot(Exposed(0.004)));
    // A mean above 200 counts keeps the rounding to whole counts small against the tolerance of
    // 0.005 in the ratios below.
    EXPECT_GT(base, 200);
    EXPECT_NEAR(test::FrameMean(stage.Shot(Exposed(0.008))) / base, 2.0, 0.005);
    EXPECT_NEAR(test::FrameMean(stage.Shot(Exposed(0.004, 2.0))) / base, 2.0, 0.005);
    const double bright = test::FrameMean(stage.Shot(Exposed(0.032)));
    // In a linear camera this ratio would again be 2; below 1.5 it shows that pixels have reached
    // the 12-bit top of 4095.
    EXPECT_LT(test::FrameMean(stage.Shot(Exposed(0.064))) / bright, 1.5);  // saturating
    // The mean can equal 4095 only if every pixel stands at the top.
    EXPECT_EQ(test::FrameMean(stage.Shot(Exposed(1.0))), 4095);
}

TEST(SimPlateCamera, SaturatedCountRisesMonotonicallyOverTwentyExposures) {
    TLitStage stage(sim::EmptyScene());
    std::vector<int> counts;
    // The exposures run from 0.0195 to 0.029 in steps of 0.0005, a span chosen so that the first
    // frame has no pixel at the top and the last has all 1310720 there.
    for (int i = 0; i < 20; ++i) counts.push_back(test::CountAtTop(stage.Shot(Exposed(0.0195 + i * 0.0005))));
    EXPECT_EQ(counts.front(), 0);
    EXPECT_EQ(counts.back(), 1024 * 1280);
    for (size_t i = 1; i < counts.size(); ++i) EXPECT_GE(counts[i], counts[i - 1]) << i;
    // Rising counts alone would also be met by one jump from none to all; 15 different values
    // among 20 show that the brightness varies over the field and saturates bit by bit.
    EXPECT_GE(std::set<int>(counts.begin(), counts.end()).size(), 15u);
}

TEST(SimPlateCamera, SeedRepeatsFramesWhateverTheRenderThreads) {
    // Each call builds a fresh world and takes two frames in a row, so equal positions in the
    // lists mean the same seed and the same number of frames drawn before.
    const auto shots = [](uint32_t seed, int threads) {
        TLitStage stage(sim::ColonyPlate(3), 1.0, seed);
        TSimFrameRequest r = Exposed(0.01);
        r.Threads = threads;
        return std::vector<TSimFrame>{stage.Shot(r), stage.Shot(r)};
    };
    const std::vector<TSimFrame> one = shots(5, 1), eight = shots(5, 8), other = shots(6, 8);
    EXPECT_EQ(one[0].Pixels, eight[0].Pixels);
    EXPECT_EQ(one[1].Pixels, eight[1].Pixels);
    EXPECT_NE(one[0].Pixels, one[1].Pixels);  // each frame its own noise
    EXPECT_NE(one[0].Pixels, other[0].Pixels);
}

// DarkLevel() below repeats this exposure and bit depth; change them together, or the dot centres
// and the border check use a wrong background.
TSimFrame TargetShot(TLitStage& stage) { return stage.Shot(Exposed(0.012, 1.0, 16)); }

// The brightness expected where only the dark background passes light: 65535 * 50 * 0.012 is 39321
// counts, scaled by DarkBackground.
double DarkLevel() { return 65535 * 50 * 0.012 * sim::TSimScene::DarkBackground; }

TEST(SimPlateCamera, CentralDotAtTheImageCentreAtTheTruePlatePosition) {
    TLitStage stage(sim::TargetScene(true, 2, 0.0));
    const sim::TSimCameraOptics o = stage.Plate();
    const TSimFrame frame = TargetShot(stage);
    // Pixel centres have whole coordinates, so the middle of an even-sized sensor falls between
    // two pixels: a width of 1024 gives 511.5.
    const double cx = (o.Width - 1) / 2.0, cy = (o.Height - 1) / 2.0;
    const test::TCentre dot = test::WeightedCentre(frame, cx, cy, 16, DarkLevel());
    EXPECT_NEAR(dot.X, cx, 0.2);
    EXPECT_NEAR(dot.Y, cy, 0.2);

    // A stage move of +1 mm in X moves the picture by +DPM pixels along the
    // camera's turned rows: the sense in which the calibration's plate
    // centring (position minus the dot's offset) converges.
    stage.MoveTo(o.AxisX + 1.0, o.AxisY);
    // The search starts at the place an unturned camera would show; the expected shifts below then
    // account for the rotation with its cosine and sine.
    const test::TCentre moved = test::WeightedCentre(TargetShot(stage), cx + o.DPM, cy, 16, DarkLevel());
    EXPECT_NEAR(moved.X - dot.X, o.DPM * std::cos(o.Rotation), 0.1);
    EXPECT_NEAR(moved.Y - dot.Y, o.DPM * std::sin(o.Rotation), 0.1);
    // X goes back to the axis, so this shot differs from the first one only by the move in Y and
    // can be compared with the same dot.
    stage.MoveTo(o.AxisX, o.AxisY + 1.0);
    const test::TCentre down = test::WeightedCentre(TargetShot(stage), cx, cy + o.DPM, 16, DarkLevel());
    EXPECT_NEAR(down.Y - dot.Y, o.DPM * std::cos(o.Rotation), 0.1);
}

// The calibration's two stands on model 2: at the plate position the dark
// target's holder fills the plate camera's field around the target; at X 0
// on the plate row, where step 1 sets the exposures and the flat field, the
// camera sees the open stage as without a target.
TEST(SimPlateCamera, TheDarkTargetsHolderFillsTheFieldAtThePlatePositionAndNotAtTheExposures) {
    TLitStage stage(sim::TargetScene(true, 2, 0.0));
    const TSimFrame frame = TargetShot(stage);
    uint16_t border = 0;
    // The brightest pixel of all four edges is kept, so one lit pixel anywhere on the border is
    // enough to fail.
    for (int x = 0; x < frame.Width; ++x) border = std::max({border, frame.At(x, 0), frame.At(x, frame.Height - 1)});
    for (int y = 0; y < frame.Height; ++y) border = std::max({border, frame.At(0, y), frame.At(frame.Width - 1, y)});
    EXPECT_LE(border, DarkLevel() + 1);
    stage.MoveTo(0, stage.Plate().AxisY);
    const TSimFrame open = TargetShot(stage);
    stage.World().Optics().SetScene(0, sim::EmptyScene());
    // Exact equality is possible because the stage was made without noise.
    EXPECT_TRUE(open.Pixels == TargetShot(stage).Pixels);
}

TEST(SimPlateCamera, EveryRingDotWhereTheReferenceTransformPutsIt) {
    constexpr double TargetTurn = 0.05;
    TLitStage stage(sim::TargetScene(true, 2, TargetTurn));
    const sim::TSimCameraOptics o = stage.Plate();
    const TSimFrame frame = TargetShot(stage);
    const TDotCircleList rings = CalibrationRings(2, 0);
    int measured = 0;
    double worst = 0;
    for (int k = 0; k < rings.Count(); ++k)
        for (int j = 0; j < rings[k].N; ++j) {
            const TPointDouble p = rings[k].GetXY(j, TargetTurn);
            // A dot counts only if its whole disc lies inside the plate's outline; one cut by the
            // edge would have a shifted centre of light.
            if (std::fabs(p.X) + CalDotRadius > CalPlateWidth / 2 || std::fabs(p.Y) + CalDotRadius > CalPlateHeight / 2)
                continue;
            double x = 0, y = 0;
            test::PlatePixel(o, p.X, p.Y, x, y);
            const test::TCentre dot = test::WeightedCentre(frame, x, y, 8, DarkLevel());
            worst = std::max(worst, std::hypot(dot.X - x, dot.Y - y));
            ++measured;
        }
    // worst starts at 0 and would pass with no dot measured, so this makes sure that the loop did
    // not skip nearly everything.
    EXPECT_GT(measured, 300);
    EXPECT_LT(worst, 0.1);
}

TEST(SimPlateCamera, RegionBinningFlipsAndTurnsRearrangeTheFullFrame) {
    TLitStage stage(sim::ColonyPlate(11));
    // Without noise each shot repeats the same light, so every row can be predicted from this one
    // full frame.
    const TSimFrameRequest base = Exposed(0.004);
    const TSimFrame full = stage.Shot(base);
    const struct {
        const char* name;
        int left, top, width, height, binning;
        bool flipX, flipY;
        int turns;
    } rows[] = {
        {"region", 100, 200, 300, 400, 1, false, false, 0},
        {"binning 2", 0, 0, 0, 0, 2, false, false, 0},
        {"binning 4 in a region", 8, 12, 400, 240, 4, false, false, 0},
        {"flip columns", 0, 0, 0, 0, 1, true, false, 0},
        {"flip rows", 0, 0, 0, 0, 1, false, true, 0},
        {"quarter turn", 50, 60, 200, 100, 1, false, false, 1},
        {"half turn", 0, 0, 0, 0, 1, false, false, 2},
        {"flipped three quarters", 0, 0, 0, 0, 2, true, false, 3},
    };
    for (const auto& row : rows) {
        TSimFrameRequest r = base;
        r.Left = row.left, r.Top = row.top, r.Width = row.width, r.Height = row.height;
        r.Binning = row.binning, r.FlipX = row.flipX, r.FlipY = row.flipY, r.QuarterTurns = row.turns;
        const TSimFrame f = stage.Shot(r);
        // w and h are the size after binning and before turning, and a size of 0 means up to the
        // sensor's edge. The region of 400 by 240 at binning 4 gives 100 by 60.
        const int w = (row.width ? row.width : 1024 - row.left) / row.binning;
        const int h = (row.height ? row.height : 1280 - row.top) / row.binning;
        // These must hold before the loop below, which reads f at positions worked out from w and
        // h.
        ASSERT_EQ(f.Width, row.turns % 2 ? h : w) << row.name;
        ASSERT_EQ(f.Height, row.turns % 2 ? w : h) << row.name;
        int wrong = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                int sum = 0;
                // b counts through the binned square row by row: at binning 2, b = 3 is column 1
                // of row 1.
                for (int b = 0; b < row.binning * row.binning; ++b)
                    sum += full.At(row.left + x * row.binning + b % row.binning, row.top + y * row.binning + b / row.binning);
                // Flips come before turns, and the order matters: a column flip followed by three
                // quarter turns puts (x, y) at (y, x).
                const int fx = row.flipX ? w - 1 - x : x, fy = row.flipY ? h - 1 - y : y;
                int ox = fx, oy = fy;
                // One quarter turn is clockwise: in the row of 200 by 100 the pixel (0, 0) goes to
                // (99, 0) and (199, 0) to (99, 199).
                if (row.turns == 1) ox = h - 1 - fy, oy = fx;
                if (row.turns == 2) ox = w - 1 - fx, oy = h - 1 - fy;
                if (row.turns == 3) ox = fy, oy = w - 1 - fx;
                // A binned pixel is the sum of the whole counts of its pixels, clipped at 4095
                // afterwards. Mismatches are counted so that a failure gives one message per row
                // instead of one per pixel.
                wrong += f.At(ox, oy) != std::min(sum, 4095);
            }
        EXPECT_EQ(wrong, 0) << row.name;
    }
}

TEST(SimPlateCamera, FormatsScaleToTheirRangeAndBayerMosaicsFollowTheirPattern) {
    TLitStage stage(sim::EmptyScene());
    const double mono8 = test::FrameMean(stage.Shot(Exposed(0.004, 1.0, 8)));
    // The ratio of the full scales is 257; the 2 % allowed cover the coarse rounding at 8 bits.
    EXPECT_NEAR(test::FrameMean(stage.Shot(Exposed(0.004, 1.0, 16))) / mono8, 65535.0 / 255, 0.02 * 257);
    for (const sim::TSimBayer bayer : {sim::TSimBayer::RG, sim::TSimBayer::BG}) {
        TSimFrameRequest r = Exposed(0.004, 1.0, 12);
        r.Bayer = bayer;
        // Left and top are even, so the two-by-two mosaic begins with the same colour whether it
        // is counted from the sensor's corner or the region's.
        r.Left = 510, r.Top = 638, r.Width = 4, r.Height = 4;
        const TSimFrame f = stage.Shot(r);
        // Red and blue swap their diagonal places between the patterns, while (1, 0) and (0, 1)
        // are green in both.
        const int red = bayer == sim::TSimBayer::RG ? f.At(0, 0) : f.At(1, 1);
        const int blue = bayer == sim::TSimBayer::RG ? f.At(1, 1) : f.At(0, 0);
        EXPECT_GT(f.At(1, 0), red);  // green brightest, blue darkest under the white light
        EXPECT_GT(red, blue);
        EXPECT_EQ(f.At(1, 0), f.At(0, 1));
    }
    // A mosaic at 10 bits is refused through Error.
    TSimFrameRequest bad = Exposed(0.004, 1.0, 10);
    bad.Bayer = sim::TSimBayer::RG;
    EXPECT_FALSE(stage.Shot(bad).Error.isEmpty());
    TSimFrameRequest outside = Exposed(0.004);
    // Columns 1000 to 1099 run past the sensor's 1024; such a region gives an error and is not cut
    // to fit.
    outside.Left = 1000, outside.Width = 100;
    EXPECT_FALSE(stage.Shot(outside).Error.isEmpty());
}

}  // namespace
}  // namespace zentrel
