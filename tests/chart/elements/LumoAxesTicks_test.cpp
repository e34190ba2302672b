// Tick positions, precisions and label texts of the chart's axes.

#include "../ChartTestSupport.h"
#include "chart/series/LumoSeriesKinds.h"
#include "chart/elements/LumoLabels.h"
#include "platform/Exceptions.h"
#include "platform/SameValue.h"

#include <QFontMetrics>
#include <cmath>
#include <numbers>

namespace zentrel {
namespace {

using namespace test;

// Picks the labels whose ShowText matches, so that numbered ticks and minor ticks can be checked
// apart. On a logarithmic list it returns the printed number, such as 1000, rather than its
// position on the axis, 3.
std::vector<double> Values(const TLumoLabelList& labels, bool shown) {
    std::vector<double> v;
    for (const TLumoLabel& l : labels)
        if (l.ShowText == shown) v.push_back(labels.Log ? l.linvalue : l.value);
    return v;
}

// One range with the tick count asked for and the ticks it should give; precisions pairs with
// ticks by index.
struct LinearCase {
    double lo, hi;
    int count;
    std::vector<double> ticks;
    std::vector<int> precisions;
};

// The step is 1, 2 or 5 times a power of ten, and the count is a target only: 0 to 1 with 5 asked
// gives steps of 0.2 and six ticks, both ends included. The precision counts significant digits
// down to the step's last place, so 100 in steps of 0.5 needs 4 where 99.5 needs 3.
TEST_F(PanelledChart, LinearTicksOnMultiplesOfOneTwoFive) {
    const LinearCase cases[] = {
        {0, 1, 5, {0, 0.2, 0.4, 0.6, 0.8, 1}, {1, 1, 1, 1, 1, 2}},
        {0, 10, 3, {0, 5, 10}, {1, 1, 2}},
        {99.5, 100.5, 2, {99.5, 100, 100.5}, {3, 4, 4}},
        {-3, 3, 0, {0}, {1}},  // a count below one counts as one: unit 10
        {0.31, 0.39, 1, {0.35}, {2}},  // no multiple of 0.1 fits: the unit becomes 0.05
    };
    for (const LinearCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lo << ".." << c.hi << " x" << c.count);
        TLumoAxes& axis = *chart.YAxes;
        axis.CreateLinearLabels(c.lo, c.hi, c.count);
        std::vector<double> ticks;
        std::vector<int> precisions;
        for (const TLumoLabel& l : axis.labels) {
            ticks.push_back(l.value);
            precisions.push_back(l.Precision);
            EXPECT_EQ(l.linvalue, l.value);
            EXPECT_TRUE(l.ShowText);
            EXPECT_EQ(l.Zero, l.value == 0);
        }
        ASSERT_EQ(ticks.size(), c.ticks.size());
        // Multiples of steps such as 0.2 are not exact in binary, hence the tolerance.
        for (size_t i = 0; i < ticks.size(); ++i) EXPECT_NEAR(ticks[i], c.ticks[i], 1e-9) << i;
        EXPECT_EQ(precisions, c.precisions);
    }
}

TEST_F(PanelledChart, LinearTicksOfEmptyOrNonFiniteRangesAreNone) {
    for (auto [lo, hi] : {std::pair{1.0, 1.0}, {2.0, 1.0}, {std::nan(""), 1.0}, {0.0, INFINITY}}) {
        // A good range fills the list first, so an empty list afterwards proves that the bad range
        // cleared the old labels.
        chart.YAxes->CreateLinearLabels(0, 1, 5);
        chart.YAxes->CreateLinearLabels(lo, hi, 5);
        EXPECT_TRUE(chart.YAxes->labels.empty()) << lo << ".." << hi;
    }
}

TEST_F(PanelledChart, AnEmptyYRangeIsLabelledAsZeroToOne) {
    // Both limits are 4, yet the labels run from 0 to 1: the range is replaced, not widened around
    // the value.
    chart.MinY = chart.MaxY = 4;
    chart.YAxes->CreateLabels();
    auto shown = Values(chart.YAxes->labels, true);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), 0);
    EXPECT_NEAR(shown.back(), 1, 1e-9);
}

// Three decades give four numbered labels, 1 to 1000, and 3 x 8 = 24 minor ticks at 2 to 9 times
// the decades 1, 10 and 100.
TEST_F(PanelledChart, LogarithmicDecadesLabelledMultiplesMinor) {
    chart.YAxes->SetLog(true);
    chart.MinY = 0;
    chart.MaxY = 3;  // 1 .. 1000
    chart.YAxes->CreateLabels();
    const TLumoLabelList& labels = chart.YAxes->labels;
    EXPECT_TRUE(labels.Log);
    const auto shown = Values(labels, true), minor = Values(labels, false);
    ASSERT_EQ(shown.size(), 4u);
    for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(shown[i], std::pow(10.0, double(i)), 1e-9);
    ASSERT_EQ(minor.size(), 24u);
    // Index 10, for example, is 10 % 8 + 2 = 4 in decade 10 / 8 = 1, so 40.
    for (size_t i = 0; i < 24; ++i)
        EXPECT_NEAR(minor[i], double(i % 8 + 2) * std::pow(10.0, double(i / 8)), 1e-9) << i;
    for (const TLumoLabel& l : labels) EXPECT_NEAR(l.value, std::log10(l.linvalue), 1e-9);
    // Labelling a usable range must leave the chart's limits alone.
    EXPECT_EQ(chart.MinY, 0);
    EXPECT_EQ(chart.MaxY, 3);
}

// No power of ten lies between 2 and 5, so decades alone would leave the axis bare. The ticks are
// chosen among the printed numbers instead and then placed at their logarithms.
TEST_F(PanelledChart, LogarithmicWithoutADecadeFallsBackToLinearTicks) {
    chart.YAxes->SetLog(true);
    chart.MinY = float(std::log10(2.0));
    chart.MaxY = float(std::log10(5.0));
    chart.YAxes->CreateLabels();
    const TLumoLabelList& labels = chart.YAxes->labels;
    EXPECT_TRUE(labels.Log);  // the label-space numbers are printed
    ASSERT_GE(labels.size(), 2u);
    for (const TLumoLabel& l : labels) {
        EXPECT_TRUE(l.ShowText);
        // The limits are logarithms rounded to single precision, so a tick at 2 or 5 may miss its
        // bound by a hair.
        EXPECT_GE(l.linvalue, 2 - 1e-6);
        EXPECT_LE(l.linvalue, 5 + 1e-6);
        EXPECT_NEAR(l.value, std::log10(l.linvalue), 1e-12);
    }
    EXPECT_LT(labels[0].linvalue, labels[1].linvalue);
}

TEST_F(PanelledChart, RegressionPlainLogAxisGetsFiniteLimits) {
    // A range outside what the plain logarithm can label is replaced by the
    // data extremes (none: 0 .. 0) and then by the limits, whose low end is
    // the logarithm of the smallest positive single instead of NaN.
    chart.YAxes->SetLog(true);
    chart.MinY = -100;
    chart.MaxY = 3;
    chart.YAxes->CreateLabels();
    EXPECT_TRUE(std::isfinite(chart.MinY));
    EXPECT_TRUE(std::isfinite(chart.MaxY));
    // The smallest positive single is about 1.4e-45, which puts the low limit near -44.85; the
    // high one is near 38.53.
    EXPECT_NEAR(chart.MinY, std::log10(std::numeric_limits<float>::denorm_min()), 1e-4);
    EXPECT_NEAR(chart.MaxY, std::log10(3.4028234663852886e38), 1e-4);
    ASSERT_FALSE(chart.YAxes->labels.empty());
    for (const TLumoLabel& l : chart.YAxes->labels) EXPECT_TRUE(std::isfinite(l.value));
}

// The events take the place of the built-in conversion, so the infinite label comes from the
// handler although the axis range itself is ordinary. This case ends in an exception, not in
// replaced limits.
TEST_F(PanelledChart, LogRangeBeyondTheConversionRaisesOutrageousLogScale) {
    chart.XAxes->SetLog(true);
    chart.XAxes->OnLabelToValue = [](double v) { return v; };
    chart.XAxes->OnValueToLabel = [](double) { return INFINITY; };
    try {
        chart.XAxes->CreateLabels();
        FAIL() << "no assertion";
    } catch (const EAssertionFailed& e) {
        EXPECT_EQ(e.Message(), "Outrageous Log Scale");
    }
}

// Without events a linear axis passes numbers through and a logarithmic one turns 2 into 10^2 =
// 100. Events win even while the log flag is still set: 3 then gives 6, not 1000.
TEST_F(PanelledChart, ConversionsFollowTheEventsThenTheLogFlag) {
    TLumoAxes& axis = *chart.XAxes;
    EXPECT_EQ(axis.ValueToLabel(2), 2);
    EXPECT_EQ(axis.LabelToValue(100), 100);
    axis.SetLog(true);
    EXPECT_DOUBLE_EQ(axis.ValueToLabel(2), 100);
    EXPECT_DOUBLE_EQ(axis.LabelToValue(1000), 3);
    EXPECT_EQ(axis.ValueToLabel(400), 400);  // 10^400 does not exist
    axis.OnValueToLabel = [](double v) { return v * 2; };
    axis.OnLabelToValue = [](double v) { return v / 2; };
    EXPECT_EQ(axis.ValueToLabel(3), 6);
    EXPECT_EQ(axis.LabelToValue(3), 1.5);
}

TEST_F(PanelledChart, XNumbersThinOutUntilTheWidestFitsTwiceBetweenTicks) {
    chart.MinX = 0;
    chart.MaxX = 1000000;
    chart.XAxes->CreateLabels();
    const TLumoLabelList& labels = chart.XAxes->labels;
    ASSERT_GE(labels.size(), 2u);
    QImage image(1, 1, QImage::Format_RGB32);
    QPainter canvas(&image);
    // Text width depends on the font, so the scratch canvas has to measure with the chart's own.
    canvas.setFont(chart.BufferFont);
    const int widest = chart.XAxes->WidestLabel(canvas);
    const int spacing = chart.XValueToScreen(labels[1].value) - chart.XValueToScreen(labels[0].value);
    // The spacing is the difference of two rounded pixel positions and can come out one short; the
    // added 2 is that pixel doubled.
    EXPECT_GE(2 * spacing + 2, 2 * widest) << "spacing " << spacing << " widest " << widest;
    EXPECT_GT(labels.Height, chart.MarkSize);
}

// Sets one point per text at X = 0, 1, 2 and so on, with the range ending on the last. The ticks
// are therefore (panelWidth - 1) / (count - 1) pixels apart: three texts on 301 pixels stand 150
// apart. It needs at least two texts, or the range has no width.
struct CategoryChart : PanelledChart {
    void Categories(const std::vector<QString>& texts, int panelWidth) {
        auto* s = new TLumoPointSeries(&chart);
        for (const QString& t : texts) s->AddXY(t, 1);
        chart.MinX = 0;
        chart.MaxX = float(texts.size() - 1);
        chart.SetPanelRect(QRect(40, 20, panelWidth, 51));
        chart.XAxes->CreateLabels();
    }
    int H() const { return QFontMetrics(chart.BufferFont).height(); }
};

TEST_F(CategoryChart, ShortCategoriesStayLevel) {
    Categories({"a", "b", "c"}, 301);
    const TLumoLabelList& labels = chart.XAxes->labels;
    ASSERT_EQ(labels.size(), 3u);
    for (const TLumoLabel& l : labels) EXPECT_EQ(l.Orientation, 0);
    EXPECT_EQ(labels[1].Text, "b");
    // Level text takes one and a half text heights besides the tick mark.
    EXPECT_EQ(labels.Height, H() * 3 / 2 + chart.MarkSize);
    EXPECT_EQ(labels.Left, 0);
}

// The four ticks stand H() - 1 pixels apart, one less than the text height. Height over spacing is
// then above 1 and has no arcsine, so the labels go fully upright; Orientation counts tenths of a
// degree.
TEST_F(CategoryChart, CategoriesNarrowerThanTheirHeightStandVertical) {
    Categories({"first category", "second", "third", "fourth"}, 3 * (H() - 1) + 1);
    for (const TLumoLabel& l : chart.XAxes->labels) EXPECT_EQ(l.Orientation, 900);
    EXPECT_LT(chart.XAxes->labels.Left, 0);  // the first label reaches left of its tick
}

// Height over spacing is 1/2, whose arcsine is 30 degrees, or 300 tenths.
TEST_F(CategoryChart, CategoriesTurnedByTheArcsineOfHeightOverSpacing) {
    Categories({"a long category label", "another long label"}, 2 * H() + 1);  // spacing twice the height
    for (const TLumoLabel& l : chart.XAxes->labels) EXPECT_EQ(l.Orientation, 300);
    const TLumoLabel& first = chart.XAxes->labels[0];
    const double t = std::numbers::pi / 6;
    // Left is how far the turned first label reaches left of its tick, as a negative number: its
    // width and height each add their horizontal share at 30 degrees.
    EXPECT_EQ(chart.XAxes->labels.Left,
              std::lround(-first.ts.width() * std::cos(t) - first.ts.height() * std::sin(t)));
}

// The lower limit of 0.5 drops "a" at 0, and the upper limit of 2 still takes in "c", which leaves
// "b" and "c".
TEST_F(CategoryChart, OnlyCategoriesInTheVisibleRange) {
    Categories({"a", "b", "c", "d"}, 301);
    chart.MinX = 0.5;
    chart.MaxX = 2;
    chart.XAxes->CreateLabels();
    ASSERT_EQ(chart.XAxes->labels.size(), 2u);
    EXPECT_EQ(chart.XAxes->labels[0].Text, "b");
}

// The tick labels and the platform share one SameValue: a file that sees
// both compiles and calls it unambiguously.
TEST(LumoLabelsTest, OneSameValueForTicksAndPlatform) {
    // Near 1, doubles differing by 1e-13 are the same and by 1e-9 are not, while singles get a
    // wider tolerance that accepts 1e-5.
    EXPECT_TRUE(SameValue(1.0, 1.0 + 1e-13));
    EXPECT_FALSE(SameValue(1.0, 1.0 + 1e-9));
    EXPECT_TRUE(SameValue(0.0, 1e-13));
    EXPECT_TRUE(SameValue(1.0f, 1.00001f));
}

}  // namespace
}  // namespace zentrel
