// The chart editor on both pages over a chart with two series, saved as
// "chart-editor-options.png" and "chart-editor-data.png" in the working
// directory to be looked at; run under a real X server they are the
// screenshots of the editor.

#include "chart/control/LumoChart.h"
#include "chart/series/LumoSeriesKinds.h"
#include "chart/windows/LumoChartEdit.h"

#include <QComboBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>
#include <cmath>

namespace zentrel {
namespace {

TEST(ChartEditorShot, BothPagesSavedForViewing) {
    QWidget form;
    form.setGeometry(20, 20, 520, 380);
    TLumoChart chart(&form);
    chart.setGeometry(0, 0, 520, 380);
    chart.SetBackColor(0xFFFFFF);
    chart.Caption = "Growth";
    chart.Title = "Colony growth";
    chart.SetShowLegend(true);
    const char* names[] = {"Plate 1", "Plate 2"};
    for (int k = 0; k < 2; ++k) {
        auto* s = new TLumoLineSeries(&chart);
        s->Caption = names[k];
        s->SetColor(k == 0 ? 0x800000 : 0x3C14DC);
        for (int i = 0; i < 12 - 4 * k; ++i) s->AddXY(float(i), float(100 / (1 + std::exp(-(i - 5 - k)))));
    }
    form.show();
    chart.DoDrawRepaint();
    TLumoChartEdit editor;
    QTimer::singleShot(50, &editor, [&] {
        editor.SeriesBox->setCurrentIndex(0);
        editor.grab().save("chart-editor-options.png");
        editor.Pages->setCurrentIndex(1);
        editor.grab().save("chart-editor-data.png");
        editor.CancelBtn->click();
    });
    editor.Execute(chart);
    EXPECT_EQ(editor.Grid->rowCount(), 13);
}

}  // namespace
}  // namespace zentrel
