/*
 * Gives a log-scaled X axis marker values and checks the cursor tools that stand for them in the
 * chart's tool list, then reads category labels back from the axis. Markers go in as label
 * numbers, sit in the tools as logarithms and come back converted, so moving a tool changes what
 * GetMarkers reports.
 */
#include "../ChartTestSupport.h"
#include "chart/elements/LumoHorCursorTool.h"
#include "chart/series/LumoSeriesKinds.h"

#include <cmath>

namespace zentrel {
namespace {

using namespace test;

// Keeps the order of the tool list, so two results can be compared pointer by pointer.
std::vector<TLumoHorCursorTool*> Markers(TLumoChart& chart) {
    std::vector<TLumoHorCursorTool*> found;
    for (TLumoTool* t : chart.Tools)
        if (t->Marker) found.push_back(static_cast<TLumoHorCursorTool*>(t));
    return found;
}

TEST_F(PanelledChart, MarkersBecomeGreenCursorsThatMoveOrAreMadeAnew) {
    auto* cursor = new TLumoHorCursorTool(&chart);  // not a marker: stays
    TLumoHorAxes& axis = *chart.XAxes;
    axis.SetLog(true);
    const std::vector<double> two{10, 1000};
    axis.SetMarkers(&two);
    auto made = Markers(chart);
    ASSERT_EQ(made.size(), 2u);
    // The second marker, 1000, is stored as its logarithm, 3.
    EXPECT_FLOAT_EQ(made[1]->XValue, 3);
    EXPECT_EQ(made[0]->Color(), 0x008000u);
    EXPECT_FALSE(made[0]->DrawFlag);
    EXPECT_FALSE(made[0]->AutoScale);
    // The same number moves the tools there are.
    const std::vector<double> moved{100, 10000};
    axis.SetMarkers(&moved);
    EXPECT_EQ(Markers(chart), made);
    EXPECT_FLOAT_EQ(made[0]->XValue, 2);
    made[1]->XValue = 1;
    EXPECT_EQ(axis.GetMarkers().size(), 2u);
    EXPECT_NEAR(axis.GetMarkers()[1], 10, 1e-5);
    // Another number makes them anew; none frees them.
    const std::vector<double> three{1, 10, 100};
    axis.SetMarkers(&three);
    EXPECT_EQ(Markers(chart).size(), 3u);
    axis.SetMarkers(nullptr);
    EXPECT_TRUE(Markers(chart).empty());
    EXPECT_EQ(axis.Markers, nullptr);
    // Clearing the markers takes away marker tools only; the plain cursor made first must survive.
    EXPECT_EQ(chart.Tools.Count(), 1);
    EXPECT_EQ(chart.Tools[0], cursor);
}

TEST_F(PanelledChart, XLabelsAreTheFirstSeriesCategories) {
    EXPECT_TRUE(chart.XAxes->XLabels().isEmpty());
    auto* s = new TLumoPointSeries(&chart);
    s->AddXY("a", 1);
    s->AddXY("b", 2);
    EXPECT_EQ(chart.XAxes->XLabels(), (QStringList{"a", "b"}));
}

}  // namespace
}  // namespace zentrel
