// The legend: its rows, the "All" row, hiding remembered by caption, the
// room it takes and its export form.

#include "chart/control/LumoChart.h"
#include "chart/series/LumoSeriesKinds.h"

#include <gtest/gtest.h>

namespace zentrel {
namespace {

// A 400 x 250 white chart with its legend on. Rows are numbered as LegendItemAt returns them: 0
// and up for series, -1 for "All" and -2 for no row.
struct LegendChart : ::testing::Test {
    LegendChart() {
        chart.resize(400, 250);
        chart.SetBackColor(0xFFFFFF);
        chart.SetShowLegend(true);
    }
    TLumoSeries* Add(const QString& caption, TColor colour = 0x0000FF) {
        auto* s = new TLumoLineSeries(&chart);
        s->AddXY(std::vector<float>{0, 1}, std::vector<float>{0, 1});
        s->Caption = caption;
        s->SetColor(colour);
        return s;
    }
    // Row height and listed rows, found through the hit test.
    int Rows() const { return rows; }
    int RowH() const { return rowH; }
    // Row height is the number of pixel lines that hit row 0. The legend has 13 pixels besides its
    // rows, and one row is "All": with rows of 18 pixels and a height of 67, (67 - 13) / 18 - 1
    // gives 2 series. Call it again after a drawing that changes the legend.
    void Measure() {
        const QRect r = chart.LegendRect();
        rowH = 0;
        for (int y = r.top(); y < r.top() + r.height(); ++y)
            if (chart.LegendItemAt(r.left() + 2, y) == 0) ++rowH;
        rows = rowH > 0 ? (r.height() - 13) / rowH - 1 : 0;
    }
    // The check box of the "All" row in the legend picture.
    int AllBoxState() const {
        const QImage& legend = chart.Legend;
        // Repeats the legend's own sizes. A font height of 16 gives a box of 12 and a row of 18,
        // so the inside of the box starts at (5, 8) and is 10 x 10. It leaves out the border,
        // whose colour would be counted as a mark.
        const int box = std::max(9, 3 * QFontMetrics(chart.font()).height() / 4);
        const int rowHeight = std::max(QFontMetrics(chart.font()).height(), box) + 2;
        const QRect inner(4 + 1, 4 + (rowHeight - box) / 2 + 1, box - 2, box - 2);
        int black = 0, grey = 0;
        for (int y = inner.top(); y <= inner.bottom(); ++y)
            for (int x = inner.left(); x <= inner.right(); ++x) {
                black += legend.pixel(x, y) == qRgb(0, 0, 0);
                grey += legend.pixel(x, y) == qRgb(0x69, 0x69, 0x69);
            }
        // 1 is a black mark for all shown, 2 a grey one for some shown, 0 an empty box for none.
        return black > 0 ? 1 : grey > 0 ? 2 : 0;
    }
    TLumoChart chart;
    int rowH = 0, rows = 0;
};

TEST_F(LegendChart, AllRowShowsThreeStatesAndTogglesAll) {
    Add("a");
    TLumoSeries* b = Add("b");
    chart.Draw();
    EXPECT_EQ(AllBoxState(), 1);
    // The state is read straight from the legend picture, so toggling has to redraw it without a
    // call to Draw.
    chart.ToggleLegendItem(1);
    EXPECT_FALSE(b->Visible);
    EXPECT_EQ(AllBoxState(), 2);
    const QRect r = chart.LegendRect();
    ASSERT_EQ(chart.LegendItemAt(r.left() + 5, r.top() + 3), -1);
    chart.ToggleLegendItem(-1);  // one hidden: all shown
    EXPECT_TRUE(b->Visible);
    EXPECT_EQ(AllBoxState(), 1);
    chart.ToggleLegendItem(-1);  // all shown: all hidden
    for (TLumoSeries* s : chart.Series) EXPECT_FALSE(s->Visible);
    EXPECT_EQ(AllBoxState(), 0);
    chart.ToggleLegendItem(7);  // no such row
    EXPECT_EQ(AllBoxState(), 0);
}

TEST_F(LegendChart, RowsUnderThePointer) {
    Add("a");
    Add("b");
    chart.Draw();
    Measure();
    const QRect r = chart.LegendRect();
    ASSERT_GT(RowH(), 0);
    // Four pixels of margin, the "All" row and a gap of 5 come before the first series row.
    const int firstRow = r.top() + RowH() + 9;
    EXPECT_EQ(chart.LegendItemAt(r.left() + 5, firstRow + 1), 0);
    EXPECT_EQ(chart.LegendItemAt(r.left() + 5, firstRow + RowH() + 1), 1);
    EXPECT_EQ(chart.LegendItemAt(r.left() - 1, firstRow + 1), -2);
    // Top plus height is the first line below the legend, so it already counts as outside.
    EXPECT_EQ(chart.LegendItemAt(r.left() + 5, r.top() + r.height()), -2);
    chart.SetShowLegend(false);
    EXPECT_EQ(chart.LegendItemAt(r.left() + 5, firstRow + 1), -2);
    EXPECT_TRUE(chart.LegendRect().isEmpty());
}

TEST_F(LegendChart, HiddenCaptionStaysHiddenAfterAReplotUntilReset) {
    Add("colonies");
    chart.Draw();
    chart.ToggleLegendItem(0);
    // The new series are different objects, so the caption is the only link to the one hidden
    // before.
    chart.Series.Clear();  // a new plot makes its series anew
    TLumoSeries* again = Add("colonies");
    TLumoSeries* other = Add("other");
    chart.Draw();
    EXPECT_FALSE(again->Visible);
    EXPECT_TRUE(other->Visible);
    // Shown again by hand, a seen series stays shown.
    again->Visible = true;
    // The remembered caption is applied when a series is first seen, not at each drawing;
    // otherwise this drawing would hide it again.
    chart.Draw();
    EXPECT_TRUE(again->Visible);
    chart.ToggleLegendItem(0);
    chart.ResetHiddenSeries();
    chart.Series.Clear();
    TLumoSeries* fresh = Add("colonies");
    chart.Draw();
    EXPECT_TRUE(fresh->Visible);
    EXPECT_TRUE(chart.fLegendHidden.isEmpty());
}

TEST_F(LegendChart, UncaptionedSeriesHideButAreNotRemembered) {
    Add("");
    chart.Draw();
    chart.ToggleLegendItem(0);
    EXPECT_FALSE(chart.Series[0]->Visible);
    // Series without a caption could not be told apart later, so remembering one would hide each
    // new uncaptioned series.
    EXPECT_TRUE(chart.fLegendHidden.isEmpty());
    chart.Series.Clear();
    TLumoSeries* fresh = Add("");
    chart.Draw();
    EXPECT_TRUE(fresh->Visible);
}

TEST_F(LegendChart, HiddenCaptionsSortedWithoutDuplicates) {
    for (const char* c : {"b", "a", "c"}) Add(c);
    Add("a");
    chart.Draw();
    chart.ToggleLegendItem(-1);
    EXPECT_EQ(chart.fLegendHidden, (QStringList{"a", "b", "c"}));
    // Row 1 is the first "a". Showing it takes the caption off the list, although row 3 has the
    // same caption.
    chart.ToggleLegendItem(1);
    EXPECT_EQ(chart.fLegendHidden, (QStringList{"b", "c"}));
}

TEST_F(LegendChart, ThirtySeriesOnAShortChartListTheRowsThatFit) {
    chart.resize(400, 120);
    for (int i = 0; i < 30; ++i) Add(QString("series %1").arg(i));
    chart.Draw();
    Measure();
    const QRect r = chart.LegendRect();
    ASSERT_GT(Rows(), 0);
    EXPECT_LT(Rows(), 30);
    EXPECT_LE(r.top() + r.height(), 120);
    // The first row's top plus the rows before the last one. The hit test must agree with the rows
    // that fit, not with the 30 series.
    const int lastRow = r.top() + RowH() + 9 + (Rows() - 1) * RowH();
    EXPECT_EQ(chart.LegendItemAt(r.left() + 5, lastRow + 1), Rows() - 1);
    EXPECT_EQ(chart.LegendItemAt(r.left() + 5, r.top() + r.height() + 1), -2);
    EXPECT_EQ(chart.Legend.height(), r.height());
}

TEST_F(LegendChart, NeverWiderThanAThirdOfTheChart) {
    Add("a caption far too long to be shown whole in a legend beside a small chart");
    chart.Draw();
    // Integer division, so the limit is 133 pixels. A narrower legend gets just the width that
    // MeasureLegend asks for, as checked below.
    EXPECT_EQ(chart.LegendRect().width(), 400 / 3);
    EXPECT_EQ(chart.LegendEdge(), chart.LegendRect().left() - 4);
    chart.Series.Clear();
    Add("a");
    chart.Draw();
    EXPECT_LT(chart.LegendRect().width(), 400 / 3);
    EXPECT_EQ(chart.LegendRect().width(), chart.MeasureLegend());
}

TEST_F(LegendChart, ExportListsOnlyVisibleSeriesWithoutCheckBoxes) {
    const TColor colours[] = {0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFF00FF};
    for (int i = 0; i < 5; ++i) Add(QString("s%1").arg(i), colours[i])->Visible = i == 1 || i == 3;
    chart.ForCamera = true;
    chart.Draw();
    const int box = std::max(9, 3 * QFontMetrics(chart.font()).height() / 4);
    const int rowHeight = std::max(QFontMetrics(chart.font()).height(), box) + 2;
    // Two rows and the margins of 4 above and below, with neither the "All" row nor its gap. For a
    // font height of 16 that is 2 * 18 + 8 = 44.
    EXPECT_EQ(chart.Legend.height(), 2 * rowHeight + 8);
    const auto centre = [&](int row) {
        return chart.Legend.pixel(4 + box / 2, 4 + row * rowHeight + (rowHeight - box) / 2 + box / 2);
    };
    EXPECT_EQ(centre(0), qRgb(0, 255, 0));    // s1: the colour square where the check box would be
    // Series colours hold red in the low byte, so 0x00FFFF is red plus green, which is yellow.
    EXPECT_EQ(centre(1), qRgb(255, 255, 0));  // s3
}

}  // namespace
}  // namespace zentrel
