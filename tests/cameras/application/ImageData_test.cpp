// Processed frames: sizing, copying, import, bitmaps and matrices, the
// background cuts and the measures, mostly as tables of small hand-made
// images.
#include "cameras/application/ImageData.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/services/ErrorMessages.h"
#include "platform/Exceptions.h"

namespace zentrel {
namespace {

// A grey frame of W x H whose pixels f gives.
TImageData Frame(int W, int H, const std::function<uint8_t(int x, int y)>& f) {
    TImageData d;
    d.SetFrameSize(W, H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) d.SetPixel8(x, y, f(x, y));
    // The histogram is rebuilt once all pixels are set, as many of the measures tested below read
    // it and not the pixels. Level 255 is counted here, which the cut with mode 255 relies on;
    // Import and InvertSpecial leave that level out.
    d.RebuildHistogram(true);
    return d;
}

// An image one pixel high. Capturing pixels by reference is enough, because Frame has called the
// function for the last time before it returns.
TImageData Row(std::vector<uint8_t> pixels) {
    return Frame(int(pixels.size()), 1, [&](int x, int) { return pixels[size_t(x)]; });
}

TEST(ImageDataTest, SizingAllocatesBothBuffersOnlyOnAChange) {
    TImageData d;
    d.SetSize(12);
    EXPECT_EQ(d.Size(), 12);
    EXPECT_EQ(d.bwimage.size(), 12u);
    EXPECT_EQ(d.cimage.size(), 12u);
    // A mark that survives the second call only if an unchanged size leaves the buffers alone.
    d.bwimage[3] = 9;
    d.SetSize(12);
    EXPECT_EQ(d.bwimage[3], 9);
    d.SetSize(0);
    EXPECT_TRUE(d.bwimage.empty());
    EXPECT_TRUE(d.cimage.empty());
}

TEST(ImageDataTest, AssignCopiesTheRecordTheImagesAndTheProfiles) {
    TImageData src = Row({1, 2, 3});
    src.Info.Color = true;
    src.cimage[1] = {10, 20, 30};
    src.RadialProfile = {1.5, 2.5};
    src.RadialCount = {3, 4};
    src.Info.NewImage = true;
    src.Info.Entropy = 2.5;
    src.Info.BitResolution = 12;
    TImageData dst;
    dst.Assign(src);
    EXPECT_FALSE(dst.Info.NewImage);  // the destination's own hand-off flag
    // NewImage is the one field that Assign leaves out, so it is set by hand before the whole
    // records are compared.
    dst.Info.NewImage = true;
    EXPECT_EQ(dst.Info, src.Info);
    EXPECT_EQ(dst.bwimage, src.bwimage);
    EXPECT_EQ(dst.cimage[1], (TRGB48{10, 20, 30}));
    EXPECT_EQ(dst.Histogram, src.Histogram);
    EXPECT_EQ(dst.RadialProfile, src.RadialProfile);
    EXPECT_EQ(dst.RadialCount, src.RadialCount);
    // The grey level is spread over 16 bits in the colour image by repeating its byte: 7 * 256 + 7
    // = 0x0707.
    dst.Erase(7);
    EXPECT_EQ(dst.bwimage, (std::vector<uint8_t>{7, 7, 7}));
    EXPECT_EQ(dst.cimage[0], (TRGB48{0x0707, 0x0707, 0x0707}));
}

TEST(ImageDataTest, ImportTakesTheGreyValuesOfABitmap) {
    QImage b(3, 2, QImage::Format_RGB32);
    const int greys[2][3] = {{0, 100, 255}, {255, 37, 100}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) b.setPixel(x, y, qRgb(greys[y][x], greys[y][x], greys[y][x]));
    TImageData d;
    // Set beforehand so that the check below shows Import resetting it: an imported bitmap counts
    // as grey.
    d.Info.Color = true;
    d.Import(b);
    EXPECT_EQ(d.Width(), 3);
    EXPECT_EQ(d.Height(), 2);
    EXPECT_EQ(d.Info.Radius, 2);
    EXPECT_EQ(d.Info.PlateWidth, 3);
    EXPECT_EQ(d.Info.PlateHeight, 2);
    EXPECT_EQ(d.Info.BitResolution, 8);
    EXPECT_FALSE(d.Info.Color);
    EXPECT_EQ(d.bwimage, (std::vector<uint8_t>{0, 100, 255, 255, 37, 100}));
    EXPECT_EQ(d.Histogram[100], 2);
    EXPECT_EQ(d.Histogram[0], 1);
    EXPECT_EQ(d.Histogram[255], 0);  // not counted
    const QImage& bitmap = d.GetBitmap();
    EXPECT_EQ(bitmap.size(), QSize(3, 2));
    EXPECT_EQ(qGray(bitmap.pixel(1, 1)), 37);
}

TEST(ImageDataTest, HistogramCutSubtractsTheModeUnlessItIsAnEnd) {
    struct Case {
        uint8_t Mode;
        std::vector<uint8_t> Pixels;  // the mode repeated so that it is the mode
        std::vector<uint8_t> Expected;
    };
    // With mode 100, levels at or below it become 0, so 50 does not go negative, and the rest is
    // stretched until the largest, 255 - 100 = 155, reaches 255. With the mode at either end of
    // the scale the pixels come back unchanged.
    const Case cases[] = {
        {0, {0, 0, 0, 50, 200}, {0, 0, 0, 50, 200}},            // copied
        {100, {100, 100, 100, 50, 177, 255}, {0, 0, 0, 0, 127, 255}},  // 77 / 155 * 255 = 126.7
        {255, {255, 255, 255, 50, 200}, {255, 255, 255, 50, 200}},  // copied
    };
    for (const Case& c : cases) {
        const TImageData d = Row(c.Pixels);
        // Makes sure the pixels really have the mode the case is about, so that a wrong table
        // entry is not taken for a wrong cut.
        ASSERT_EQ(d.GetHistogramMaxInd(0, 255), c.Mode);
        EXPECT_EQ(d.AsByteMatrixHistogramCutBackground()[0], c.Expected) << int(c.Mode);
    }
}

TEST(ImageDataTest, PolynomialCutRemovesAPlaneAndKeepsABump) {
    // The plane rises from 40 at the first corner to 40 + 78 + 29 = 147 at the last, far more than
    // the bump's 60, so the bump can be the largest result only after the plane is gone.
    TImageData d = Frame(40, 30, [](int x, int y) {
        const double plane = 40 + 2 * x + y;
        return uint8_t(std::hypot(x - 20, y - 15) <= 3 ? plane + 60 : plane);
    });
    d.SetPixel8(0, 0, 255);
    const TByteMatrix m = d.AsByteMatrixPolyBackground(3);
    EXPECT_EQ(m[0][0], 255);   // left out and kept
    EXPECT_EQ(m[15][20], 254); // the bump is the largest result
    // The four places near the corners span 46 to 141 in the input. Flattened, they must all stay
    // low against the 254 of the bump.
    for (int y : {2, 27})
        for (int x : {2, 37}) EXPECT_LE(m[size_t(y)][size_t(x)], 40) << x << "," << y;
    EXPECT_EQ(d.GetBitmapPolyBackgroundCut().size(), QSize(40, 30));
}

TEST(ImageDataTest, AFailingBackgroundFitIsShownAndTheImageCopied) {
    StartErrorMessages();
    const TImageData d = Row({10, 20, 30});
    // The exception of the fit does not reach the caller. It ends up as a text in the pending
    // errors, which therefore have to be started before this call and read before they are
    // stopped.
    const TByteMatrix m = d.AsByteMatrixPolyBackground(-1);  // no such order
    EXPECT_EQ(m[0], (std::vector<uint8_t>{10, 20, 30}));
    ASSERT_EQ(PendingErrors()->Count(), 1);
    EXPECT_TRUE(PendingErrors()->GetString(0).startsWith("ERROR: Background calculation error : Exception "))
        << PendingErrors()->GetString(0).toStdString();
    StopErrorMessages();
}

TEST(ImageDataTest, MedianIsTheFirstLevelWhereHalfTheImageIsCounted) {
    struct Case {
        std::vector<uint8_t> Pixels;
        int Median;
    };
    // Half the image is a whole number of pixels. For six pixels it is 3, reached at level 3; for
    // {7, 250, 250, 250} it is 2, and level 7 has just one. Half of a single pixel is cut to 0,
    // which level 0 already meets, so {200} gives 0.
    const Case cases[] = {{{5, 5, 9, 9}, 5}, {{1, 2, 3, 4, 5, 6}, 3}, {{200}, 0}, {{7, 250, 250, 250}, 250}};
    for (const Case& c : cases) EXPECT_EQ(Row(c.Pixels).Median(), c.Median);
}

TEST(ImageDataTest, ScatterRadiusAndDensityOfAHandMadeProfile) {
    TImageData d;
    d.RadialProfile = {10, 8, 4, 2};
    // Each ring contributes its mean times its count, so the rings up to each radius add up to 10,
    // 74, 138 and 186. PixelCount times Intensity is set to the same total.
    d.RadialCount = {1, 8, 16, 24};  // sums 10, 64, 64, 48: 186 in all
    d.Info.PixelCount = 186;
    d.Info.Intensity = 1;
    struct Case {
        double Part;
        int Radius;
    };
    // The result is the number of rings needed to reach the part, capped at the last radius. For
    // 0.3 the goal is 55.8, which the second ring passes with 74, giving 2; for 0.5 it is 93,
    // passed by the third with 138. At 1.0 all four rings are needed and the cap gives 3.
    for (const Case& c : {Case{0, 0}, Case{0.05, 1}, Case{0.3, 2}, Case{0.5, 3}, Case{1.0, 3}, Case{2.0, 3}})
        EXPECT_EQ(d.ScatterRadius(c.Part), c.Radius) << c.Part;
    // Density is the mean over all pixels up to the radius, rounded to the nearest level: 74 / 9 =
    // 8.2 gives 8 and 186 / 49 = 3.8 gives 4. A radius beyond the profile stops at its end.
    EXPECT_EQ(d.Density(0), 10);
    EXPECT_EQ(d.Density(1), 8);    // 74 / 9
    EXPECT_EQ(d.Density(99), 4);   // 186 / 49, up to the last radius
    EXPECT_DOUBLE_EQ(d.RadialSum(), 24);
    // No pixels to divide by gives 0. The counts 1 and -1 further down add up to the same empty
    // divisor.
    d.RadialCount = {0, 0, 0, 0};
    EXPECT_EQ(d.Density(3), 0);
    d.RadialCount = {1, -1, 0, 0};
    EXPECT_EQ(d.Density(3), 0);
    EXPECT_EQ(TImageData().ScatterRadius(0.5), 0);
}

TEST(ImageDataTest, InvertSpecialKeeps255AndRecountsWithoutIt) {
    TImageData d = Row({0, 100, 254, 255});
    // Levels are mirrored within 0 to 254, so 100 becomes 154. 255 is kept apart as a special
    // mark: it is neither turned into 0 nor counted.
    d.InvertSpecial();
    EXPECT_EQ(d.bwimage, (std::vector<uint8_t>{254, 154, 0, 255}));
    EXPECT_EQ(d.Histogram[254], 1);
    EXPECT_EQ(d.Histogram[0], 1);
    EXPECT_EQ(d.Histogram[255], 0);
}

TEST(ImageDataTest, HistogramStatistics) {
    const TImageData d = Row({2, 2, 4, 4, 4, 10});
    EXPECT_EQ(d.GetHistogramMax(0, 255), 3);
    EXPECT_EQ(d.GetHistogramMax(0, 3), 2);
    EXPECT_EQ(d.GetHistogramMaxInd(0, 3), 2);
    EXPECT_EQ(d.GetHistogramMaxInd(5, 255), 10);
    EXPECT_EQ(d.GetHistogramMax(9, 3), 0);     // Hi < Lo
    EXPECT_EQ(d.GetHistogramMaxInd(9, 3), 0);
    // The mean level is an integer division: 26 / 6 gives 4, and the levels 3 to 10 give (3 * 4 +
    // 10) / 4 = 5. A range without counts gives 0 instead of dividing by it.
    EXPECT_EQ(d.GetGreyLevel(0, 255), 26 / 6);
    EXPECT_EQ(d.GetGreyLevel(3, 10), 22 / 4);
    EXPECT_EQ(d.GetGreyLevel(5, 9), 0);         // no counts
    EXPECT_EQ(d.GetGreyLevel(-20, 400), 26 / 6); // kept inside the levels
    EXPECT_EQ(d.Integral(), 26);
}

TEST(ImageDataTest, BreakawayHasFourExits) {
    struct Case {
        const char* What;
        double Intensity;
        int32_t Zero, One, AtIntensity;
        int Expected;
    };
    // Several cases would come out differently by the ratio alone, which is how they show that
    // their exit comes first. Equal counts of 100 would give 255 - 127 = 128, not 255, and 10
    // against 3 would fall below 0. With nothing at level 1 the ratio has no divisor. The last
    // case gives 255 - 12700 and is held at 0.
    const Case cases[] = {
        {"bright", 129, 100, 100, 0, 255},
        {"more at the intensity than at 0", 5, 10, 3, 11, 255},
        {"nothing at 0", 1, 0, 5, 0, 255},
        {"nothing at 1", 1, 5, 0, 0, 0},
        {"ratio", 1, 10, 20, 0, 192},     // 255 - 10 * 127 / 20 = 191.5, to even
        {"clamped", 0, 100, 1, 0, 0},
    };
    for (const Case& c : cases) {
        TImageData d;
        d.Info.Intensity = c.Intensity;
        d.Histogram[0] = c.Zero;
        d.Histogram[1] = c.One;
        // Intensities up to 1 are left out, since writing there would overwrite the counts at
        // level 0 or 1 set just above.
        if (c.Intensity > 1 && c.Intensity <= 128) d.Histogram[size_t(std::lround(c.Intensity))] = c.AtIntensity;
        EXPECT_EQ(d.Breakaway(), c.Expected) << c.What;
    }
}

TEST(ImageDataTest, CenterOfSymmetry) {
    const auto disc = [](double cx, double cy) {
        return Frame(100, 60, [=](int x, int y) { return uint8_t(std::hypot(x - cx, y - cy) <= 8 ? 200 : 0); });
    };
    // A pattern symmetric about the image centre.
    TImageData centred = disc(49.5, 29.5);
    // 49.5 and 29.5 are (100 - 1) / 2 and (60 - 1) / 2, the middle between the first and last
    // pixel centres.
    const TPointF c = centred.CenterOfSymmetry(1);
    EXPECT_NEAR(c.X, 49.5, 0.5);
    EXPECT_NEAR(c.Y, 29.5, 0.5);
    EXPECT_EQ(centred.Info.Symmetry, c);
    // A disc away from the centre draws the result to the far side of it.
    TImageData aside = disc(40, 25);
    const TPointF a = aside.CenterOfSymmetry(1);
    EXPECT_GT(a.X, 49.5);
    EXPECT_GT(a.Y, 29.5);
    // Nothing above the threshold: the centre.
    TImageData empty = Frame(100, 60, [](int, int) { return uint8_t(0); });
    EXPECT_EQ(empty.CenterOfSymmetry(0), (TPointF{49.5f, 29.5f}));
    EXPECT_EQ(aside.CenterOfSymmetry(1000), (TPointF{49.5f, 29.5f}));
}

TEST(ImageDataTest, NonZeroAverageGradient) {
    // The average runs over just those pixels that have a gradient. A uniform image has none, and
    // the result is 0 instead of 0 / 0.
    EXPECT_EQ(Frame(10, 8, [](int, int) { return uint8_t(77); }).NonZeroAverageGradient(), 0.0f);
    // A vertical edge between columns 4 and 5: the interior pixels on both
    // sides of it have g = 30^2, the others 0.
    EXPECT_FLOAT_EQ(Frame(10, 8, [](int x, int) { return uint8_t(x < 5 ? 10 : 40); }).NonZeroAverageGradient(),
                    900.0f);
    // In an image of 2 x 2 no pixel has neighbours on all sides, so even a strong edge gives 0.
    EXPECT_EQ(Frame(2, 2, [](int x, int) { return uint8_t(x * 99); }).NonZeroAverageGradient(), 0.0f);
}

TEST(ImageDataTest, MatricesOfAnotherSizeAreRefusedAndChangeNothing) {
    TImageData d = Frame(3, 2, [](int x, int y) { return uint8_t(10 * y + x); });
    const std::vector<uint8_t> before = d.bwimage;
    struct Case {
        TDoubleMatrix M;
        const char* Text;
    };
    // The last matrix has a good first row and a short second one. To leave the image unchanged,
    // FromMatrix has to check the rows before it writes the first pixel.
    const Case cases[] = {{TDoubleMatrix(3, TDoubleVector(3, 1.0)), "Wrong Matrix Height"},
                          {TDoubleMatrix(2, TDoubleVector(4, 1.0)), "Wrong Matrix Width"},
                          {{TDoubleVector(3, 1.0), TDoubleVector(2, 1.0)}, "Wrong Matrix Width"}};
    for (const Case& c : cases) {
        try {
            d.FromMatrix(c.M);
            ADD_FAILURE() << c.Text;
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), c.Text);
        }
        EXPECT_EQ(d.bwimage, before);
    }
    // Rows come first, so m[1][2] is the last pixel of the buffer. On the way back values are
    // rounded and held within a byte: 99.5 becomes 100, -3 becomes 0 and 300 becomes 255.
    TDoubleMatrix m = d.AsMatrix();
    m[1][2] = 99.5;
    m[0][0] = -3;
    m[0][1] = 300;
    d.FromMatrix(m);
    EXPECT_EQ(d.bwimage, (std::vector<uint8_t>{0, 255, 2, 10, 11, 100}));
}

TEST(ImageDataTest, PixelsOutsideReadZeroAndAreNotWritten) {
    TImageData d = Frame(3, 2, [](int, int) { return uint8_t(5); });
    // Each coordinate needs its own check. In a buffer stored row by row, (3, 0) would otherwise
    // land on index 3, which is the valid pixel (0, 1).
    for (auto [x, y] : {std::pair{-1, 0}, {3, 0}, {0, -1}, {0, 2}}) {
        EXPECT_EQ(d.GetPixel8(x, y), 0);
        d.SetPixel8(x, y, 9);
        d.SetPixel48(x, y, {1, 2, 3});
        EXPECT_EQ(d.GetPixel48(x, y), TRGB48{});
    }
    EXPECT_EQ(d.bwimage, std::vector<uint8_t>(6, 5));
    d.SetPixel48(2, 1, {1, 2, 3});
    EXPECT_EQ(d.GetPixel48(2, 1), (TRGB48{1, 2, 3}));
}

TEST(ImageDataTest, ByteMatricesHalvedAndTheColourImage) {
    TImageData d = Frame(8, 6, [](int x, int y) { return uint8_t(x + 8 * y); });
    // The argument is the number of halvings: 8 x 6 becomes 4 x 3, and after two halvings one row
    // is left of six. The values are stretched to the full scale, as the largest comes out as 255
    // although no pixel of the image exceeds 47.
    const TByteMatrix half = d.AsByteMatrix(1);
    ASSERT_EQ(half.size(), 3u);
    EXPECT_EQ(half[0].size(), 4u);
    EXPECT_EQ(half[0][0], 0);
    EXPECT_EQ(half[2][3], 255);
    EXPECT_EQ(d.AsByteMatrix(2).size(), 1u);
    d.Info.Color = true;
    // Two bits make four levels, hence four counts below. A pixel counts at the mean of its
    // channels, (1 + 2 + 3) / 3 = 2. Of the 48 pixels three are changed by hand, which leaves 45
    // at level 2.
    d.Info.BitResolution = 2;
    std::fill(d.cimage.begin(), d.cimage.end(), TRGB48{1, 2, 3});  // level 2
    d.cimage[0] = {3, 3, 3};                                       // level 3
    d.cimage[1] = {9, 0, 0};                                       // ignored
    d.cimage[2] = {65535, 65535, 65535};                           // beyond the levels
    EXPECT_EQ(d.GetHistogramColorImage(9), (std::vector<int32_t>{0, 0, 45, 1}));
    // The pixel {1, 2, 3} comes out as red 85, green 56, blue 28, so the first value of a TRGB48
    // is shown as blue and the last as red.
    const QImage& colour = d.GetColorBitmap();
    EXPECT_EQ(colour.size(), QSize(8, 6));
    // Scaled by 254 / 9, the largest channel of the pixels other than the key.
    EXPECT_EQ(colour.pixel(5, 5), qRgb(85, 56, 28));
    // The flag decides, not the buffer: the colour pixels are still there, but a grey image has no
    // colour histogram.
    d.Info.Color = false;
    EXPECT_TRUE(d.GetHistogramColorImage(9).empty());
}

TEST(ImageDataTest, MadeUpImageIsADiscAboutTheCentre) {
    TImageData d;
    d.SetFrameSize(400, 300);
    d.MakeUpImage();
    EXPECT_EQ(d.GetPixel8(0, 0), 0);
    EXPECT_EQ(d.GetPixel8(399, 299), 0);
    // Counts the pixels that are neither 0 nor 255. They must match the area of a disc of radius
    // 100, about 31416, within the unevenness of its pixelled edge.
    const int inside = d.ImageSize() - d.Histogram[0] - d.Histogram[255];
    EXPECT_NEAR(inside, M_PI * 100 * 100, 400);
    EXPECT_NEAR(d.GetGreyLevel(1, 254), 128, 3);
}

}  // namespace
}  // namespace zentrel
