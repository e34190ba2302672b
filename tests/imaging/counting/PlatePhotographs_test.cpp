// The colony count on plates as they are photographed: the dish inside a
// dark margin with its wall, flat-topped colonies with noise, and the plate
// camera's frame-filling plate, which counts as before.

#include "imaging/counting/ColonyCounting.h"
#include "imaging/counting/PlateDisc.h"
#include "imaging/counting/SeedMerge.h"

#include "SyntheticPlate.h"
#include "core/graphics/mycommon.h"

#include <gtest/gtest.h>

#include "FilledMatrices.h"

#include <cmath>
#include <random>

namespace zentrel {
namespace {

using test::Filled;

// Counts a generated plate; the dish found is handed out.
int32_t CountGenerated(const bench::TSyntheticPlate& plate, TPlateDisc* disc = nullptr) {
    TColonyCounting c;
    c.Execute(BitmapToDoubleMatrix(plate.Image), plate.DPM);
    if (disc) *disc = c.PlateDisc;
    return c.Count();
}

TEST(PlatePhotographsTest, ADishInADarkMarginCountsItsColoniesNotItsRim) {
    bench::TPlateLook look;
    look.PlateFraction = 0.82;
    look.ShiftX = 0.04;
    look.ShiftY = -0.02;
    look.WallGrey = 25.0;
    look.TouchingShare = 0.25;
    look.Unevenness = 15.0;
    const bench::TSyntheticPlate plate = bench::MakeSyntheticPlate(1024, 120, 7, look);
    TPlateDisc disc;
    EXPECT_NEAR(CountGenerated(plate, &disc), 120, 3);
    ASSERT_TRUE(disc.Found);
    EXPECT_NEAR(disc.X, 511.5 + 0.04 * 0.41 * 1024, 2.0);
    EXPECT_NEAR(disc.Y, 511.5 - 0.02 * 0.41 * 1024, 2.0);
    EXPECT_NEAR(disc.Radius, 0.41 * 1024, 2.0);
}

TEST(PlatePhotographsTest, APlateFillingTheFrameCountsAsBefore) {
    const bench::TSyntheticPlate plate = bench::MakeSyntheticPlate(1024, 150, 1);
    EXPECT_EQ(CountGenerated(plate), 150);
}

// Everything a count leaves behind, compared field by field.
void ExpectSameCount(const TColonyCounting& kept, const TColonyCounting& fresh) {
    EXPECT_EQ(kept.src, fresh.src);
    EXPECT_EQ(kept.dst, fresh.dst);
    EXPECT_EQ(kept.Avail, fresh.Avail);
    EXPECT_EQ(kept.Mask, fresh.Mask);
    EXPECT_EQ(kept.Weights, fresh.Weights);
    EXPECT_EQ(kept.RoundPlate, fresh.RoundPlate);
    EXPECT_EQ(kept.LowPass, fresh.LowPass);
    EXPECT_EQ(kept.PitList->Count(), fresh.PitList->Count());
    EXPECT_EQ(kept.sigma, fresh.sigma);
    EXPECT_EQ(kept.CutOff, fresh.CutOff);
    EXPECT_EQ(kept.dstmin, fresh.dstmin);
    EXPECT_EQ(kept.dstmax, fresh.dstmax);
    EXPECT_EQ(kept.PlateauDepth, fresh.PlateauDepth);
    EXPECT_EQ(kept.PlateDisc.Found, fresh.PlateDisc.Found);
    EXPECT_EQ(kept.SizeHistogram->Yvalue, fresh.SizeHistogram->Yvalue);
    EXPECT_EQ(kept.HeightHistogram->Yvalue, fresh.HeightHistogram->Yvalue);
    ASSERT_EQ(kept.Count(), fresh.Count());
    for (int32_t k = 0; k < kept.Count(); ++k) {
        const TPeak &a = (*kept.PeakList)[k], &b = (*fresh.PeakList)[k];
        EXPECT_EQ(a.Center(), b.Center());
        EXPECT_EQ(a.Area(), b.Area());
    }
}

// The colony counter window keeps one counter, whose matrices keep their
// storage from plate to plate: each count equals a new counter's on the same
// image, through plates of other sizes, shapes and High Pass settings.
TEST(PlatePhotographsTest, ACounterKeptFromPlateToPlateCountsAsANewOne) {
    bench::TPlateLook dish;
    dish.PlateFraction = 0.8;
    dish.WallGrey = 25.0;
    const QImage inMargin = bench::MakeSyntheticPlate(512, 40, 3, dish).Image;
    const QImage filling = bench::MakeSyntheticPlate(384, 30, 4).Image;
    const struct {
        QImage Image;
        int32_t HighPass;
    } plates[] = {{inMargin, 0}, {filling.copy(0, 0, 384, 300), 0}, {filling, 3}, {inMargin, 0}};
    TColonyCounting kept;
    for (const auto& plate : plates) {
        SCOPED_TRACE(plate.Image.width() * 10000 + plate.Image.height());
        TColonyCounting fresh;
        for (TColonyCounting* c : {&kept, &fresh}) {
            c->Open(plate.Image, 12.0);
            c->HighPass = plate.HighPass;
            c->FilterImage();
            c->CountColonies();
        }
        EXPECT_GT(kept.Count(), 0);
        ExpectSameCount(kept, fresh);
    }
}

TEST(PlatePhotographsTest, NoDishWithoutADarkSurround) {
    EXPECT_FALSE(FindPlateDisc(Filled(200, 300, 120.0), 2).Found);
    EXPECT_FALSE(FindPlateDisc(TDoubleMatrix{}, 2).Found);
    // A bright surround around a dark disc is no dish against a dark margin.
    TDoubleMatrix m = Filled(300, 300, 200.0);
    for (int i = 0; i < 300; ++i)
        for (int j = 0; j < 300; ++j)
            if (std::hypot(i - 149.5, j - 149.5) < 120) m[i][j] = 60.0;
    EXPECT_FALSE(FindPlateDisc(m, 2).Found);
}

// A flat-topped colony of radius 12 in noise: one seed, near its centre.
TEST(PlatePhotographsTest, AFlatToppedColonyIsSeededOnce) {
    std::mt19937 gen(3);
    std::normal_distribution<double> noise(0.0, 3.0);
    for (int trial = 0; trial < 5; ++trial) {
        TDoubleMatrix m = Filled(80, 80, 0.0);
        for (int i = 0; i < 80; ++i)
            for (int j = 0; j < 80; ++j) {
                const double d = std::hypot(i - 40.0, j - 41.0) / 12.0;
                m[i][j] = 60.0 + noise(gen) + (d < 1.0 ? 50.0 * std::min(1.0 - d * d, 0.6) / 0.6 : 0.0);
            }
        TColonyCounting c;
        c.Execute(m, 10.0);
        ASSERT_EQ(c.Count(), 1) << "trial " << trial;
        const TPeak& p = (*c.PeakList)[0];
        EXPECT_LE(std::hypot(p.X - 41.0, p.Y - 40.0), 3.0);
    }
}

TEST(PlatePhotographsTest, SeedsMergeOnlyAcrossShallowValleys) {
    // Two tops of 10 and 9.5 joined at 9.0 (shallow), and a third top of 9.5
    // behind a valley at 2.0 (deep).
    TDoubleMatrix m = Filled(9, 30, 0.0);
    for (int j = 2; j <= 12; ++j) m[4][j] = 9.0;
    m[4][3] = 10.0;
    m[4][10] = 9.5;
    for (int j = 13; j <= 16; ++j) m[4][j] = 2.0;
    for (int j = 17; j <= 22; ++j) m[4][j] = 8.0;
    m[4][20] = 9.5;
    const std::vector<TPoint> seeds{{3, 4}, {10, 4}, {20, 4}};
    const std::vector<TPoint> kept = MergePlateauSeeds(m, seeds, 1.0, 0.5, 1000);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].Y, 4);
    EXPECT_EQ(kept[1].Y, 4);
    EXPECT_GE(kept[1].X, 17);
    // Without depth, every seed stays where it is.
    EXPECT_EQ(MergePlateauSeeds(m, seeds, 0.0, 0.5, 1000), seeds);
}

}  // namespace
}  // namespace zentrel
