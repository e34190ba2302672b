#pragma once
// A chart prepared for layer tests: white, 200 x 100 pixels, a 101 x 51
// panel at (40, 20) showing the fixed range 0 .. 10 on both axes, so that one
// X unit is ten pixels and one Y unit five.

#include "chart/control/LumoChart.h"

#include <gtest/gtest.h>

namespace zentrel::test {

constexpr TColor White = 0xFFFFFF;
constexpr TColor Blue = 0xFF0000;
constexpr TColor Green = 0x00FF00;
constexpr TColor Black = 0x000000;

inline QRgb Rgb(TColor c) { return ToQColor(c).rgb(); }

struct PanelledChart : ::testing::Test {
    PanelledChart() {
        chart.resize(200, 100);
        chart.SetXAutoScale(false);
        chart.SetYAutoScale(false);
        chart.SetBackColor(White);
        chart.SetPanelRect(QRect(40, 20, 101, 51));
        chart.MinX = chart.MinY = 0;
        chart.MaxX = chart.MaxY = 10;
    }
    TLumoChart chart;
};

}  // namespace zentrel::test
