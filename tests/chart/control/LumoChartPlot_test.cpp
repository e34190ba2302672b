/*
 * Plots data into a chart through QuickPlot and Plot and checks the resulting series, colours,
 * axis ranges and pixels. A plot call turns values into series, the automatic range is read back
 * from MinX, MaxX, MinY and MaxY, and drawing lands in Buffer. Plot adds a curve to what is shown.
 * QuickPlot with plain values, X and Y vectors or rows starts afresh, while its point cloud and
 * fixed Y range forms add, so a caller wanting an empty chart for those clears it first.
 */
#include "chart/control/LumoChart.h"
#include "chart/series/LumoSeriesKinds.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zentrel {
namespace {

// Red sits in the low byte and blue in the third, so 0x0000FF is red and 0x00FFFF is yellow. Green
// is the darker 0x008000, not equal to Lime.
constexpr TColor Red = 0x0000FF;
constexpr TColor Green = 0x008000;
constexpr TColor Yellow = 0x00FFFF;
constexpr TColor Lime = 0x00FF00;

// Some pixel of the rectangle has the colour.
bool Shows(const QImage& image, const QRect& r, TColor colour) {
    // Whole RGB values are compared, so a blended edge pixel does not count. The rectangle must
    // lie inside the image.
    for (int y = r.top(); y < r.top() + r.height(); ++y)
        for (int x = r.left(); x < r.left() + r.width(); ++x)
            if (image.pixel(x, y) == ToQColor(colour).rgb()) return true;
    return false;
}

struct PlotChart : ::testing::Test {
    PlotChart() {
        chart.resize(400, 300);
        // On a white background none of the colours searched for can come from the background.
        chart.SetBackColor(0xFFFFFF);
    }
    // The corners are axis values, not pixels: the smallest Y goes in as the rectangle's top.
    QRectF Range() const { return QRectF(QPointF(chart.MinX, chart.MinY), QPointF(chart.MaxX, chart.MaxY)); }
    TLumoChart chart;
};

TEST_F(PlotChart, PlottingOperationsAsATable) {
    struct Case {
        const char* name;
        std::function<void(TLumoChart&)> plot;
        int series;
        int points;  // of the last series
        QRectF range;
    };
    // The table's lambdas capture these by reference, so they must outlive the loop that runs the
    // cases.
    const std::vector<double> none, three{1, 2, 3}, five{0, 1, 2, 3, 4};
    // QuickPlot of plain values takes 0 into the Y range: {1, 2, 3} gives 0 .. 3 and {4, -2, 7}
    // gives -2 .. 7. Plot of the same three values gives 1 .. 3. Without X values the index is
    // used, five X against three Y make three points, and no points at all give -1 .. 1 on both
    // axes.
    const Case cases[] = {
        {"empty vector", [&](TLumoChart& c) { c.QuickPlot(none); }, 1, 0, QRectF(QPointF(-1, -1), QPointF(1, 1))},
        {"vector after three plots",
         [&](TLumoChart& c) {
             for (int i = 0; i < 3; ++i) c.Plot(three, Red);
             c.QuickPlot(three);
         },
         1, 3, QRectF(QPointF(0, 0), QPointF(2, 3))},
        {"integers", [](TLumoChart& c) { c.QuickPlot(std::vector<int>{4, -2, 7}); }, 1, 3,
         QRectF(QPointF(0, -2), QPointF(2, 7))},
        {"X of five, Y of three", [&](TLumoChart& c) { c.QuickPlot(five, three, 3, Red); }, 1, 3,
         QRectF(QPointF(0, 1), QPointF(2, 3))},
        {"rows",
         [](TLumoChart& c) { c.QuickPlot(std::vector<std::vector<float>>{{1, 2}, {5, 6, 7}}); }, 2, 3,
         QRectF(QPointF(0, 1), QPointF(2, 7))},
        {"point cloud keeps what is shown",
         [&](TLumoChart& c) {
             c.QuickPlot(three);
             // The cloud's X of 5 .. 6 and Y of 9 .. 10 widen the first curve's 0 .. 2 and 0 .. 3
             // to 0 .. 6 and 0 .. 10.
             c.QuickPlot(std::vector<TPointF>{{5, 9}, {6, 10}}, 1, Green);
         },
         2, 2, QRectF(QPointF(0, 0), QPointF(6, 10))},
        {"fixed Y range over values above it",
         [](TLumoChart& c) { c.QuickPlot(std::vector<double>{10, 300, 1000}, 0, 255); }, 1, 3,
         QRectF(QPointF(0, 0), QPointF(2, 255))},
        {"plot of Y alone", [&](TLumoChart& c) { c.Plot(three, Green); }, 1, 3,
         QRectF(QPointF(0, 1), QPointF(2, 3))},
    };
    for (const Case& c : cases) {
        // A fresh chart hides the fixture's one, so no case inherits series or ranges from the
        // case before it.
        TLumoChart chart;
        chart.resize(400, 300);
        c.plot(chart);
        // Must stop the test on a mismatch, since the next line indexes the last expected series.
        ASSERT_EQ(chart.Series.Count(), c.series) << c.name;
        EXPECT_EQ(chart.Series[c.series - 1]->Count(), c.points) << c.name;
        EXPECT_EQ(QRectF(QPointF(chart.MinX, chart.MinY), QPointF(chart.MaxX, chart.MaxY)), c.range) << c.name;
    }
}

TEST_F(PlotChart, SeriesKindsAndColours) {
    chart.QuickPlot(std::vector<double>{1, 2});
    EXPECT_NE(dynamic_cast<TLumoAreaSeries*>(chart.Series[0]), nullptr);
    EXPECT_EQ(chart.Series[0]->Colors(1), Red);
    chart.QuickPlot({1.0, 2.0}, {3.0, 4.0}, 5, Yellow);
    auto* points = dynamic_cast<TLumoPointSeries*>(chart.Series[0]);
    ASSERT_NE(points, nullptr);
    // The first cast would also accept a class derived from the point kind; this one rules out a
    // line.
    EXPECT_EQ(dynamic_cast<TLumoLineSeries*>(points), nullptr);
    EXPECT_EQ(points->PointSize, 5);
    EXPECT_EQ(points->Colors(0), Yellow);
    chart.QuickPlot(std::vector<std::vector<float>>{{1, 2}});
    EXPECT_NE(dynamic_cast<TLumoLineSeries*>(chart.Series[0]), nullptr);
    EXPECT_EQ(chart.Series[0]->XValue(1), 1.0f);
}

TEST_F(PlotChart, PlotInGreenShowsGreenPointsAndARedLegendEntry) {
    chart.SetShowLegend(true);
    chart.Plot({0.0, 10.0}, {0.0, 10.0}, Lime);
    TLumoSeries* s = chart.Series[0];
    s->Caption = "fit";
    // Plot colours the points but leaves the series' own colour red, and the legend square uses
    // the latter.
    EXPECT_EQ(s->Color(), Red);
    EXPECT_EQ(s->Colors(0), Lime);
    chart.Draw();
    // The line is green near its middle; the legend's colour square is red.
    const QPoint middle(chart.XValueToScreen(5), chart.YValueToScreen(5));
    // The line runs from (0, 0) to (10, 10), so it passes (5, 5); two pixels either way allow for
    // rounding to the screen.
    EXPECT_TRUE(Shows(chart.Buffer, QRect(middle - QPoint(2, 2), QSize(5, 5)), Lime));
    // With no red in the panel, the red found next can only belong to the legend.
    EXPECT_FALSE(Shows(chart.Buffer, chart.PanelRect(), Red));
    EXPECT_TRUE(Shows(chart.Buffer, chart.LegendRect(), Red));
}

TEST_F(PlotChart, ValuesBecomeSingles) {
    chart.QuickPlot(std::vector<double>{0.1});
    // As a double 0.1 differs from 0.1f, so equality holds only if the value was narrowed to
    // single.
    EXPECT_EQ(chart.Series[0]->YValue(0), 0.1f);
}

TEST_F(PlotChart, SeriesClearAndTitleDoNotRedraw) {
    chart.QuickPlot(std::vector<double>{1, 2});
    // A deep copy, so painting into Buffer later cannot change the picture compared against.
    const QImage before = chart.Buffer.copy();
    chart.SeriesClear();
    chart.SetTitle("Peak Intensity");
    EXPECT_EQ(chart.Series.Count(), 0);
    EXPECT_EQ(chart.Title, "Peak Intensity");
    EXPECT_EQ(chart.Buffer, before);
}

// The instrument window's laser-camera frame: the X axis starts at 0 for
// histograms and radial profiles alike.
TEST_F(PlotChart, FramePlotStartsTheXAxisAtZero) {
    // Only the lower X end is pinned. The upper end still follows the data: 255 for 256 bins, then
    // 3 for four points.
    chart.XMinMan = true;
    chart.MinXMan = 0;
    std::vector<int> histogram(256, 0);
    histogram[40] = 7;
    histogram[200] = 3;
    chart.QuickPlot(histogram);
    EXPECT_EQ(Range(), QRectF(QPointF(0, 0), QPointF(255, 7)));
    chart.QuickPlot(std::vector<double>{5, 4.5, 3, 1});
    EXPECT_EQ(Range(), QRectF(QPointF(0, 0), QPointF(3, 5)));
}

// The same chart for a clicked colony: the radial distribution, then the fits
// and markers on top, both axes rescaled to all of them.
TEST_F(PlotChart, ColonyPlotWithOverlaysRescalesBothAxes) {
    chart.XMinMan = true;
    chart.MinXMan = 0;
    chart.QuickPlot(std::vector<int>{1, 2, 3});
    std::vector<double> r, v, fit;
    for (int i = 0; i < 20; ++i) {
        // Radii run from 2 to 11.5, so the 0 at the left of the X axis comes from the manual
        // minimum.
        r.push_back(2 + 0.5 * i);
        v.push_back(100 * std::exp(-0.02 * i * i));
        fit.push_back(104 * std::exp(-0.021 * i * i));
    }
    chart.QuickPlot(r, v, 1, Red);
    chart.Plot(r, fit, Green);
    chart.Plot(r, std::vector<double>(20, 30), Yellow);
    // Two points with the same X make a vertical marker. This one sets the Y maximum of 130, above
    // the fit's peak of 104; the marker at 20 sets the X maximum.
    chart.Plot({14, 14}, {0, 130}, Green);
    chart.Plot({20, 20}, {0, 110}, Yellow);
    chart.Plot({3, 3}, {0, 90}, Lime);
    chart.SetTitle("0.82");
    ASSERT_EQ(chart.Series.Count(), 6);
    EXPECT_EQ(Range(), QRectF(QPointF(0, 0), QPointF(20, 130)));
    // The next colony replaces every curve of the previous one.
    chart.QuickPlot({1.0, 2.0}, {5.0, 6.0}, 1, Red);
    EXPECT_EQ(chart.Series.Count(), 1);
    // The manual X minimum outlives the replaced curves, while Y closes in on the new points' 5 ..
    // 6.
    EXPECT_EQ(Range(), QRectF(QPointF(0, 5), QPointF(2, 6)));
}

// After an image stack: three curves over a Y range fixed at 0 .. 255.
TEST_F(PlotChart, StackCurvesOverlayWithAFixedYRange) {
    chart.QuickPlot(std::vector<double>{1, 2});
    // Without this the curve above would stay and the count below would be four.
    chart.SeriesClear();
    for (double top : {100.0, 300.0, 50.0}) chart.QuickPlot(std::vector<double>{0, top, 10, 20}, 0, 255);
    EXPECT_EQ(chart.Series.Count(), 3);
    EXPECT_EQ(Range(), QRectF(QPointF(0, 0), QPointF(3, 255)));
}

// The colony counter's two histogram charts after a count.
TEST(ColonyCounterCharts, HistogramsPlotTheirCountsOverTheBins) {
    TLumoChart size, height;
    size.resize(300, 200);
    height.resize(300, 200);
    size.SetTitle("Diameter(mm)");
    height.SetTitle("Peak Intensity");
    // The second round shows that clearing before Plot keeps the curves from piling up.
    for (int count = 0; count < 2; ++count) {
        size.SeriesClear();
        size.Plot({0.5, 1.0, 1.5}, {3, 9, 2}, Red);
        height.SeriesClear();
        height.Plot({10, 20, 30, 40}, {1, 4, 4, 0}, Green);
    }
    ASSERT_EQ(size.Series.Count(), 1);
    ASSERT_EQ(height.Series.Count(), 1);
    EXPECT_EQ(size.Series[0]->Colors(2), Red);
    EXPECT_EQ(height.Series[0]->Colors(0), Green);
    // Y starts at the smallest count, 2, not at 0.
    EXPECT_EQ(QRectF(QPointF(size.MinX, size.MinY), QPointF(size.MaxX, size.MaxY)),
              QRectF(QPointF(0.5, 2), QPointF(1.5, 9)));
    EXPECT_EQ(QRectF(QPointF(height.MinX, height.MinY), QPointF(height.MaxX, height.MaxY)),
              QRectF(QPointF(10, 0), QPointF(40, 4)));
    EXPECT_EQ(size.Title, "Diameter(mm)");
}

}  // namespace
}  // namespace zentrel
