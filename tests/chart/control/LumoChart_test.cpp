/*
 * Drives a chart from code and checks its mapping between values and pixels, the ranges its
 * scaling picks, and the state its setters keep. Series and tools list themselves with the chart
 * they are constructed with, and drawing then reads them to set MinX, MaxX, MinY and MaxY. Drawing
 * also lays the panel out anew, so the tests with exact pixel positions set the panel by hand and
 * do not draw. The range tests go the other way: they plot points, draw, and read the resulting
 * limits.
 */
#include "chart/control/LumoChart.h"
#include "chart/series/LumoSeriesKinds.h"

#include <gtest/gtest.h>

#include <QWidget>

namespace zentrel {
namespace {

// A tool with a fixed X extent.
class SpanTool : public TLumoTool {
public:
    // Only HasX is set, so the chart takes the tool's X extremes into account and not the zeros it
    // answers for Y.
    SpanTool(TLumoChart* chart, float lo, float hi) : TLumoTool(chart), lo(lo), hi(hi) { HasX = true; }
    void Paint() override {}
    float MinXVal() override { return lo; }
    float MaxXVal() override { return hi; }
    float MinYVal() override { return 0; }
    float MaxYVal() override { return 0; }
    float lo, hi;
};

// A chart whose panel is 101 x 51 pixels at column 40, row 20.
struct PanelChart : ::testing::Test {
    // A width of 101 leaves 100 steps between the first and last column, so the range 0 to 10
    // gives 10 pixels per unit. The 51 rows give 50 steps for the default Y range of 0 to 1. Value
    // 0 sits at column 40 and row 70.
    PanelChart() {
        chart.resize(200, 100);
        chart.SetPanelRect(QRect(40, 20, 101, 51));
        chart.MaxX = 10;
    }
    TLumoChart chart;
};

TEST_F(PanelChart, ValuesToPixelsAndBack) {
    struct Case {
        double value;
        int screen;
    };
    // Column = 40 + 10 * value, so 5 gives 90. The value -1 gives 30, left of the panel: positions
    // are not clamped to it.
    for (const Case& c : {Case{5, 90}, Case{0, 40}, Case{10, 140}, Case{-1, 30}}) {
        EXPECT_EQ(chart.XValueToScreen(c.value), c.screen) << c.value;
        EXPECT_FLOAT_EQ(chart.XScreenToValue(c.screen), c.value) << c.value;
    }
    // Rows run downwards while values run upwards: row = 70 - 50 * value.
    for (const Case& c : {Case{1, 20}, Case{0, 70}, Case{0.5, 45}}) {
        EXPECT_EQ(chart.YValueToScreen(c.value), c.screen) << c.value;
        EXPECT_FLOAT_EQ(chart.YScreenToValue(c.screen), c.value) << c.value;
    }
    // Bitmap positions count from the panel's corner, so 5 is at 50 here and at 90 on the screen.
    EXPECT_EQ(chart.XValueToBitmap(5), 50);
    EXPECT_DOUBLE_EQ(chart.XValueToBitmapF(0.05), 0.5);
    EXPECT_EQ(chart.XValueToBitmap(0.05), 0);  // halves to even
    EXPECT_EQ(chart.XValueToBitmap(0.15), 2);
    EXPECT_DOUBLE_EQ(chart.YValueToScreenF(0.25), 57.5);
    EXPECT_EQ(chart.ValueToScreen(QPointF(5, 1)), QPointF(90, 20));
    // The second argument is a length in pixels: 10 pixels are one X unit, and 25 pixels are half
    // of the Y range.
    EXPECT_FLOAT_EQ(chart.XAddPointSize(5, 10), 6);
    EXPECT_FLOAT_EQ(chart.YAddPointSize(0, 25), 0.5);
}

TEST_F(PanelChart, ZeroWidthRangesAndNarrowLayersNeverDivide) {
    chart.MinX = chart.MaxX = 3;
    chart.MinY = chart.MaxY = 3;
    // With an empty range there is no scale, so a value lands in the middle of the layer whatever
    // it is. The whole-number form answers 25, not the 26 that rounding 25.5 to even would give.
    EXPECT_EQ(chart.XValueToBitmapF(99), 50);
    EXPECT_EQ(chart.YValueToBitmapF(99), 25.5);
    EXPECT_EQ(chart.YValueToBitmap(99), 25);
    // A layer one pixel wide has zero steps to divide by. The answer is then 0, not the lower
    // limit 3.
    chart.SetPanelRect(QRect(0, 0, 1, 1));
    EXPECT_EQ(chart.XScreenToValueF(5), 0);
    EXPECT_EQ(chart.YScreenToValueF(5), 0);
}

TEST_F(PanelChart, RectangleConversionsGoThroughTheParent) {
    QWidget form;
    chart.setParent(&form);
    chart.move(7, 3);
    // QRect counts its second corner as inside, so the pixels end at (97, 73).
    const QRectF values = chart.AbsoluteToValueRect(QRect(QPoint(47, 23), QPoint(96, 72)));
    // (47, 23) .. (97, 73) in the form is (40, 20) .. (90, 70) in the chart.
    EXPECT_FLOAT_EQ(values.left(), 0);
    EXPECT_FLOAT_EQ(values.right(), 5);
    EXPECT_FLOAT_EQ(values.top(), 0);  // the lower value
    EXPECT_FLOAT_EQ(values.bottom(), 1);
    EXPECT_EQ(chart.ValueRectToAbsolute(values), QRect(QPoint(47, 23), QPoint(96, 72)));
    // A QWidget deletes its children. The form goes at the end of this body, so the chart, a
    // member of the fixture, has to be detached first.
    chart.setParent(nullptr);  // the fixture owns the chart
}

// A chart on a panel of its form converts through the form, not the panel.
TEST_F(PanelChart, RectangleConversionsGoThroughTheFormPastItsPanels) {
    QWidget form;
    // Declared after the form, so it is destroyed first and leaves the form's children before the
    // form would delete them.
    QWidget panel(&form);
    panel.move(100, 50);
    chart.setParent(&panel);
    chart.move(7, 3);
    // The chart stands at (107, 53) in the form: 100 + 7 and 50 + 3. Taking that from (147, 73)
    // gives (40, 20), the panel's corner. Using the direct parent alone would be off by (100, 50).
    const QRectF values = chart.AbsoluteToValueRect(QRect(QPoint(147, 73), QPoint(196, 122)));
    EXPECT_FLOAT_EQ(values.left(), 0);
    EXPECT_FLOAT_EQ(values.right(), 5);
    EXPECT_FLOAT_EQ(values.top(), 0);
    EXPECT_FLOAT_EQ(values.bottom(), 1);
    EXPECT_EQ(chart.ValueRectToAbsolute(values), QRect(QPoint(147, 73), QPoint(196, 122)));
    chart.setParent(nullptr);
}

TEST_F(PanelChart, Rectangles) {
    chart.MinY = -1;
    EXPECT_EQ(chart.ValueRect(), QRectF(QPointF(0, -1), QPointF(10, 1)));
    // The corner left of and below the panel: columns 0 to 40, and the 29 rows from 20 + 51 = 71
    // to the chart's height of 100.
    EXPECT_EQ(chart.CornerRect(), QRect(0, 71, 40, 29));
    EXPECT_EQ(chart.TopLeftRect(), QRect(0, 16, 16, 16));
    chart.SetPanelRect(QRect(100, 60, -90, -55));  // corners (100, 60) and (10, 5)
    EXPECT_EQ(chart.PanelRect(), QRect(10, 5, 90, 55));
    // Both layers take the size of the panel after its corners have been put in order, since an
    // image cannot have a negative size.
    EXPECT_EQ(chart.SerBitmap.size(), QSize(90, 55));
    EXPECT_EQ(chart.ToolBitmap.size(), QSize(90, 55));
}

TEST(LumoChart, ConstructionDefaults) {
    TLumoChart chart;
    EXPECT_EQ(chart.ValueRect(), QRectF(QPointF(0, 0), QPointF(1, 1)));
    EXPECT_TRUE(chart.XAutoScale());
    EXPECT_TRUE(chart.YAutoScale());
    EXPECT_TRUE(chart.ShowGrid());
    EXPECT_TRUE(chart.ShowScaleBars());
    EXPECT_EQ(chart.DotSize(), 1);
    EXPECT_EQ(chart.MarkSize, 6);
    EXPECT_EQ(chart.ContourLevels, 10);
    EXPECT_EQ(chart.ContourSmoothing, 3);
    EXPECT_EQ(chart.ContourThickness, 1.0f);
    EXPECT_EQ(chart.DensityPlotStyle, TLumoDensityPlotStyle::dpsColorMap);
    ASSERT_TRUE(chart.XAxes && chart.YAxes && chart.ColorTable);
    for (const QImage* layer : {&chart.Buffer, &chart.SerBitmap, &chart.ToolBitmap, &chart.Legend})
        EXPECT_EQ(layer->format(), QImage::Format_RGB32);
    EXPECT_FALSE(chart.Categorical());
    (new TLumoAreaSeries(&chart))->AddXY(QString("a"), 1);
    // A single point with a text for X is enough to make the chart categorical.
    EXPECT_TRUE(chart.Categorical());
}

TEST(LumoChart, DotSizeIsStoredOddAndPassedToTheSeries) {
    TLumoChart chart;
    auto* s = new TLumoPointSeries(&chart);
    // The sign is dropped first and an even size is then raised by one: -2 becomes 2, then 3.
    for (auto [given, stored] : {std::pair{4, 5}, {-2, 3}, {0, 1}, {-3, 3}, {7, 7}}) {
        chart.SetDotSize(given);
        EXPECT_EQ(chart.DotSize(), stored) << given;
        EXPECT_EQ(s->PointSize, stored) << given;
    }
}

TEST(LumoChart, BackColorLikeTheTitleColourInvertsTheTitle) {
    TLumoChart chart;
    chart.resize(30, 20);
    chart.SetTitleColor(0x123456);
    // The top byte is dropped before the comparison, so this equals the title colour. The title
    // would vanish, and becomes 0xFFFFFF - 0x123456 = 0xEDCBA9.
    chart.SetBackColor(0xAB123456);
    EXPECT_EQ(chart.BackColor(), 0x123456u);
    EXPECT_EQ(chart.TitleColor(), 0xEDCBA9u);
    EXPECT_EQ(chart.Buffer.size(), QSize(30, 20));
    // TColor keeps red in its lowest byte, so 0x123456 has red 0x56. The last pixel shows that the
    // whole buffer was filled.
    EXPECT_EQ(chart.Buffer.pixel(29, 19), qRgb(0x56, 0x34, 0x12));
    chart.SetBackColor(0x00FF00);
    // A later background that differs from the title does not turn the inversion back.
    EXPECT_EQ(chart.TitleColor(), 0xEDCBA9u);
}

TEST(LumoChart, DataExtremesOverVisibleSeriesAndAutoScalingTools) {
    TLumoChart chart;
    new SpanTool(&chart, -4, -4);
    EXPECT_EQ(chart.MaxXVal(), 0);  // no series: the maximum starts at 0
    EXPECT_EQ(chart.MinXVal(), -4);
    EXPECT_EQ(chart.MinYVal(), 0);  // the tool has no Y extent
    auto* s = new TLumoLineSeries(&chart);
    // The empty series still has an effect: once a series is listed the maximum no longer starts
    // at 0, so the tool's -4 shows.
    EXPECT_EQ(chart.MaxXVal(), -4);  // a series without points does not count
    s->AddXY(2, 3);
    auto* hidden = new TLumoLineSeries(&chart);
    hidden->AddXY(100, 100);
    hidden->Visible = false;
    EXPECT_EQ(chart.MaxXVal(), 2);
    EXPECT_EQ(chart.MaxYVal(), 3);
    // The tool stays in the list but no longer counts, which leaves the visible series' 2 as the
    // minimum.
    chart.Tools[0]->AutoScale = false;
    EXPECT_EQ(chart.MinXVal(), 2);
}

TEST(LumoChart, Reset) {
    struct Case {
        float x, y;
        QRectF range;
    };
    // Two equal points give a range without width, which Reset stretches to zero: 7 gives 0 to 7
    // and -3 gives -3 to 0. Points at 0 get 1 as the upper limit, and there X starts at 0.1 while
    // Y starts at 0.
    const Case cases[] = {
        {0, 0, QRectF(QPointF(0.1f, 0), QPointF(1, 1))},
        {7, 7, QRectF(QPointF(0, 0), QPointF(7, 7))},
        {-3, -3, QRectF(QPointF(-3, -3), QPointF(0, 0))},
    };
    for (const Case& c : cases) {
        TLumoChart chart;
        auto* s = new TLumoPointSeries(&chart);
        s->AddXY(c.x, c.y);
        s->AddXY(c.x, c.y);
        chart.Reset();
        EXPECT_EQ(chart.ValueRect(), c.range) << c.x;
    }
    TLumoChart chart;
    auto* s = new TLumoPointSeries(&chart);
    s->AddXY(1, 2);
    s->AddXY(3, 8);
    chart.Reset();
    EXPECT_EQ(chart.ValueRect(), QRectF(QPointF(1, 2), QPointF(3, 8)));
}

struct AutoRange : PanelChart {
    // Clearing first makes each call stand alone, so a range that outlives it was kept by the
    // chart and not by old series.
    void Plot(std::vector<float> x, std::vector<float> y) {
        chart.Series.Clear();
        (new TLumoPointSeries(&chart))->AddXY(x, y);
        chart.Draw();
    }
    QRectF Range() const { return chart.ValueRect(); }
};

TEST_F(AutoRange, OnePointIsWidenedByOneOnEachSide) {
    Plot({3}, {3});
    // Drawing widens the single value 3 to 2 and 4, where Reset would stretch it to zero.
    EXPECT_EQ(Range(), QRectF(QPointF(2, 2), QPointF(4, 4)));
}

TEST_F(AutoRange, SuperRangeKeepsTheWidestUntilReset) {
    chart.SetXSuperMax(true);
    Plot({0, 10}, {1, 2});
    // The data now run from 5 to 20, but the kept range is the union with the earlier 0 to 10.
    Plot({5, 20}, {1, 2});
    EXPECT_EQ(chart.MinX, 0);
    EXPECT_EQ(chart.MaxX, 20);
    chart.ResetSuperMaxMin();
    // Forgetting the kept range shows in the limits with the next drawing, which starts again from
    // the data.
    chart.Draw();
    EXPECT_EQ(chart.MinX, 5);
    EXPECT_EQ(chart.MaxX, 20);
    // Switching the flag forgets the kept range as well.
    chart.SetYSuperMax(true);
    Plot({0, 1}, {-50, 0});
    chart.SetYSuperMax(false);
    chart.SetYSuperMax(true);
    Plot({0, 1}, {1, 2});
    EXPECT_EQ(chart.MinY, 1);
}

TEST_F(AutoRange, ManualLimitsReplaceTheirEnd) {
    chart.XMinMan = true;
    chart.MinXMan = 0;
    chart.YMaxMan = true;
    chart.MaxYMan = 100;
    Plot({3, 9}, {1, 2});
    // Only the end with its flag set is replaced. The lower Y limit 1 and the upper X limit 9
    // still come from the data.
    EXPECT_EQ(Range(), QRectF(QPointF(0, 1), QPointF(9, 100)));
}

TEST_F(AutoRange, AreaSeriesShowZero) {
    chart.Series.Clear();
    (new TLumoAreaSeries(&chart))->AddXY(std::vector<float>{0, 1, 2, 3}, std::vector<float>{2, 3, 4, 5});
    chart.Draw();
    // The data start at 2, yet the range is pulled down to 0. Point series keep their own minimum.
    EXPECT_EQ(chart.MinY, 0);
    EXPECT_EQ(chart.MaxY, 5);
}

TEST_F(AutoRange, InvertedManualXIsReplacedInvertedYKept) {
    Plot({1, 2}, {1, 2});
    chart.SetXAutoScale(false);
    chart.SetYAutoScale(false);
    chart.MinX = 8;
    chart.MaxX = 6;
    chart.MinY = 8;
    chart.MaxY = 6;
    // With scaling off, drawing still replaces X limits in the wrong order by the data's 1 to 2,
    // but leaves Y running from 8 to 6.
    chart.Draw();
    EXPECT_EQ(chart.MinX, 1);
    EXPECT_EQ(chart.MaxX, 2);
    EXPECT_EQ(chart.MinY, 8);
    EXPECT_EQ(chart.MaxY, 6);
    // A manual range that is not inverted stays as set.
    chart.MinX = 4;
    chart.MaxX = 5;
    chart.Draw();
    EXPECT_EQ(chart.MinX, 4);
}

TEST_F(AutoRange, EveryDrawingScalesYThenXAndReportsBoth) {
    std::vector<char> order;
    chart.OnYAutoscale = [&](TLumoChart* c) {
        EXPECT_EQ(c, &chart);
        order.push_back('Y');
    };
    chart.OnXAutoscale = [&](TLumoChart*) { order.push_back('X'); };
    chart.SetXAutoScale(false);
    chart.Draw();
    // The first X comes from SetXAutoScale itself, the Y and the second X from the drawing. X is
    // reported even while its automatic scaling is off.
    EXPECT_EQ(order, (std::vector<char>{'X', 'Y', 'X'}));
}

TEST_F(AutoRange, SwitchingAutoScalingOffKeepsTheRange) {
    Plot({1, 2}, {1, 2});
    (new TLumoPointSeries(&chart))->AddXY(50, 50);
    chart.SetXAutoScale(false);
    chart.SetYAutoScale(false);
    chart.Draw();
    EXPECT_EQ(Range(), QRectF(QPointF(1, 1), QPointF(2, 2)));
}

TEST(LumoChart, ToolDraggedOutAsksTheOwner) {
    TLumoChart chart;
    chart.resize(100, 50);
    SpanTool tool(&chart, 0, 1);
    EXPECT_FALSE(chart.ToolDraggedOut(&tool, 500, 500));
    std::vector<std::tuple<TLumoTool*, int, int, bool>> asked;
    chart.OnToolDragOut = [&](TLumoChart* sender, TLumoTool* t, int x, int y, bool& out) {
        EXPECT_EQ(sender, &chart);
        asked.emplace_back(t, x, y, out);
    };
    // The last pixel of a 100 x 50 chart, hence still inside. Column 100 and row -1 are the first
    // ones outside.
    EXPECT_FALSE(chart.ToolDraggedOut(&tool, 99, 49));
    EXPECT_TRUE(chart.ToolDraggedOut(&tool, 100, 10));
    EXPECT_TRUE(chart.ToolDraggedOut(&tool, 10, -1));
    EXPECT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[1], std::make_tuple(static_cast<TLumoTool*>(&tool), 100, 10, true));
    // The handler has the last word: the flag arrives false for (5, 5) and its inverted value is
    // answered.
    chart.OnToolDragOut = [](TLumoChart*, TLumoTool*, int, int, bool& out) { out = !out; };
    EXPECT_TRUE(chart.ToolDraggedOut(&tool, 5, 5));
}

TEST(LumoChart, EveryDrawingLaysThePanelOutInsideTheControl) {
    TLumoChart chart;
    for (QSize size : {QSize(160, 90), QSize(220, 120)}) {
        chart.resize(size);
        chart.Draw();
        const QRect panel = chart.PanelRect();
        EXPECT_GT(panel.left(), 0);
        EXPECT_GT(panel.top(), 0);
        EXPECT_LT(panel.left() + panel.width(), size.width());
        EXPECT_LT(panel.top() + panel.height(), size.height());
        EXPECT_EQ(chart.SerBitmap.size(), panel.size());
    }
    // A panel set by hand lasts until the next drawing lays it out.
    chart.SetPanelRect(QRect(10, 5, 50, 20));
    EXPECT_EQ(chart.SerBitmap.size(), QSize(50, 20));
    chart.Draw();
    EXPECT_NE(chart.PanelRect(), QRect(10, 5, 50, 20));
}

TEST(LumoChart, UpdatesSuspendedUntilEndUpdate) {
    TLumoChart chart;
    chart.resize(50, 40);
    (new TLumoPointSeries(&chart))->AddXY(3, 3);
    chart.BeginUpdate();
    chart.Draw();
    // Drawing does nothing while updates are suspended, so the starting limit of 1 remains.
    EXPECT_EQ(chart.MaxX, 1);
    chart.EndUpdate();
    EXPECT_FALSE(chart.UpdateOn);
    // EndUpdate draws by itself: the lone point at 3 is widened to 2 and 4.
    EXPECT_EQ(chart.MaxX, 4);
}

}  // namespace
}  // namespace zentrel
