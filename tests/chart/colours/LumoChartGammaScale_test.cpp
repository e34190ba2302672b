/*
 * Checks a 256-entry colour ramp that is kept precomputed and looked up by value. Setters for the
 * colours and gamma rebuild the entries, so the tests compare the cache before and after a call
 * instead of recomputing colours. Cache entries carry alpha in the top byte, while GetColor
 * returns the same entry with that byte cleared. The later tests cover keeping the settings in an
 * INI section and painting the ramp into a rectangle.
 */
#include "chart/colours/LumoChartGammaScale.h"
#include "platform/IniFile.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

namespace zentrel {
namespace {

using TChartGammaScale = LumoChartTools::TGammaScale;

TEST(ChartGammaScale, DefaultRampFromBlueToRed) {
    TChartGammaScale scale;
    EXPECT_EQ(scale.Cache()[0], 0xFF0000FFu);
    EXPECT_EQ(scale.Cache()[255], 0xFFFF0000u);
    EXPECT_EQ(scale.GetColor(0), 0x000000FFu);
    EXPECT_EQ(scale.GetColor(255), 0x00FF0000u);
    EXPECT_EQ(scale.GetColor(127.5), scale.Cache()[128] & 0xFFFFFF);  // ties to even
    EXPECT_EQ(scale.GetColor(-50), scale.GetColor(0));
    EXPECT_EQ(scale.GetColor(1e9), scale.GetColor(255));
    // The hue runs 240 -> 0 through cyan (180) and green (120), full saturation.
    EXPECT_EQ(scale.Cache()[64] & 0xFFFFFF, 0x00FFFEu);   // hue 179.8: cyan, blue 254
    EXPECT_EQ(scale.Cache()[128] & 0xFFFFFF, 0x02FF00u);  // hue 119.5: green, red 2
}

TEST(ChartGammaScale, EmptyRangeGivesTheFirstEntry) {
    TChartGammaScale scale;
    // With equal limits there is no span to divide by, so values below, at and above the limit
    // must all land on entry 0.
    scale.SetMinMax(5, 5);
    for (double v : {-1.0, 5.0, 300.0}) EXPECT_EQ(scale.GetColor(v), scale.Cache()[0] & 0xFFFFFF);
}

TEST(ChartGammaScale, GammaShapesTheRampAndNonPositiveGammaBecomesOne) {
    TChartGammaScale scale;
    const auto linear = scale.Cache();
    scale.SetGamma(2);
    EXPECT_NE(scale.Cache()[128], linear[128]);
    EXPECT_EQ(scale.Cache()[0], linear[0]);
    EXPECT_EQ(scale.Cache()[255], linear[255]);
    // Entry 64 has t = (64/255)^2 = 0.0630 and linear entry 16 has t = 0.0627. Both give a green
    // of 64 once rounded, so the entries match exactly.
    EXPECT_EQ(scale.Cache()[64], linear[16]);  // (64/255)^2 = 16/255 within rounding of t
    scale.SetGamma(0);
    EXPECT_FLOAT_EQ(scale.Gamma(), 1);
    EXPECT_EQ(scale.Cache(), linear);
    scale.SetGamma(-3);
    EXPECT_FLOAT_EQ(scale.Gamma(), 1);
}

TEST(ChartGammaScale, AlphaIsInterpolated) {
    TChartGammaScale scale;
    scale.SetMinMaxColors(0x00000000, 0xFFFFFFFF);
    EXPECT_EQ(scale.Cache()[0] >> 24, 0u);
    EXPECT_EQ(scale.Cache()[255] >> 24, 255u);
    EXPECT_EQ(scale.Cache()[128] >> 24, 128u);
    EXPECT_EQ(scale.GetColor(255), 0x00FFFFFFu);
}

TEST(ChartGammaScale, IniRoundTrip) {
    QTemporaryDir dir;
    TIniFile ini(dir.filePath("bar.ini"));
    TChartGammaScale written;
    written.SetMinMaxColors(0x80102030, 0x7FFEDCBA);
    written.SetGamma(2.5f);
    written.SetVert(true);
    written.WriteToINI(ini, "Bar");
    EXPECT_EQ(ini.ReadSection("Bar"), (QStringList{"MinColor", "MaxColor", "Gamma", "Vert"}));
    // Colours are stored as signed 32-bit decimals: 0x80102030 has its top bit set and is written
    // as -2146426832. Reading must bring back the same bits.
    EXPECT_EQ(ini.ReadString("Bar", "MinColor", ""), QString::number(int32_t(0x80102030)));

    TChartGammaScale read;
    read.ReadFromINI(ini, "Bar");
    EXPECT_EQ(read.MinColor(), 0x80102030u);
    EXPECT_EQ(read.MaxColor(), 0x7FFEDCBAu);
    EXPECT_FLOAT_EQ(read.Gamma(), 2.5f);
    EXPECT_TRUE(read.Vert());
    EXPECT_EQ(read.Cache(), written.Cache());

    TChartGammaScale missing;
    // An absent section leaves the object's current values in place, here the defaults.
    missing.ReadFromINI(ini, "Other");
    EXPECT_EQ(missing.MinColor(), 0xFF0000FFu);
    EXPECT_FALSE(missing.Vert());

    ini.WriteString("Bad", "Gamma", "abc");
    ini.WriteString("Bad", "MaxColor", "123");
    TChartGammaScale bad;
    bad.ReadFromINI(ini, "Bad");
    EXPECT_FLOAT_EQ(bad.Gamma(), 1);  // malformed: the current value stays
    EXPECT_EQ(bad.MaxColor(), 123u);
}

TEST(ChartGammaScale, DrawPaintsMinColourFirst) {
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    TChartGammaScale scale;
    scale.Draw(QRect(2, 1, 16, 8), painter);
    // Drawing also sets the value range to the pixels covered: left 2 and width 16 give 2 to 17.
    EXPECT_EQ(scale.MinValue, 2);
    EXPECT_EQ(scale.MaxValue, 17);
    scale.SetVert(true);
    scale.Draw(QRect(0, 0, 0, 5), painter);  // empty: nothing, range kept
    EXPECT_EQ(scale.MaxValue, 17);
    painter.end();
    EXPECT_EQ(image.pixel(2, 4) & 0xFFFFFF, 0x0000FFu);   // blue at the left
    EXPECT_EQ(image.pixel(17, 4) & 0xFFFFFF, 0xFF0000u);  // red at the right
    EXPECT_EQ(image.pixel(1, 4) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(image.pixel(18, 4) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(image.pixel(5, 0) & 0xFFFFFF, 0xFFFFFFu);
}

}  // namespace
}  // namespace zentrel
