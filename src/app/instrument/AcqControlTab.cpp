/*
 * Builds one tab page from top to bottom: the dynamic range group, a form for exposure and plot
 * choice, a row of switches, the chart and the snap buttons. The controls are kept in members,
 * through which the instrument window's frame, scan and close code reads or updates several of
 * them. No signals are connected here. The page must come without a layout, because Qt does not
 * install a second one.
 */
#include "app/instrument/AcqControlTab.h"

#include <QGroupBox>
#include <QVBoxLayout>

#include "app/instrument/AcqWidgets.h"
#include "chart/control/LumoChart.h"

namespace zentrel {

using namespace acq;

void TAcqControlTab::BuildControlTab(QWidget* page) {
    auto* column = new QVBoxLayout(page);
    auto* hdr = Named(new QGroupBox(QObject::tr("High Dynamic Range"), page), "HDRGroup");
    auto* hdrForm = FormOf(hdr);
    HDRExposure = Row(hdrForm, QObject::tr("Exposure"), Edit(hdr, "HDRExposure", QStringLiteral("0.1")));
    HDRDecades = Row(hdrForm, QObject::tr("Decades"), Edit(hdr, "HDRDecades", QStringLiteral("4.0")));
    // The order of the entries matters: FormClose stores the index itself, 0 for Low, 1 for High
    // and 2 for Both.
    DynamicRange = Row(hdrForm, QObject::tr("Range"),
                       Combo(hdr, "DynamicRange", {QObject::tr("Low"), QObject::tr("High"), QObject::tr("Both")}, 0));
    column->addWidget(hdr);
    auto* form = new QFormLayout;
    AutoExposureBox = Check(page, "AutoExposureBox", QObject::tr("Auto Exposure"));
    form->addRow(AutoExposureBox);
    MagicNumberEdit = Row(form, QObject::tr("Magic Number"), Spin(page, "MagicNumberEdit", 1, 254, 75));
    // The bar reaches one step further than the spin box at either end, 0 to 255 against 1 to 254.
    // Both start at 75.
    MagicNumberBar = Bar(page, "MagicNumberBar", 0, 255, 75);
    form->addRow(MagicNumberBar);
    // Starts with no entry chosen. LaserFrameShown plots the histogram at index 1 and the profile
    // at index 2, so -1 and 0 both leave the chart alone.
    ShowPlot = Row(form, QObject::tr("Plot"),
                   Combo(page, "ShowPlot", {QObject::tr("Nothing"), QObject::tr("Histogram"), QObject::tr("Profile")}, -1));
    column->addLayout(form);
    auto* switches = new QHBoxLayout;
    PlateLightBtn = Toggle(page, "PlateLightBtn", QObject::tr("Plate light"));
    HeaterFanBtn = Toggle(page, "HeaterFanBtn", QObject::tr("Heater Fan"));
    HeaterCoilBtn = Toggle(page, "HeaterCoilBtn", QObject::tr("Heater Coil"));
    for (QWidget* w : std::initializer_list<QWidget*>{PlateLightBtn, HeaterFanBtn, HeaterCoilBtn})
        switches->addWidget(w);
    switches->addStretch(1);
    column->addLayout(switches);
    Panel3 = Named(new QFrame(page), "Panel3");
    Panel3->setFrameShape(QFrame::StyledPanel);
    Panel3->setMinimumHeight(160);
    LumoChart = Named(new TLumoChart(Panel3), "LumoChart");
    auto* chart = new QVBoxLayout(Panel3);
    chart->setContentsMargins(0, 0, 0, 0);
    chart->addWidget(LumoChart);
    // The chart panel is the only item with a stretch factor, so it takes the spare height of the
    // page.
    column->addWidget(Panel3, 1);
    auto* snaps = new QHBoxLayout;
    SnapButton = Button(page, "SnapButton", QObject::tr("Snap"), QObject::tr("Add new scatter image"));
    ReSnapA = Button(page, "ReSnapA", QObject::tr("ReSnap"), QObject::tr("Replaces selected scatter image"));
    snaps->addWidget(SnapButton);
    snaps->addWidget(ReSnapA);
    column->addLayout(snaps);
}

}  // namespace zentrel
