#pragma once
// The ticks of a chart axis: one record per tick, with the number or category
// text it shows, and the list that the axis builds for every drawing.

#include "platform/SameValue.h"

#include <QSize>
#include <QString>
#include <cstdint>
#include <vector>

namespace zentrel {

class TLumoChart;

struct TLumoLabel {
    // Position in the axis' own coordinate, mapped to pixels by the chart.
    double value = 0;
    // The number printed when the list's Log is set.
    double linvalue = 0;
    // A major tick with a label; otherwise a minor tick without text.
    bool ShowText = false;
    // The tick at zero, drawn before all others.
    bool Zero = false;
    // Significant digits printed, 1 to 15.
    int32_t Precision = 1;
    // A category label's text, its extent and its angle in tenths of a degree.
    QString Text;
    QSize ts;
    int32_t Orientation = 0;

    // Labels are equal when their values are.
    friend bool operator==(const TLumoLabel& a, const TLumoLabel& b) { return SameValue(a.value, b.value); }
};

class TLumoLabelList : public std::vector<TLumoLabel> {
public:
    // False without series; else whether the chart is categorical, and then
    // the list holds one shown label per X label of the first series that
    // lies in the visible X range.
    bool GetTextLabels(const TLumoChart& Chart);

    // Print linvalue instead of value.
    bool Log = false;
    // Room the X labels need below the panel, in pixels.
    int32_t Height = 0;
    // How far turned X labels reach left of their tick (0 or negative).
    int32_t Left = 0;
};

}  // namespace zentrel
