// A form with a chart whose X axis carries a Logicle scale and its slider,
// and the "Snap" window opened from the chart's snapshot icon, saved as
// "chart-scale-slider.png" and "chart-snap.png" in the working directory to
// be looked at; run under a real X server they are the screenshots of both.

#include "chart/control/LumoChart.h"
#include "chart/elements/LumoIcons.h"
#include "chart/series/LumoSeriesKinds.h"
#include "chart/windows/SnapForm.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <cmath>

namespace zentrel {
namespace {

constexpr TColor Crimson = 0x3C14DC;

TEST(ScaleSliderShot, LogicleAxisWithItsSliderAndTheSnapWindowSavedForViewing) {
    StartLumoIcons();
    QWidget form;
    form.setWindowTitle("Fluorescence");
    form.resize(660, 460);
    form.setStyleSheet("background: white");
    TLumoChart chart(&form);
    chart.setGeometry(10, 10, 640, 440);
    chart.SetBackColor(0xFFFFFF);
    chart.Title = "Colony fluorescence";
    chart.XAxes->Caption = "Intensity";
    chart.YAxes->Caption = "Colonies";
    chart.SetShowLegend(true);
    TScale logicle;
    logicle.Init(-300, 250000, TScaleType::stBiExp);
    logicle.SetLinearRange(0.8f);
    const float lo = logicle.Transform(-300.0f), hi = logicle.Transform(250000.0f);
    // A histogram of two populations, one around 0 and one near 20000,
    // binned on the Logicle axis.
    std::vector<int> bins(120, 0);
    for (int i = 0; i < 6000; ++i) {
        const double u = (i + 0.5) / 6000, g = std::sqrt(-2 * std::log(u)) * std::cos(2 * M_PI * u * 37);
        const double value = i % 3 ? 20000 * std::exp(0.35 * g) : 120 * g;
        const float t = logicle.Transform(float(value));
        const int bin = std::clamp(int((t - lo) / (hi - lo) * bins.size()), 0, int(bins.size()) - 1);
        ++bins[bin];
    }
    auto* area = new TLumoAreaSeries(&chart);
    area->Caption = "Plate 7";
    area->SetColor(clNavy);
    const auto binX = [&](size_t b) { return lo + (hi - lo) * (b + 0.5f) / bins.size(); };
    for (size_t b = 0; b < bins.size(); ++b) area->AddXY(binX(b), float(bins[b]));
    auto* fit = new TLumoLineSeries(&chart);
    fit->Caption = "Fit";
    fit->SetColor(Crimson);
    for (size_t b = 0; b < bins.size(); b += 4) fit->AddXY(binX(b), float(bins[b]) * 0.9f + 3);
    chart.XAxes->SetLog(true);
    chart.SetXScale(logicle);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    chart.DoDrawRepaint();
    ASSERT_NE(chart.XScaleBar(), nullptr);
    EXPECT_TRUE(chart.XScaleBar()->isVisible());
    const QImage shot = form.grab().toImage();
    ASSERT_TRUE(shot.save("chart-scale-slider.png"));

    QTest::mouseClick(&chart, Qt::LeftButton, {}, chart.TopLeftRect().center());
    TSnapForm* snap = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->windowTitle() == "Snap" && w->isVisible()) snap = dynamic_cast<TSnapForm*>(w);
    ASSERT_NE(snap, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(snap));
    ASSERT_TRUE(snap->grab().toImage().save("chart-snap.png"));
    snap->close();
    StopLumoIcons();
}

}  // namespace
}  // namespace zentrel
