#include "chart/elements/LumoLabels.h"

#include "chart/control/LumoChart.h"

#include <algorithm>
#include <cmath>

namespace zentrel {

bool SameValue(double a, double b) {
    const double tolerance = std::max(std::min(std::fabs(a), std::fabs(b)) * 1e-12, 1e-12);
    return std::fabs(a - b) <= tolerance;
}

bool TLumoLabelList::GetTextLabels(const TLumoChart& Chart) {
    if (Chart.Series.Count() == 0 || !Chart.Categorical()) return false;
    clear();
    const TLumoSeries& first = *Chart.Series[0];
    for (int i = 0; i < first.XLabelCount(); ++i) {
        if (i < Chart.MinX || i > Chart.MaxX) continue;
        TLumoLabel label;
        label.value = i;
        label.Text = first.XLabel(i);
        label.ShowText = true;
        push_back(label);
    }
    return true;
}

}  // namespace zentrel
