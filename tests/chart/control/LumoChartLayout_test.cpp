// Laying out the panel, the cached axes picture, suspended updates, export
// drawing and the icons.

#include "chart/control/LumoChart.h"
#include "chart/elements/LumoIcons.h"
#include "chart/series/LumoSeriesKinds.h"
#include "core/services/Syslogger.h"
#include "platform/Exceptions.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QTemporaryDir>
#include <cmath>

namespace zentrel {
namespace {

// A Y axis that counts how often it is painted.
class CountingVertAxes : public TLumoVertAxes {
public:
    using TLumoVertAxes::TLumoVertAxes;
    // Counts before calling the base, so a painting that throws halfway is counted too.
    void Paint() override {
        ++painted;
        TLumoVertAxes::Paint();
    }
    int painted = 0;
};

// A chart whose Y axis is swapped for the counting one. The chart owns the axis through YAxes, and
// y is a plain pointer to it that stays valid as long as YAxes is not replaced.
struct LaidOutChart : ::testing::Test {
    LaidOutChart() {
        chart.resize(300, 200);
        auto axes = std::make_unique<CountingVertAxes>(&chart);
        y = axes.get();
        chart.YAxes = std::move(axes);
        series = new TLumoLineSeries(&chart);
        series->AddXY(std::vector<float>{0, 5, 10}, std::vector<float>{1, 3, 2});
        series->Caption = "line";
    }
    int LineHeight() const { return QFontMetrics(chart.font()).height(); }
    TLumoChart chart;
    CountingVertAxes* y;
    TLumoSeries* series;
};

TEST_F(LaidOutChart, PanelTopFollowsTheTitle) {
    chart.Draw();
    // Without a title, half a text line stays free above the panel, room for the upper half of the
    // topmost Y number; with a title it is two lines.
    EXPECT_EQ(chart.PanelRect().top(), LineHeight() / 2);
    chart.Title = "Colony sizes";
    chart.Draw();
    EXPECT_EQ(chart.PanelRect().top(), 2 * LineHeight());
}

TEST_F(LaidOutChart, PanelLeavesRoomForTheAxesAndTheLegend) {
    chart.YAxes->Caption = "Count";
    chart.XAxes->Caption = "Size";
    chart.SetShowLegend(true);
    const QRect panel = chart.PanelRect();
    EXPECT_EQ(panel.left(), chart.YAxes->GetWidth());
    EXPECT_EQ(panel.top() + panel.height(), 200 - chart.XAxes->GetHeight());
    EXPECT_GT(chart.XAxes->GetHeight(), 2 * LineHeight());
    // The legend ends 5 pixels from the right edge and the panel 10 pixels before the legend. A
    // legend 60 wide would span 235 to 295 and the panel would end at 225.
    EXPECT_EQ(panel.left() + panel.width(), 300 - chart.LegendRect().width() - 10 - 5);
    EXPECT_EQ(chart.LegendRect().left() + chart.LegendRect().width(), 295);
    EXPECT_EQ(chart.LegendRect().top(), panel.top());
    EXPECT_EQ(chart.SerBitmap.size(), panel.size());
    EXPECT_EQ(chart.ToolBitmap.size(), panel.size());
}

TEST_F(LaidOutChart, PanelNeverBelowTenPixels) {
    // Long Y numbers need over 60 pixels; the legend takes a third of 120.
    series->AddXY(std::vector<float>{0, 1}, std::vector<float>{123456.7f, 123456.9f});
    chart.SetShowLegend(true);
    for (QSize size : {QSize(120, 100), QSize(30, 20), QSize(1, 1)}) {
        chart.resize(size);
        chart.Draw();
        EXPECT_GE(chart.PanelRect().width(), 10) << size.width();
        EXPECT_GE(chart.PanelRect().height(), 10) << size.width();
    }
    // Confirms that the first size really was too narrow: 120 less 60 for the axis, 40 for the
    // legend and 15 for the gaps leaves 5 pixels, so the minimum of 10 had to step in.
    chart.resize(120, 100);
    chart.Draw();
    EXPECT_GE(chart.YAxes->GetWidth(), 60);
}

TEST_F(LaidOutChart, ALayoutThatChangesThePanelSizeRaisesOnZoom) {
    int zooms = 0;
    chart.OnZoom = [&](TLumoChart*) { ++zooms; };
    chart.Draw();
    // The first drawing gives the panel its size and so counts as a change; the second finds the
    // same size and stays silent.
    EXPECT_EQ(zooms, 1);
    chart.Draw();
    EXPECT_EQ(zooms, 1);
    chart.resize(250, 200);
    chart.Draw();
    EXPECT_EQ(zooms, 2);
}

TEST_F(LaidOutChart, AxesPaintedOnceUntilWhatTheyShowChanges) {
    chart.SetShowLegend(true);
    // Counts the axis paintings of two drawings after a change. The counter is read after the
    // change, so a painting done by a setter itself is left out. A result of 1 means the second
    // drawing reused the picture.
    const auto paintsOf = [&](const std::function<void()>& change) {
        change();
        const int before = y->painted;
        chart.Draw();
        chart.Draw();
        return y->painted - before;
    };
    EXPECT_EQ(y->painted, 1);  // switching the legend on drew
    EXPECT_TRUE(chart.AxesUpToDate());
    EXPECT_EQ(paintsOf([] {}), 0);
    EXPECT_EQ(paintsOf([&] { chart.Title = "A title"; }), 1);
    // Measured by hand because the setter's own drawing does the repaint, which paintsOf would not
    // count.
    const int beforeColour = y->painted;
    chart.SetBackColor(0x404040);  // the setter draws
    chart.Draw();
    EXPECT_EQ(y->painted - beforeColour, 1);
    EXPECT_EQ(paintsOf([&] {
                  QFont f = chart.font();
                  f.setPointSizeF(f.pointSizeF() + 2);
                  chart.setFont(f);
              }),
              1);
    EXPECT_EQ(paintsOf([&] { series->Caption = "renamed"; }), 1);
    EXPECT_EQ(paintsOf([&] { chart.InvalidateAxes(); }), 1);
    // Setting MaxX and switching off automatic scaling do not draw by themselves, so the one
    // repaint falls to the first counted drawing.
    EXPECT_EQ(paintsOf([&] { chart.MaxX = 50, chart.SetXAutoScale(false); }), 1);
}

TEST_F(LaidOutChart, ACachedDrawingLooksLikeAFullOne) {
    chart.Title = "Same";
    chart.Draw();
    const QImage full = chart.Buffer.copy();
    chart.Draw();
    // Still 1 after two drawings, which proves that the second used the cached picture; otherwise
    // the comparison below would compare two full paintings.
    EXPECT_EQ(y->painted, 1);
    EXPECT_EQ(chart.Buffer, full);
}

TEST_F(LaidOutChart, AFailingConversionRepaintsTheAxisEveryTimeAndTheChartStillDraws) {
    // A conversion that raises, and one whose numbers cannot be printed.
    const TOnValueToLabel failing[] = {
        [](double) -> double { throw Exception("no label for this value"); },
        [](double v) { return v > 1.5 && v < 2.5 ? std::nan("") : std::pow(10.0, v); },
    };
    chart.SetBackColor(0xFFFFFF);
    chart.YAxes->SetLog(true);
    chart.YAxes->OnLabelToValue = [](double v) { return std::log10(v); };
    // Both conversions make the axes state invalid, so it never matches the cached one and two
    // drawings paint the axis twice. The second conversion fails for part of the range only: 1
    // becomes 10, but 2 becomes NaN.
    for (const TOnValueToLabel& conversion : failing) {
        chart.YAxes->OnValueToLabel = conversion;
        const int before = y->painted;
        EXPECT_FALSE(chart.MakeAxesState().Valid);
        EXPECT_NO_THROW(chart.Draw());
        EXPECT_NO_THROW(chart.Draw());
        EXPECT_EQ(y->painted - before, 2);
        EXPECT_FALSE(chart.AxesUpToDate());
        // Counts pure red, the colour the series is drawn in, to show that the data still reaches
        // the series layer when the axis cannot be labelled.
        int line = 0;
        for (int x = 0; x < chart.SerBitmap.width(); ++x)
            for (int r = 0; r < chart.SerBitmap.height(); ++r)
                line += chart.SerBitmap.pixel(x, r) == qRgb(255, 0, 0);
        EXPECT_GT(line, 50);
    }
}

TEST_F(LaidOutChart, RegressionAxisAssertionWhilePaintingIsLoggedAndTheRestDrawn) {
    QTemporaryDir logs;
    // path() has no trailing slash, so one is added to name the directory.
    StartSyslogger(logs.path() + "/");
    QStringList logged;
    Syslog().SetOnLog([&](const QString& line) { logged << line; });
    chart.XAxes->SetLog(true);
    chart.XAxes->OnLabelToValue = [](double v) { return v; };
    chart.XAxes->OnValueToLabel = [](double) { return INFINITY; };
    chart.show();
    chart.resize(320, 200);
    EXPECT_NO_THROW(chart.repaint());
    const QImage shot = chart.grab().toImage();
    // Stopped before the assertions, since a failing ASSERT returns at once and would leave the
    // logger running with a callback into the local list.
    StopSyslogger();
    ASSERT_FALSE(logged.isEmpty());
    EXPECT_TRUE(logged.filter("Outrageous Log Scale").size() > 0) << logged.join("\n").toStdString();
    EXPECT_EQ(chart.Buffer.size(), QSize(320, 200));
    int line = 0;
    for (int x = 0; x < chart.SerBitmap.width(); ++x)
        for (int r = 0; r < chart.SerBitmap.height(); ++r) line += chart.SerBitmap.pixel(x, r) == qRgb(255, 0, 0);
    EXPECT_GT(line, 50);
    // The failure is in the X axis, so the Y axis must still have been painted.
    EXPECT_GT(y->painted, 0);
}

TEST_F(LaidOutChart, NothingDrawsWhileUpdatesAreSuspendedThenOneDrawing) {
    int drawings = 0;
    // Automatic Y scaling is part of a drawing and raises this event once, which makes it a
    // counter of drawings.
    chart.OnYAutoscale = [&](TLumoChart*) { ++drawings; };
    chart.BeginUpdate();
    chart.resize(200, 150);
    chart.Draw();
    chart.DoDrawRepaint();
    series->AddXY(std::vector<int>{1, 2}, std::vector<int>{3, 4});
    chart.PaintTools();
    // Grabbing sends the widget a paint event, the one route here that does not come from a call
    // to the chart's own drawing methods.
    chart.grab();
    EXPECT_EQ(drawings, 0);
    EXPECT_NE(chart.Buffer.size(), QSize(200, 150));
    chart.EndUpdate();
    EXPECT_EQ(drawings, 1);
    EXPECT_EQ(chart.Buffer.size(), QSize(200, 150));
}

TEST_F(LaidOutChart, AResizeDrawsBeforeCopying) {
    chart.Draw();
    chart.resize(260, 140);
    // No Draw between the resize and the grab: painting has to notice that the buffer has the old
    // size and draw again before copying it.
    const QImage shot = chart.grab().toImage();
    EXPECT_EQ(chart.Buffer.size(), QSize(260, 140));
    EXPECT_EQ(shot.size(), QSize(260, 140));
}

struct IconChart : LaidOutChart {
    IconChart() { StartLumoIcons(); }
    ~IconChart() override { StopLumoIcons(); }
    // Compares the icon's area of the buffer pixel by pixel. Both sides become RGB32 because
    // images of different formats never compare equal.
    bool Shows(const QImage& icon, QPoint at) const {
        return chart.Buffer.copy(QRect(at, icon.size())).convertToFormat(QImage::Format_RGB32) ==
               icon.convertToFormat(QImage::Format_RGB32);
    }
};

TEST_F(IconChart, IconsLeftOutForExportCornerIconOnlyWithItsEvent) {
    const QPoint corner(0, 200 - 16);
    chart.Draw();
    EXPECT_TRUE(Shows(*SnapshotIcon(), QPoint(0, 16)));
    EXPECT_FALSE(Shows(*CornerIcon(), corner));
    chart.OnXYCornerClick = [](TLumoChart*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {};
    chart.Draw();
    EXPECT_TRUE(Shows(*CornerIcon(), corner));
    // The corner event is still set, so the corner icon disappears because of the export flag
    // alone.
    chart.ForCamera = true;
    chart.Draw();
    EXPECT_FALSE(Shows(*SnapshotIcon(), QPoint(0, 16)));
    EXPECT_FALSE(Shows(*CornerIcon(), corner));
}

}  // namespace
}  // namespace zentrel
