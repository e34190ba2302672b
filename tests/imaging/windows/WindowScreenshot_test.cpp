// The filter-test window on a plate picture with the "Rank" filter, the 3-D
// plot of a colony's centering history and the size chart, saved as
// "filter-test-rank.png", "plot-3d.png" and "size-chart.png" in the working
// directory to be looked at, and the colony counter on a photographed dish
// inside a dark margin as "colony-counter-margin.png"; run under a real X
// server they are the screenshots of the windows.

#include "imaging/windows/ColonyCounter.h"
#include "imaging/windows/FilterTestForm.h"
#include "imaging/windows/Plot3D.h"
#include "imaging/windows/SizeChart.h"
#include "imaging/windows/SurfaceView.h"
#include "WindowTestSupport.h"
#include "analysis/plates/Plate.h"
#include "SyntheticPlate.h"

#include <QComboBox>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>
#include <cmath>

namespace zentrel {
namespace {

TEST(ImagingWindowShots, FilterTestPlotAndSizeChartSavedForViewing) {
    TFilterTestForm filter;
    filter.resize(1100, 1000);
    filter.FilterSelector->setCurrentIndex(4);
    filter.filterwidth->setValue(41);
    filter.filterheight->setValue(30);
    filter.Execute(test::PlatePicture(512), true);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&filter));
    filter.grab().save("filter-test-rank.png");

    TPlot3D plot;
    std::vector<double> x, y, z;
    for (int i = 0; i < 60; ++i) {
        const double a = i * 2.39996, r = std::sqrt(i / 60.0) * 10;
        x.push_back(r * std::cos(a));
        z.push_back(r * std::sin(a));
        y.push_back(std::exp(-(x.back() * x.back() + z.back() * z.back()) / 30) * 50);
    }
    plot.AddVar("X", x);
    plot.AddVar("Intensity", y);
    plot.AddVar("Y", z);
    plot.YVar->setCurrentIndex(1);
    plot.ZVar->setCurrentIndex(2);
    plot.PlotBtnClick();
    plot.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&plot));
    plot.grab().save("plot-3d.png");
    EXPECT_EQ(plot.Ser->Count(), 60);

    TSizeChart sizes;
    sizes.ShowLine({2, 3, 5, 9, 14, 20, 25, 28, 30});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sizes));
    sizes.grab().save("size-chart.png");
}

TEST(ImagingWindowShots, CounterOnADishInADarkMarginSavedForViewing) {
    bench::TPlateLook look;
    look.PlateFraction = 0.84;
    look.ShiftX = 0.03;
    look.WallGrey = 25.0;
    look.TouchingShare = 0.2;
    const bench::TSyntheticPlate generated = bench::MakeSyntheticPlate(1024, 80, 21, look);
    TPlate plate;
    plate.Image = generated.Image;
    plate.DPM = generated.DPM;
    plate.PlateName = "Margin";
    TColonyCounter counter;
    counter.resize(1200, 900);
    counter.Execute(&plate);
    counter.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&counter));
    counter.grab().save("colony-counter-margin.png");
    EXPECT_NEAR(counter.Counting.Count(), 80, 2);
}

}  // namespace
}  // namespace zentrel
