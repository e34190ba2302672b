// Colony spots on plate images: areas and diameters, labelling, the
// threshold, the size window, roundness, merging, the points the colony
// thread visits and the colony finder on grey and colour plate images.

#include "analysis/plates/SpotDetection.h"
#include "analysis/plates/Plate.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zentrel {
namespace {

// Rows come first: the matrix holds h rows of w bytes, so a pixel is m[y][x], while the TPoint
// values in the checks give the column first.
TByteMatrix Blank(int w, int h, uint8_t v = 0) { return TByteMatrix(h, TByteVector(w, v)); }

// Sets the pixels whose centres lie at most r from (cx, cy), the rim included, and overwrites what
// was there. With a whole-number centre, r = 4 covers 49 pixels. Parts outside the matrix are
// simply not visited.
void Disc(TByteMatrix& m, double cx, double cy, double r, uint8_t v) {
    for (int y = 0; y < int(m.size()); ++y)
        for (int x = 0; x < int(m[0].size()); ++x)
            if (std::hypot(x - cx, y - cy) <= r) m[y][x] = v;
}

// The sizes keep the list's order, so one comparison checks the number of spots, their sizes and
// the order they were found in.
std::vector<int> Sizes(const TSpotList& list) {
    std::vector<int> sizes;
    for (int i = 0; i < list.Count(); ++i) sizes.push_back(list[i].Count());
    return sizes;
}

// Diameters are in millimetres and become pixels through the DPM passed to DetectSpots. A
// roundness of 0 switches that test off.
TPlateParametersRecord Params(int threshold, double minD, double maxD, double roundness = 0) {
    TPlateParametersRecord p;
    p.Threshold = threshold;
    p.MinDiameter = minD;
    p.MaxDiameter = maxD;
    p.Roundness = roundness;
    return p;
}

TEST(SpotDetection, AreasAndDiameters) {
    // The area is that of a circle, rounded: 0.5 mm at 10 pixels per mm is 5 pixels across, 19.63
    // pixels in area, so 20. For 5 mm it is 1963.495, so 1963.
    EXPECT_EQ(DiameterToArea(0.5, 10), 20);
    EXPECT_EQ(DiameterToArea(5, 10), 1963);
    EXPECT_EQ(DiameterToArea(1, 0), 0);
    // The way back: an area of 25π pixels is a circle of diameter 10 pixels, which is 1 mm at 10
    // pixels per mm.
    EXPECT_DOUBLE_EQ(AreaToDiameter(M_PI * 25, 10), 1.0);
}

TEST(SpotDetection, LabellingIsEightConnectedInFillOrder) {
    TByteMatrix m = Blank(5, 4);
    m[0][0] = m[1][1] = m[2][2] = 1;  // a diagonal: corners touch
    // A value other than 1 shows that a non-zero pixel counts as foreground whatever its value.
    m[0][4] = m[1][4] = 7;
    TSpotList list;
    LabelSpots(m, list);
    ASSERT_EQ(Sizes(list), (std::vector<int>{3, 2}));
    EXPECT_EQ(list[0].data(1), (TPoint{1, 1}));
    EXPECT_EQ(list[0].data(2), (TPoint{2, 2}));
    // The origin is the middle of the matrix in pixel indexes: (5 - 1) / 2 = 2 and (4 - 1) / 2 =
    // 1.5.
    EXPECT_EQ(list.Origin.X, 2.0);
    EXPECT_EQ(list.Origin.Y, 1.5);
    // Labelling uses up its input: visited pixels are set to 0. A caller that still needs the
    // matrix has to keep a copy.
    EXPECT_EQ(m, Blank(5, 4));
}

TEST(SpotDetection, TheFillWalksColumnByColumn) {
    // Neighbours are walked column by column, each column top to bottom.
    TByteMatrix m = Blank(3, 3);
    m[1][1] = m[2][0] = m[0][1] = m[1][2] = 1;
    m[0][0] = 0;
    TSpotList list;
    LabelSpots(m, list);
    ASSERT_EQ(list.Count(), 1);
    // The scan starts at (1, 0); its walk reaches (1, 1), whose walk reaches (0, 2), then (2, 1).
    EXPECT_EQ(list[0].data(0), (TPoint{1, 0}));
    EXPECT_EQ(list[0].data(1), (TPoint{1, 1}));
    // From (1, 1) the left column is walked before the right one, so (0, 2) comes before (2, 1). A
    // walk row by row would find them the other way round.
    EXPECT_EQ(list[0].data(2), (TPoint{0, 2}));
    EXPECT_EQ(list[0].data(3), (TPoint{2, 1}));
}

TEST(SpotDetection, ALargeSpotNeedsNoRecursion) {
    // A fill that called itself for each pixel could go millions of calls deep here and exhaust
    // the stack.
    TByteMatrix m = Blank(1500, 1500, 1);  // one spot of 2.25 million pixels
    TSpotList list;
    LabelSpots(m, list);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list[0].Count(), 1500 * 1500);
}

TEST(SpotDetection, ThresholdPixelsTable) {
    const struct {
        uint8_t value;
        bool foreground;
    } cases[] = {{0, false}, {99, false}, {100, true}, {254, true}, {255, false}};
    // Foreground runs from the threshold up to 254. A value of 255 is left out as background,
    // although it lies above the threshold.
    for (const auto& c : cases) {
        TByteMatrix m = Blank(3, 3);
        m[1][1] = c.value;
        TSpotList list;
        ThresholdSpots(list, m, Params(100, 0, 0));
        EXPECT_EQ(list.Count(), c.foreground ? 1 : 0) << int(c.value);
    }
}

TEST(SpotDetection, ASaturatedCentreGivesARing) {
    TByteMatrix m = Blank(21, 21);
    Disc(m, 10, 10, 8, 200);
    // Drawn second, so that it replaces the middle of the larger disc. Its 255 pixels are
    // background and leave a hole.
    Disc(m, 10, 10, 4, 255);
    TSpotList list;
    ThresholdSpots(list, m, Params(100, 0, 0));
    ASSERT_EQ(list.Count(), 1);
    EXPECT_FALSE(list[0].IsPointIn(10, 10));
    // The point (10, 3) is 7 from the centre, between the inner radius 4 and the outer radius 8,
    // so it lies on the ring.
    EXPECT_TRUE(list[0].IsPointIn(10, 3));
}

TEST(SpotDetection, TheAreaWindowIsInclusive) {
    // 0.5 to 5 mm at 10 pixels per mm: 20 to 1963 pixels.
    const struct {
        int pixels;
        bool accepted;
    } cases[] = {{19, false}, {20, true}, {1963, true}, {1964, false}};
    for (const auto& c : cases) {
        // A block as square as the count allows, so that roundness stays high.
        const int side = int(std::ceil(std::sqrt(c.pixels)));
        // One spare pixel on each side keeps the block clear of the matrix border.
        TByteMatrix m = Blank(side + 2, side + 2);
        // Fills row by row, with the last row possibly shorter: 19 pixels have side 5 and give
        // three full rows and one of four.
        for (int k = 0; k < c.pixels; ++k) m[1 + k / side][1 + k % side] = 200;
        TSpotList list;
        DetectSpots(list, m, Params(100, 0.5, 5), 10);
        ASSERT_EQ(list.Count(), c.accepted ? 1 : 0) << c.pixels;
        if (c.accepted) {
            EXPECT_TRUE(list[0].Ok);
            EXPECT_TRUE(list[0].AreaOk);
            EXPECT_DOUBLE_EQ(list[0].xydr.D, AreaToDiameter(c.pixels, 10));
        }
    }
}

// The line has 10 pixels, well inside the window, which ends at 79 pixels for diameter 10 at DPM
// 1. So the roundness limit of 0.7 alone can drop it.
TEST(SpotDetection, RoundnessDropsALineOnlyWhenSwitchedOn) {
    for (const double roundness : {0.0, 0.7}) {
        TByteMatrix m = Blank(14, 3);
        for (int x = 2; x < 12; ++x) m[1][x] = 200;
        TSpotList list;
        DetectSpots(list, m, Params(100, 0, 10, roundness), 1);
        EXPECT_EQ(list.Count(), roundness == 0 ? 1 : 0);
    }
}

TEST(SpotDetection, MeasuresCentreDiameterAndRoundness) {
    TByteMatrix m = Blank(40, 30);
    Disc(m, 20, 12, 6, 180);
    TSpotList list;
    // At DPM 2 the centre stays in pixels while the diameter is converted: the disc has 113
    // pixels, about 12 across, which gives 6 mm.
    DetectSpots(list, m, Params(100, 0.1, 10), 2);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_DOUBLE_EQ(list[0].xydr.X, 20);
    EXPECT_DOUBLE_EQ(list[0].xydr.Y, 12);
    EXPECT_NEAR(list[0].xydr.D, 6.0, 0.1);
    EXPECT_NEAR(list[0].xydr.R, 0.85, 0.01);
    EXPECT_DOUBLE_EQ(list[0].ActualPoint.X, 20);
}

// Two separate blocks whose equivalent discs overlap: 10 x 10 at x 0..9 and
// 10 x 10 at x 11..20 (centres 11 apart, radii 5.64 each).
TByteMatrix TwoCloseBlocks() {
    // Column 11 is left at 0, so labelling finds two spots of 100 pixels. Their equivalent discs
    // reach 5.64 + 5.64 = 11.28, more than the 11 between the centres, which is why they are
    // merged.
    TByteMatrix m = Blank(24, 12);
    for (int y = 1; y <= 10; ++y)
        for (int x = 1; x <= 21; ++x)
            if (x != 11) m[y][x] = 200;
    return m;
}

TEST(SpotDetection, RegressionMergedSpotsAreMeasuredAgainAndKeptOnlyInTheWindow) {
    const struct {
        int maxArea;
        int expected;
    } cases[] = {{250, 1}, {150, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.maxArea);
        TByteMatrix m = TwoCloseBlocks();
        TSpotList list;
        // DPM 1: the window in pixels is Round(d^2 * pi / 4).
        DetectSpots(list, m, Params(100, 1, 2 * std::sqrt(c.maxArea / M_PI)), 1);
        // Each block of 100 pixels would pass both windows by itself. After merging, the area of
        // 200 decides: it fits below 250 and is dropped at 150.
        ASSERT_EQ(list.Count(), c.expected);
        if (c.expected == 1) {
            EXPECT_EQ(list[0].Count(), 200);
            // The centre is computed anew from both blocks: (5.5 + 16.5) / 2 = 11.
            EXPECT_DOUBLE_EQ(list[0].xydr.X, 11);
            EXPECT_DOUBLE_EQ(list[0].xydr.D, AreaToDiameter(200, 1));
            EXPECT_TRUE(list[0].Ok);
        }
    }
}

// Adds accepted + 2 spots, of which 1 and 3 are refused; the count of accepted ones is right from
// accepted = 2 upwards. The position (i, 2i) lets a check read the spot's number from its
// coordinates.
TPlate& PlateWithSpots(TPlate& p, int accepted) {
    for (int i = 0; i < accepted + 2; ++i) {
        TPointList* spot = p.SpotList->Add();
        spot->Ok = i % 2 == 0 || i > 3;
        spot->ActualPoint = TPointDouble(i, 2.0 * i);
    }
    return p;
}

TEST(SpotDetection, OkSpotPointsTakeTheAcceptedSpotsWithTheirPositions) {
    TPlate p;
    PlateWithSpots(p, 5);  // spots 0, 2, 4, 5, 6 are accepted
    const TPointDoubleList three = p.OkSpotPoints(3);
    ASSERT_EQ(three.Count(), 3);
    // Index is the spot's place in SpotList, not in the returned list: the third accepted spot is
    // number 4, because 1 and 3 are skipped.
    EXPECT_EQ(three[2].Index, 4);
    EXPECT_EQ(three[2].Y, 8.0);
    // A limit of 0 means no limit.
    const TPointDoubleList all = p.OkSpotPoints(0);
    ASSERT_EQ(all.Count(), 5);
    EXPECT_EQ(all[4].Index, 6);
}

// A light medium (230) with two dark colonies (40) of radius 4.
QImage DarkColonies(QImage::Format format) {
    QImage image(60, 60, QImage::Format_BGR888);
    image.fill(qRgb(230, 230, 230));
    for (const auto& [cx, cy] : {std::pair{15, 15}, std::pair{42, 40}})
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 60; ++x)
                if (std::hypot(x - cx, y - cy) <= 4) image.setPixel(x, y, qRgb(40, 40, 40));
    // The grey picture is made from the colour one through a table whose entry i is grey i, so an
    // indexed pixel holds its grey value as its byte: 230 for the medium, 40 for a colony.
    return format == QImage::Format_BGR888 ? image : image.convertToFormat(QImage::Format_Indexed8,
                                                                            [] {
                                                                                QList<QRgb> grey;
                                                                                for (int i = 0; i < 256; ++i)
                                                                                    grey << qRgb(i, i, i);
                                                                                return grey;
                                                                            }());
}

TEST(SpotDetection, FindColoniesOnColourAndGreyPlateImages) {
    TPlate p;
    p.DPM = 1;
    p.Parameters = Params(100, 1, 100);
    p.Image = DarkColonies(QImage::Format_BGR888);
    TSpotList spots;
    p.FindColonies(spots);
    // On a colour image the dark colonies are the spots; on the grey image below the bright medium
    // is, since 230 reaches the threshold of 100 and 40 does not.
    ASSERT_EQ(spots.Count(), 2);
    EXPECT_DOUBLE_EQ(spots[0].xydr.X, 15);
    EXPECT_DOUBLE_EQ(spots[1].xydr.Y, 40);

    p.Image = DarkColonies(QImage::Format_Indexed8);
    // The same list is passed again: FindColonies replaces its content, so one spot is expected
    // and not three.
    p.FindColonies(spots);
    ASSERT_EQ(spots.Count(), 1);  // the bright medium
    EXPECT_EQ(spots[0].Count(), 3600 - 2 * 49);
    EXPECT_FALSE(spots[0].IsPointIn(15, 15));

    p.Image = QImage();
    p.FindColonies(spots);
    // Without an image the list is emptied, so that spots of the previous image do not linger.
    EXPECT_EQ(spots.Count(), 0);
}

TEST(SpotDetection, FindColoniesLinksTheSampleOnEachSpot) {
    TPlate p;
    p.DPM = 1;
    p.Parameters = Params(100, 1, 100);
    p.Image = DarkColonies(QImage::Format_BGR888);
    auto s = std::make_unique<TSample>();
    s->xydr.X = p.XImagetoPlate(42);
    // One pixel below the colony's centre at (42, 40): the link needs the sample on the spot, not
    // exactly at its middle. Samples hold plate coordinates, hence the conversion from image
    // pixels.
    s->xydr.Y = p.YImagetoPlate(41);
    p.Add(std::move(s));
    TSpotList spots;
    p.FindColonies(spots);
    ASSERT_EQ(spots.Count(), 2);
    EXPECT_EQ(spots[0].SampleIndex, -1);
    EXPECT_EQ(spots[1].SampleIndex, 0);
}

TEST(SpotDetection, FakeSamplesShowTheFoundColonies) {
    TPlate p;
    p.DPM = 1;
    p.Parameters = Params(100, 1, 100);
    p.Image = DarkColonies(QImage::Format_BGR888);
    p.FindColonies(*p.SpotList);
    p.MoveToBackup();
    p.FakeSamples(*p.SpotList);
    ASSERT_EQ(p.Count(), 2);
    const TSample& s = *p.GetSample(1);
    EXPECT_EQ(s.sName, "N002");
    EXPECT_EQ(s.xydr.ind, 1);
    EXPECT_DOUBLE_EQ(s.xydr.X, 42 - 29.5);
    // Plate coordinates have their origin in the middle of the 60-pixel image, at 29.5, and Y
    // points up, so the sign is turned: 29.5 - 40 = -10.5.
    EXPECT_DOUBLE_EQ(s.xydr.Y, 29.5 - 40);
    EXPECT_EQ(s.xydr.D, (*p.SpotList)[1].xydr.D);
    EXPECT_TRUE(s.Checked);
    EXPECT_EQ(s.CenterX, 255);
    EXPECT_EQ((*p.SpotList)[1].SampleIndex, 1);
    ASSERT_NE(s.Image(), nullptr);
    // The 32-pixel square around the colony fills 512 pixels: the dark
    // colony (radius 4) in the middle, the light medium at the edge.
    EXPECT_EQ(s.Image()->Pixel(255, 255), 40);
    // Scaling 32 pixels to 512 enlarges 16 times, so the colony's radius becomes 64. This pixel is
    // 245 away from the middle in each direction, well out in the medium.
    EXPECT_EQ(s.Image()->Pixel(10, 10), 230);
}

}  // namespace
}  // namespace zentrel
