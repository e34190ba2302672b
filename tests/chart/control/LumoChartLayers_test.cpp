// A chart holding the three series kinds and both tools. Its series layer,
// tool layer and the shown widget are saved as PNG files in the working
// directory to be looked at; run under a real X server as well, these give
// the screenshots of the chart.

#include "chart/control/LumoChart.h"
#include "chart/elements/LumoBandTool.h"
#include "chart/elements/LumoIcons.h"
#include "chart/series/LumoSeriesKinds.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <cmath>

namespace zentrel {
namespace {

constexpr TColor Orange = 0x00A5FF;
constexpr TColor Purple = 0x800080;
constexpr TColor Teal = 0x808000;

int CountOf(const QImage& image, TColor colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) == ToQColor(colour).rgb();
    return n;
}

// An area at half opacity, points and a line with its points, a cursor at
// X = 2 and a band from 6 to 8.5.
void Fill(TLumoChart& chart) {
    chart.SetDotSize(4);
    auto* area = new TLumoAreaSeries(&chart);
    area->SetColor(clNavy);
    area->SetOpacity(0.5f);
    area->Caption = "Gaussian area";
    auto* points = new TLumoPointSeries(&chart);
    points->SetColor(Orange);
    points->Caption = "Points";
    auto* line = new TLumoLineSeries(&chart);
    line->SetColor(Purple);
    line->ShowPoints = true;
    line->Thickness = 2;
    line->Caption = "Line";
    for (int i = 0; i <= 40; ++i) {
        const float x = float(i) / 4;
        area->AddXY(x, 4 * std::exp(-(x - 5) * (x - 5) / 4));
        if (i % 3 == 0) points->AddXY(x, 2 + std::sin(x));
        line->AddXY(x, 0.5f * x - 1);
    }
    auto* cursor = new TLumoHorCursorTool(&chart);
    cursor->XValue = 2;
    cursor->SetLeftColor(Teal);
    auto* band = new TLumoBandTool(&chart);
    band->XLeft = 6;
    band->XRight = 8.5f;
    band->SetColor(clBlack);
    band->Caption = "Band";
}

TEST(LumoChartLayers, ThreeSeriesKindsAndBothToolsSavedForViewing) {
    TLumoChart chart;
    chart.resize(480, 300);
    chart.SetBackColor(clWhite);
    chart.SetShowGrid(false);  // the grid would lie over the cursor
    Fill(chart);
    chart.show();
    chart.DoDrawRepaint();

    // Y shows zero for the area and the line's lowest value.
    EXPECT_EQ(chart.MinX, 0);
    EXPECT_EQ(chart.MaxX, 10);
    EXPECT_EQ(chart.MinY, -1);
    EXPECT_EQ(chart.MaxY, 4);
    ASSERT_TRUE(chart.SerBitmap.save("chart-series-layer.png"));
    ASSERT_TRUE(chart.ToolBitmap.save("chart-tool-layer.png"));
    ASSERT_TRUE(chart.grab().save("chart-widget.png"));

    EXPECT_GT(CountOf(chart.SerBitmap, Orange), 14 * 25);
    EXPECT_GT(CountOf(chart.SerBitmap, Purple), 200);
    EXPECT_EQ(CountOf(chart.SerBitmap, Teal), 0);  // tools only on the tool layer
    EXPECT_GT(CountOf(chart.ToolBitmap, Teal), 20);
    EXPECT_GT(CountOf(chart.ToolBitmap, clRed), 0);  // the cursor's flags
    EXPECT_EQ(chart.grab().toImage().pixel(chart.XValueToScreen(2), chart.PanelRect().top() + 30),
              ToQColor(0x000000).rgb());  // its line in the default colour
}

TEST(LumoChartLayers, WholeChartWithAxesGridAndLegendSavedForViewing) {
    StartLumoIcons();
    {
        TLumoChart chart;
        chart.resize(640, 400);
        chart.SetBackColor(clSilver);
        chart.Title = "Colony profile";
        chart.XAxes->Caption = "Distance (mm)";
        chart.YAxes->Caption = "Intensity";
        chart.SetShowLegend(true);
        Fill(chart);
        chart.OnXYCornerClick = [](TLumoChart*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {};
        chart.show();
        chart.DoDrawRepaint();
        const QImage shot = chart.grab().toImage();
        ASSERT_TRUE(shot.save("chart-whole.png"));
        // Nothing is cut: the panel, the axes' strips and the legend lie inside.
        const QRect panel = chart.PanelRect(), legend = chart.LegendRect();
        EXPECT_GT(panel.left(), chart.YAxes->GetWidth() - 1);
        EXPECT_LE(panel.top() + panel.height() + chart.XAxes->GetHeight(), 400);
        EXPECT_LT(panel.left() + panel.width(), legend.left());
        EXPECT_LE(legend.left() + legend.width(), 640);
        EXPECT_EQ(chart.Legend.height(), legend.height());
        EXPECT_EQ(shot.pixel(legend.left() + 1, legend.top() + 1), qRgb(255, 255, 255));
    }
    StopLumoIcons();
}

}  // namespace
}  // namespace zentrel
