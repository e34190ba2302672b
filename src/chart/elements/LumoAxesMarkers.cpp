// Values on the X axis shown as marker lines: cursor tools with Marker set,
// green and without flags, taking no part in automatic scaling.

#include "chart/control/LumoChart.h"
#include "chart/elements/LumoAxes.h"
#include "chart/elements/LumoHorCursorTool.h"

namespace zentrel {

namespace {

constexpr TColor clGreen = 0x008000;

// The chart's marker tools in tool-list order.
std::vector<TLumoHorCursorTool*> MarkerTools(const TLumoChart& chart) {
    // A list of its own, so callers can remove tools from the chart while walking through it.
    std::vector<TLumoHorCursorTool*> markers;
    for (TLumoTool* t : chart.Tools)
        if (auto* cursor = dynamic_cast<TLumoHorCursorTool*>(t); cursor && cursor->Marker) markers.push_back(cursor);
    return markers;
}

}  // namespace

void TLumoAxes::SetMarkers(const std::vector<double>* List) {
    if (!List) {
        Markers.reset();
        return;
    }
    if (!Markers) Markers = std::make_unique<std::vector<double>>();
    *Markers = *List;
}

void TLumoHorAxes::SetMarkers(const std::vector<double>* List) {
    // The copy must be stored first, as the comparison and both loops below read Markers rather
    // than List.
    TLumoAxes::SetMarkers(List);
    const std::vector<TLumoHorCursorTool*> tools = MarkerTools(*fChart);
    if (Markers && Markers->size() == tools.size()) {
        // With equal counts the tools are matched by position and only moved, so their colour and
        // other settings stay.
        for (size_t i = 0; i < tools.size(); ++i) tools[i]->XValue = float(LabelToValue((*Markers)[i]));
        return;
    }
    for (auto it = tools.rbegin(); it != tools.rend(); ++it) fChart->Tools.Remove(*it);
    // Without a list all marker tools are gone by now and none are made; an empty list ends the
    // same way but leaves an empty Markers.
    if (!Markers) return;
    for (double v : *Markers) {
        auto* marker = new TLumoHorCursorTool(fChart);
        marker->AutoScale = false;
        marker->DrawFlag = false;
        marker->Marker = true;
        marker->SetColor(clGreen);
        marker->XValue = float(LabelToValue(v));
    }
}

std::vector<double>& TLumoHorAxes::GetMarkers() {
    if (!Markers) Markers = std::make_unique<std::vector<double>>();
    // Refilled in place, so a reference from an earlier call shows the new content. The numbers
    // come from single-precision positions and may differ slightly from those given to SetMarkers.
    Markers->clear();
    for (const TLumoHorCursorTool* t : MarkerTools(*fChart)) Markers->push_back(ValueToLabel(t->XValue));
    return *Markers;
}

QStringList TLumoHorAxes::XLabels() const {
    QStringList texts;
    if (fChart->Series.Count() == 0) return texts;
    const TLumoSeries& first = *fChart->Series[0];
    for (int i = 0; i < first.XLabelCount(); ++i) texts << first.XLabel(i);
    return texts;
}

}  // namespace zentrel
