// The colony sample: ids, the image setter and thumbnail, HDR values,
// names, copies, rotation, the synthetic test samples and the moments.

#include "analysis/plates/Sample.h"
#include "core/graphics/mycommon.h"
#include "platform/Random.h"

#include <gtest/gtest.h>

#include "UniformBitmaps.h"

#include <cmath>
#include <cstdlib>

namespace zentrel {
namespace {

using test::Uniform;

// The plate's side of CreateFake: it holds the samples in order.
class TTestPlate : public TSampleOwner {
public:
    // CreateFake picks its pattern by this count: the sample made while the plate holds k samples
    // is checked against pattern k further down.
    int32_t SampleCount() const override { return int32_t(Samples.size()); }
    // The plate takes ownership. The returned reference stays valid while the vector grows,
    // because growing moves the pointers and leaves the samples where they are on the heap.
    TSample& AppendSample(std::unique_ptr<TSample> sample) override {
        Samples.push_back(std::move(sample));
        return *Samples.back();
    }
    std::vector<std::unique_ptr<TSample>> Samples;
};

// The ids are checked in a process of their own, started for this test
// alone, so that no sample made before counts.
TEST(SampleIdsDeathTest, TheFirstSamplesOfARunGetIds1To4) {
    // The threadsafe style starts the test program again for the child process, so static counters
    // begin afresh there. A forked child would inherit the count the parent has already reached.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A failed expectation inside the child would not reach the parent, so the result travels as
    // the exit code: 0 when the four ids are as expected, 1 otherwise. _Exit leaves at once,
    // without running destructors or exit handlers.
    EXPECT_EXIT(
        {
            TSample first;
            TSample second;
            const bool ok = first.ID == 1 && first.IDhdr == 2 && second.ID == 3 && second.IDhdr == 4;
            std::_Exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(Sample, CreateGivesTheStartValues) {
    TSample a;
    TSample b;
    // Ids are compared relative to the sample before, because other tests in the same process may
    // already have used some. A sample takes two consecutive ids, ID first and then IDhdr, so the
    // next one continues at IDhdr + 1.
    EXPECT_EQ(b.ID, a.IDhdr + 1);
    EXPECT_EQ(b.IDhdr, b.ID + 1);
    EXPECT_EQ(a.xydr.ind, -1);
    EXPECT_EQ(a.Chain, -1);
    EXPECT_EQ(a.PlateNum, -1);
    EXPECT_EQ(a.Color, 0xFFFFFFu);
    EXPECT_EQ(a.mygoodness, 2.0f);
    EXPECT_EQ(a.mygoodnesshdr, 0.0f);
    EXPECT_EQ(a.Image(), nullptr);
    EXPECT_EQ(a.FeaturesNew.Count(), 0);
    EXPECT_TRUE(a.History.empty());
}

TEST(Sample, ImagesAreHeldAt512WithTheCentreInTheMiddleAndANewThumbnail) {
    TSample s;
    // Any centre other than 255, 255 will do here; it makes visible that SetImage resets the
    // centre. The 256-pixel image likewise makes the scaling to 512 visible.
    s.CenterX = 10;
    s.CenterY = 20;
    s.SetImage(Uniform(256, 256, 90));
    ASSERT_NE(s.Image(), nullptr);
    EXPECT_EQ(s.Image()->Width(), 512);
    EXPECT_EQ(s.Image()->Height(), 512);
    EXPECT_EQ(s.Image()->Pixel(511, 511), 90);
    EXPECT_EQ(s.CenterX, 255);
    EXPECT_EQ(s.CenterY, 255);
    EXPECT_EQ(s.Thumb().Width(), 128);
    EXPECT_EQ(s.Thumb().Pixel(64, 64), 90);
}

TEST(Sample, AnEmptyImageRaisesAndTheOldImageStays) {
    TSample s;
    s.SetImage(Uniform(512, 512, 7));
    // Kept to compare the address later: the refused image must leave the very same bitmap object
    // in place, not an equal copy.
    const TSampleBitmap* old = s.Image();
    try {
        s.SetImage(std::make_unique<TSampleBitmap>());
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Cannot Assign Empty Image");
    }
    EXPECT_EQ(s.Image(), old);
    // A null pointer is not an empty image: it removes the picture without raising.
    s.SetImage(nullptr);
    EXPECT_EQ(s.Image(), nullptr);
}

TEST(Sample, WithoutAThumbnailABlankOneIsMadeAndKept) {
    TSample s;
    // GetThumb makes the thumbnail on demand, 128 by 128 and white. The address comparison below
    // shows that Thumb then returns this same object and not another blank one.
    TThumbBitmap& thumb = s.GetThumb();
    EXPECT_EQ(thumb.Width(), 128);
    EXPECT_EQ(thumb.Height(), 128);
    EXPECT_EQ(thumb.Pixel(0, 0), 255);
    EXPECT_EQ(&s.Thumb(), &thumb);
}

TEST(Sample, HdrValuesFollowTheImageWhileThereIsOne) {
    TSample s;
    // With no image the setters store the values in the sample itself, and the getters read them
    // back from there.
    s.Setdecades(3.0);
    s.Sethdrmaxexposure(0.5);
    s.Sethdrminexposure(0.001);
    EXPECT_EQ(s.decades(), 3.0);
    s.SetImage(Uniform(512, 512, 1));
    EXPECT_EQ(s.decades(), 0.0);  // the new image's own record
    // With an image present the setters write to the image's own hdr record, as the three checks
    // on Image()->hdr show.
    s.Setdecades(4.0);
    s.Sethdrmaxexposure(0.25);
    s.Sethdrminexposure(0.002);
    EXPECT_EQ(s.Image()->hdr.Decades, 4.0);
    EXPECT_EQ(s.Image()->hdr.MaxExposure, 0.25);
    EXPECT_EQ(s.Image()->hdr.MinExposure, 0.002);
    // Removing the image has to carry its values back to the sample. The 4.0 read afterwards tells
    // this apart from the 3.0 stored before the image was set.
    s.SetImage(nullptr);
    EXPECT_EQ(s.decades(), 4.0);
    EXPECT_EQ(s.hdrmaxexposure(), 0.25);
    EXPECT_EQ(s.hdrminexposure(), 0.002);
}

TEST(Sample, DefaultNamesHaveAtLeastThreeDigits) {
    const struct {
        int ind;
        const char* name;
    } cases[] = {{0, "N001"}, {41, "N042"}, {98, "N099"}, {999, "N1000"}};
    // The number is ind + 1, padded with zeros to three digits: 41 gives 42 and so N042, while 999
    // gives 1000 and keeps its fourth digit.
    for (const auto& c : cases) {
        TSample s;
        s.xydr.ind = c.ind;
        s.SetDefaultName();
        EXPECT_EQ(s.sName, c.name);
    }
}

// Gives the sample recognisable values, such as Color 0x00FF00 against the start value 0xFFFFFF
// and xydr.ind 3 against -1, so that a copy that leaves one of them out is noticed.
void FillInfo(TSample& s) {
    s.Checked = true;
    s.CenterChanged = true;
    s.sName = "N004";
    s.Exposure = 0.02;
    s.xydr = {3, 1.5, -2.5, 0.8, 0.9};
    s.ClassN = 2;
    s.Color = 0x00FF00;
    auto feature = std::make_unique<TFeatureData>();
    feature->FeatureID = FeatureIdFromText("ZERNIKE");
    feature->Data = {1.0, 2.0};
    s.FeaturesNew.Add(std::move(feature));
    s.FilterSet.Add(std::make_unique<TFeatureData>());
    // Two entries with a mark on the second, so that comparing histories covers both their length
    // and their content.
    s.History.resize(2);
    s.History[1].CameraID = 5;
}

// Compares what Clon and Rotated both carry over. Name, centre and history are left to the tests,
// since a rotated sample gets a new name and an empty history.
void ExpectInfoEqual(const TSample& a, const TSample& b) {
    EXPECT_EQ(a.Checked, b.Checked);
    EXPECT_EQ(a.CenterChanged, b.CenterChanged);
    EXPECT_EQ(a.Exposure, b.Exposure);
    EXPECT_EQ(a.xydr, b.xydr);
    EXPECT_EQ(a.ClassN, b.ClassN);
    EXPECT_EQ(a.Color, b.Color);
    // The assertion guards Items(0) below. On failure it leaves this helper alone; the calling
    // test runs on.
    ASSERT_EQ(a.FeaturesNew.Count(), 1);
    EXPECT_EQ(a.FeaturesNew.Items(0).Data, b.FeaturesNew.Items(0).Data);
    // Equal data at different addresses: the features are copied, not shared, so changing one
    // sample cannot alter the other.
    EXPECT_NE(&a.FeaturesNew.Items(0), &b.FeaturesNew.Items(0));
    EXPECT_EQ(a.FilterSet.Count(), 1);
}

TEST(Sample, ClonCopiesPixelsInformationCentreAndHistory) {
    TSample s;
    s.SetImage(Uniform(512, 512, 40));
    s.Image()->hdr.Decades = 3;
    FillInfo(s);
    // Set after the image, because SetImage moves the centre to 255, 255 and would overwrite these
    // values.
    s.CenterX = 240;
    s.CenterY = 270;
    const std::unique_ptr<TSample> copy = s.Clon();
    ExpectInfoEqual(*copy, s);
    EXPECT_EQ(copy->sName, "N004");
    EXPECT_EQ(copy->CenterX, 240);
    EXPECT_EQ(copy->CenterY, 270);
    EXPECT_EQ(copy->History, s.History);
    ASSERT_NE(copy->Image(), nullptr);
    EXPECT_NE(copy->Image(), s.Image());
    EXPECT_EQ(copy->Image()->Matrix(), s.Image()->Matrix());
    // The pixels are copied but the image's hdr record is not: the source has 3 decades, the copy
    // starts again at 0.
    EXPECT_EQ(copy->Image()->hdr.Decades, 0.0);
    EXPECT_NE(copy->ID, s.ID);
}

TEST(Sample, RotatedNamesTheAngleAndTurnsTheImageWithItsCornersCut) {
    TSample s;
    auto image = Uniform(512, 512, 0);
    // The picture must not look the same after turning, or a rotation that did nothing would pass.
    // A single ray from the middle to the right edge is enough.
    for (int x = 256; x < 512; ++x) image->bRows(255)[x] = 200;  // a ray to the right
    s.SetImage(std::move(image));
    FillInfo(s);
    const std::unique_ptr<TSample> turned = s.Rotated(30.0f);
    EXPECT_EQ(turned->sName, "N004_a=30");
    ExpectInfoEqual(*turned, s);
    // FillInfo gave the source two history entries; the rotated sample starts without any.
    EXPECT_TRUE(turned->History.empty());
    ASSERT_NE(turned->Image(), nullptr);
    EXPECT_EQ(turned->Image()->Pixel(0, 0), 0);
    // The expected picture comes from the bitmap's own steps in the same order, first the
    // rotation, then the cut corners.
    std::unique_ptr<TSampleBitmap> expected = s.Image()->Rotated(30.0f);
    expected->CutCorners();
    EXPECT_EQ(turned->Image()->Matrix(), expected->Matrix());
    // Guards the comparison above: if the bitmap's rotation left the pixels alone, both sides
    // would still agree.
    EXPECT_NE(turned->Image()->Matrix(), s.Image()->Matrix());
    // The name holds the angle rounded to a whole number: 30.0 gives 30 and -29.5 gives -30.
    EXPECT_EQ(s.Rotated(-29.5f)->sName, "N004_a=-30");
    TSample empty;
    empty.sName = "N001";
    // A sample without an image can still be rotated; the result has no image either.
    EXPECT_EQ(empty.Rotated(12.4f)->Image(), nullptr);
}

TEST(Sample, CopyToAndTheCentreCrossNeedAnImage) {
    TSample s;
    QImage b(256, 256, QImage::Format_RGB32);
    b.fill(Qt::black);
    // Without an image both calls must leave the target alone: it keeps its format and stays
    // black, and the cross is drawn on it further down.
    s.CopyTo(b);
    s.DrawCenterCross(b);
    EXPECT_EQ(b.format(), QImage::Format_RGB32);
    EXPECT_EQ(b.pixel(128, 10), qRgb(0, 0, 0));

    s.SetImage(Uniform(512, 512, 100));
    // Red sits in the lowest byte of Color, so this value tints the grey picture red and leaves
    // its green channel at 0.
    s.Color = 0x0000FF;  // red
    QImage tinted;
    s.CopyTo(tinted);
    EXPECT_EQ(tinted.size(), QSize(512, 512));
    EXPECT_EQ(qGreen(tinted.pixel(5, 5)), 0);
    EXPECT_GT(qRed(tinted.pixel(5, 5)), 0);

    s.DrawCenterCross(b);  // 256 * 255 / 512 = 127.5 rounds to 128
    EXPECT_EQ(b.pixel(128, 10), qRgb(255, 255, 255));
    EXPECT_EQ(b.pixel(10, 128), qRgb(255, 255, 255));
    // The neighbouring column stays black, so the line begins exactly at the rounded position.
    EXPECT_EQ(b.pixel(127, 10), qRgb(0, 0, 0));
}

TEST(Sample, CreateFakeDrawsThePatternOfThePlatesSampleCount) {
    // The fixed seed lets the end of the test draw the same random numbers again.
    SetRandomSeed(7);
    TTestPlate plate;
    const float p1 = 2.0f;
    for (int k = 0; k < 8; ++k) TSample::CreateFake(plate, p1);
    ASSERT_EQ(plate.Samples.size(), 8u);
    // Round((sin(u * 2π * 2) + 1) * 127.5) and its kin at chosen pixels.
    const struct {
        int k, row, column, value;
    } cases[] = {
        {0, 256, 256, 128},  // u, v near 0: sin(~0) + 1
        {0, 0, 0, 0},        // outside the circle
        {1, 0, 0, 128},      // every pixel: sin(0) + 1
        {1, 64, 0, 255},     // sin(64/511 * 4π) near 1: 254.99 rounds to 255
        {2, 0, 64, 255},     // along the columns
        {2, 0, 0, 128},      // also outside the circle
        {3, 256, 256, 128},  // sin(~2π) * sin(~2π) + 1
        {6, 256, 256, 128},  // (~0 + 2 + ~0) * 63.75 = 127.5 rounds to 128
        {7, 256, 0, 0},      // outside on the left edge
    };
    // Pixel takes the column first, while the table lists the row first. The tolerance of 1
    // absorbs rounding of values that lie near a half, such as 127.5.
    for (const auto& c : cases)
        EXPECT_NEAR(plate.Samples[c.k]->Image()->Pixel(c.column, c.row), c.value, 1)
            << "pattern " << c.k << " at row " << c.row << ", column " << c.column;
    for (int k = 0; k < 8; ++k) {
        const TSample& s = *plate.Samples[k];
        EXPECT_EQ(s.xydr.ind, k);
        EXPECT_EQ(s.sName, QStringLiteral("N00%1").arg(k + 1));
        EXPECT_TRUE(s.Checked);
        EXPECT_EQ(s.xydr.D, 1.0);
        EXPECT_EQ(s.xydr.R, 1.0);
        // Positions are RandomInt(80) - 40, so whole numbers from -40 to 39; the upper end is not
        // 40.
        EXPECT_GE(s.xydr.X, -40);
        EXPECT_LE(s.xydr.X, 39);
        EXPECT_EQ(s.xydr.X, std::floor(s.xydr.X));
        EXPECT_GE(s.xydr.Y, -40);
        EXPECT_LE(s.xydr.Y, 39);
    }
    // Replays the first two draws: X comes before Y, and nothing may be drawn ahead of them. An
    // extra random call in CreateFake before the position would break this check.
    SetRandomSeed(7);
    EXPECT_EQ(plate.Samples[0]->xydr.X, RandomInt(80) - 40);
    EXPECT_EQ(plate.Samples[0]->xydr.Y, RandomInt(80) - 40);
}

TEST(Sample, GeometricMomentsOfTwoPoints) {
    TSample s;
    // The -1 start values show that the outputs are written even when there is no image.
    double m1 = -1, m2 = -1, m3 = -1;
    s.CalcGeometricMoments(m1, m2, m3);
    EXPECT_EQ(m1, 0.0);
    EXPECT_EQ(m3, 0.0);
    s.SetImage(Uniform(512, 512, 0));
    m1 = m2 = m3 = -1;
    // The pixel values sum to zero here, so a weighted mean has nothing to divide by; the results
    // are 0 instead of NaN.
    s.CalcGeometricMoments(m1, m2, m3);  // a black image
    EXPECT_EQ(m2, 0.0);
    // Two equal points at columns 4 and 16 of row 9: Mx = 10, Rx = (2 + 4)/2,
    // My = 9, Ry = 3; Qx = sqrt((16 + 256)/2), Qy = 9.
    s.Image()->bRows(9)[4] = 10;
    s.Image()->bRows(9)[16] = 10;
    s.CalcGeometricMoments(m1, m2, m3);
    const double qx = std::sqrt(136.0);
    EXPECT_NEAR(m1, 1.0, 1e-12);  // hypot(9 - 10, 9 - 9)
    // Both points lie in row 9, so the vertical parts cancel and the horizontal distance remains:
    // sqrt(136) - 10, about 1.66.
    EXPECT_NEAR(m2, qx - 10, 1e-12);
    // The distance of the point (Qx, Qy) from (255, 255), about 346 here.
    EXPECT_NEAR(m3, std::hypot(qx - 255, 9 - 255), 1e-12);
}

}  // namespace
}  // namespace zentrel
