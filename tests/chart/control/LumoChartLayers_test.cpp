// A chart holding the three series kinds and both tools, drawn offscreen. Its
// series layer, tool layer and the shown widget are saved as PNG files in the
// working directory to be looked at.

#include "chart/control/LumoChart.h"
#include "chart/elements/LumoBandTool.h"
#include "chart/series/LumoSeriesKinds.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <cmath>

namespace zentrel {
namespace {

constexpr TColor Navy = 0x800000;
constexpr TColor Orange = 0x00A5FF;
constexpr TColor Purple = 0x800080;
constexpr TColor Teal = 0x808000;

int CountOf(const QImage& image, TColor colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) == ToQColor(colour).rgb();
    return n;
}

TEST(LumoChartLayers, ThreeSeriesKindsAndBothToolsSavedForViewing) {
    TLumoChart chart;
    chart.resize(480, 300);
    chart.SetBackColor(clWhite);
    chart.SetDotSize(4);
    auto* area = new TLumoAreaSeries(&chart);
    area->SetColor(Navy);
    area->SetOpacity(0.5f);
    auto* points = new TLumoPointSeries(&chart);
    points->SetColor(Orange);
    auto* line = new TLumoLineSeries(&chart);
    line->SetColor(Purple);
    line->ShowPoints = true;
    line->Thickness = 2;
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
    EXPECT_GT(CountOf(chart.ToolBitmap, clRed), 0);
    EXPECT_EQ(chart.grab().toImage().pixel(chart.XValueToScreen(2), chart.PanelRect().top() + 30),
              ToQColor(clRed).rgb());
}

}  // namespace
}  // namespace zentrel
