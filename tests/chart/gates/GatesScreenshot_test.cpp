// A chart with a cloud of points, two gates (the one under the pointer
// active, with its corner handles, caption and statistics) and a zoom
// rectangle being dragged, saved as "chart-gates.png" in the working
// directory to be looked at; run under a real X server it is the screenshot
// of the gates.

#include "../MouseTestSupport.h"
#include "chart/elements/LumoIcons.h"
#include "chart/gates/LumoSelectTool.h"

#include <cmath>

namespace zentrel {
namespace {

using namespace test;

constexpr TColor Crimson = 0x3C14DC;
constexpr TColor ForestGreen = 0x228B22;

struct GatesShot : MouseChart {
    GatesShot() {
        StartLumoIcons();
        chart.resize(640, 420);
        chart.Title = "Colony sizes";
        chart.XAxes->Caption = "Diameter (mm)";
        chart.YAxes->Caption = "Roundness";
        chart.SetShowLegend(true);
        series->Caption = "Colonies";
        series->SetColor(clNavy);
        chart.SetDotSize(3);
        for (int i = 0; i < 400; ++i) {
            const double a = i * 2.399963, r = std::sqrt(i / 400.0);
            const bool big = i % 3 == 0;
            series->AddXY(float((big ? 7 : 3) + (big ? 1.5 : 2) * r * std::cos(a)),
                          float((big ? 6 : 4) + 1.6 * r * std::sin(a)));
        }
        chart.Draw();
    }
    ~GatesShot() override { StopLumoIcons(); }
};

TEST_F(GatesShot, TwoGatesAndAZoomRectangleSavedForViewing) {
    int small = 0, large = 0;
    chart.AddContour({1.2f, 4.6f, 5.2f, 3.0f, 1.0f}, {2.6f, 2.4f, 4.4f, 6.0f, 5.2f}, &small, Crimson);
    chart.AddContour({5.8f, 8.8f, 8.6f, 5.6f}, {4.6f, 4.8f, 7.8f, 7.4f}, &large, ForestGreen);
    auto* active = dynamic_cast<TLumoSelectTool*>(chart.Tools[1]);
    ASSERT_NE(active, nullptr);
    active->Caption = "Large";
    active->Stat = "n = 134";
    active->ShowStat = true;
    chart.Tools[0]->Caption = "Small";
    chart.Draw();
    Move(Screen(7.2, 6.2));
    ASSERT_EQ(chart.ActiveSelectTool(), active);
    Move(Screen(1.5, 7.8));
    EXPECT_FALSE(active->Active());
    Press(Screen(1.5, 7.8));
    Move(Screen(3.0, 7.0), Qt::LeftButton);
    Move(Screen(4.6, 6.6), Qt::LeftButton);
    ASSERT_TRUE(chart.Zooming);
    active->SetActive(true);  // as it shows while the pointer is on it
    const QImage shot = chart.grab().toImage();
    ASSERT_TRUE(shot.save("chart-gates.png"));
    // The zoom rectangle is framed in the contrast colour of the background.
    EXPECT_EQ(shot.pixel(chart.Zoomrect.topLeft()), qRgb(0, 0, 0));
    // The active gate shows its handles, the other one does not.
    const QPoint handle = QPoint(int(active->Vertex(0).CalcXPos()), int(active->Vertex(0).CalcYPos())) + QPoint(-3, 3);
    EXPECT_EQ(shot.pixel(handle), ToQColor(ForestGreen).rgb());
    Release(Screen(4.6, 6.6));
}

}  // namespace
}  // namespace zentrel
