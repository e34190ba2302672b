#include "chart/colours/ColorScale.h"
#include "core/graphics/RampColor.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QWidget>
#include <cmath>

#include "TestSupport.h"

namespace zentrel {
namespace {

TEST(ColorScale, GetColorOfValues) {
    TColorScale scale;
    scale.SetMinMax(1, 10);
    EXPECT_EQ(scale.GetColor(0.0), 0xFFFFFFFFu);  // no colour for 0 on a range above 0
    scale.SetMinMax(0, 10);
    EXPECT_EQ(scale.GetColor(0.0), RampEntry(0));
    EXPECT_EQ(scale.GetColor(10.0), RampEntry(1147));
    EXPECT_EQ(scale.GetColor(5.0), RampEntry(574));  // 573.5 to even
    scale.AbsValues = true;
    EXPECT_EQ(scale.GetColor(-10.0), RampEntry(1147));
}

TEST(ColorScale, InvertedRange) {
    TColorScale scale;
    scale.SetMinMax(10, 0);
    EXPECT_TRUE(scale.Inverted);
    EXPECT_EQ(scale.MinValue, 0);
    EXPECT_EQ(scale.MaxValue, 10);
    EXPECT_EQ(scale.GetColor(10.0), RampEntry(0));
    EXPECT_EQ(scale.GetColor(0.0), RampEntry(1147));
    EXPECT_EQ(scale.GetColor(0), RampEntry(1147));  // index 0 read from the red end
    EXPECT_EQ(scale.GetColor(2000), RampEntry(0));
    scale.SetMinMax(1, 10);
    EXPECT_FALSE(scale.Inverted);
    EXPECT_EQ(scale.GetColor(-5), RampEntry(0));
}

TEST(ColorScale, ColorIndices) {
    TColorScale scale;
    scale.SetMinMax(0, 2);
    EXPECT_EQ(scale.ColorIndices({-1, 0, 1, 2, 3}), (TIntVector{0, 0, 574, 1147, 1147}));
    scale.SetMinMax(4, 4);
    EXPECT_EQ(scale.ColorIndices({1, 4, 9}), (TIntVector{0, 0, 0}));
}

TEST(ColorScale, AsBitmapIsRedAtTheTopAndNavyAtTheBottom) {
    TColorScale scale;
    scale.SetMinMax(0, 100);
    const QImage bar = scale.AsBitmap(60, 200);
    ASSERT_EQ(bar.size(), QSize(60, 200));
    EXPECT_EQ(bar.pixel(0, 199) & 0xFFFFFF, 0x000080u);   // navy
    EXPECT_EQ(bar.pixel(0, 2) & 0xFFFFFF, 0xFF0000u);     // red
    EXPECT_TRUE(scale.AsBitmap(0, 10).isNull());
}

TEST(ColorScale, LabelTextsByValueFunction) {
    struct Case { TValueFunction function; double value; const char* text; };
    const Case cases[] = {
        {TValueFunction::vfLinear, 12.5, "12 mm"},         {TValueFunction::vfLinear, -0.6, "-1 mm"},
        {TValueFunction::vfLinear, 1e300, "9223372036854775807 mm"},
        {TValueFunction::vfSinH, 2, "4 mm"},               // sinh 2 = 3.63
        {TValueFunction::vfSinH, 21.9, "1621881642 mm"},   {TValueFunction::vfSinH, 22, "Overflow"},
        {TValueFunction::vfSinH, -22, "Overflow"},         {TValueFunction::vfExp10, 2, "100 mm"},
        {TValueFunction::vfExp10, -1, "0 mm"},             {TValueFunction::vfExp10, 9.29, "1949844600 mm"},
        {TValueFunction::vfExp10, 9.3, "Overflow"},        {TValueFunction::vfExp10, -9.3, "Overflow"},
    };
    TColorScale scale;
    scale.Units = " mm";
    for (const Case& c : cases) {
        scale.ValueFunction = c.function;
        EXPECT_EQ(scale.LabelText(c.value), c.text) << int(c.function) << " " << c.value;
    }
}

// The pixels where two bars differ only in their labels' texts.
QRect LabelDifference(const QImage& a, const QImage& b) {
    QRect changed;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) changed |= QRect(x, y, 1, 1);
    return changed;
}

TEST(ColorScale, AsBitmapLabelsEveryTickWithItsUnits) {
    const int w = 120, h = 400;
    TColorScale plain, units;
    plain.SetMinMax(0, 100);
    units.SetMinMax(0, 100);
    units.Units = " mm";
    const QImage without = plain.AsBitmap(w, h), with = units.AsBitmap(w, h);
    const int th = QFontMetrics(QFont()).height();
    const double e = (h - th) / 10.0;
    for (int i = 0; i <= 10; ++i) {
        SCOPED_TRACE(i);
        const int top = int(std::nearbyint(i * e));
        const QRect band(0, top, w, th);
        const QRect changed = LabelDifference(without.copy(band), with.copy(band));
        ASSERT_FALSE(changed.isEmpty());
        // Centred text: the units widen it on both sides.
        EXPECT_LE(std::abs(changed.left() + changed.right() - (w - 1)), 3);
    }

    // Labels that overflow carry no units.
    TColorScale huge, hugeUnits;
    for (TColorScale* s : {&huge, &hugeUnits}) {
        s->SetMinMax(30, 40);
        s->ValueFunction = TValueFunction::vfSinH;
    }
    hugeUnits.Units = " mm";
    EXPECT_TRUE(LabelDifference(huge.AsBitmap(w, h), hugeUnits.AsBitmap(w, h)).isEmpty());
    EXPECT_FALSE(LabelDifference(huge.AsBitmap(w, h), plain.AsBitmap(w, h)).isEmpty());
}

TEST(ColorScale, DensityMapColumns) {
    TColorScale scale;
    const QImage fewer = scale.DensityMap(QRect(0, 0, 5, 3), {0, 2, 4});
    ASSERT_EQ(fewer.size(), QSize(5, 3));
    EXPECT_EQ(scale.MaxValue, 4);
    // Column c shows value round(c * 2 / 4): 0, 0 (0.5 to even), 1, 2 (1.5), 2.
    EXPECT_EQ(fewer.pixel(0, 1) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(fewer.pixel(1, 1) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(fewer.pixel(2, 1), ToQColor(RampEntry(574)).rgb());
    EXPECT_EQ(fewer.pixel(4, 1), ToQColor(RampEntry(1147)).rgb());

    // Four values on two columns: values 0 and 1 go to column 0, the later
    // (0, white) drawn last; values 2 and 3 to column 1.
    const QImage more = scale.DensityMap(QRect(0, 0, 2, 1), {1, 0, 0, 2});
    EXPECT_EQ(more.pixel(0, 0) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(more.pixel(1, 0), ToQColor(RampEntry(1147)).rgb());
    EXPECT_TRUE(scale.DensityMap(QRect(0, 0, 0, 4), {1}).isNull());
}

// Single values, empty vectors and all-zero histograms have no spread to divide
// by: the strips are still drawn.
TEST(ColorScale, DensityAndHistoMapsWithoutSpreadRegression) {
    TColorScale scale;
    const QImage one = scale.DensityMap(QRect(0, 0, 1, 2), {3});
    EXPECT_EQ(one.pixel(0, 0), ToQColor(RampEntry(1147)).rgb());
    const QImage none = scale.DensityMap(QRect(0, 0, 3, 2), {});
    EXPECT_EQ(none.pixel(1, 1) & 0xFFFFFF, 0xFFFFFFu);

    // All zero: the line runs along y = height, just below the image.
    const QImage flat = scale.HistoMap(QRect(0, 0, 4, 4), {0, 0, 0}, 0xFFFFFF);
    ASSERT_EQ(flat.size(), QSize(4, 4));
    EXPECT_EQ(flat.pixel(1, 3) & 0xFFFFFF, 0xFFFFFFu);
    const QImage single = scale.HistoMap(QRect(0, 0, 4, 4), {5}, 0xFFFFFF);
    EXPECT_EQ(single.pixel(0, 0) & 0xFFFFFF, 0xFF0000u);  // the ramp's red end at the top
}

TEST(ColorScale, HistoMapPolyline) {
    TColorScale scale;
    const QImage histo = scale.HistoMap(QRect(0, 0, 5, 11), {0, 10, 5}, MakeColor(0, 255, 0));
    EXPECT_EQ(histo.pixel(4, 0) & 0xFFFFFF, 0x00FF00u);  // background
    // Points (0, 11), (2, 0), (4, 6): 11 * 0.5 = 5.5 rounds to 6. Each segment
    // has the colour of its end value; the second starts on the peak.
    EXPECT_EQ(histo.pixel(2, 0), ToQColor(RampEntry(574)).rgb());
    EXPECT_EQ(histo.pixel(4, 6), ToQColor(RampEntry(574)).rgb());
    int redInColumn1 = 0;
    for (int y = 0; y < 11; ++y) redInColumn1 += histo.pixel(1, y) == ToQColor(RampEntry(1147)).rgb();
    EXPECT_GT(redInColumn1, 0);
}

// A value that is no number reached Round (undefined behaviour; x86 put the
// point at the top): it now counts as 0.
TEST(ColorScale, RegressionHistoMapCountsNaNAsZero) {
    TColorScale scale;
    const QImage histo = scale.HistoMap(QRect(0, 0, 5, 11), {10, std::nan(""), 10}, 0xFFFFFF);
    EXPECT_EQ(histo.pixel(2, 0) & 0xFFFFFF, 0xFFFFFFu);  // not at the top
    EXPECT_NE(histo.pixel(2, 10) & 0xFFFFFF, 0xFFFFFFu);  // down to the bottom
    EXPECT_EQ(RampColor(5, std::nan(""), 10, false), RampEntry(0));
    EXPECT_EQ(RampColor(std::nan(""), 0, 10, false), RampEntry(0));
}

TEST(ColorScale, PaintsTheWidgetItIsGiven) {
    QWidget widget;
    widget.resize(30, 120);
    TColorScale scale(&widget);
    scale.SetMinMax(0, 50);
    const QImage shot = widget.grab().toImage();
    EXPECT_EQ(shot.pixel(0, 119) & 0xFFFFFF, 0x000080u);
}

}  // namespace
}  // namespace zentrel
