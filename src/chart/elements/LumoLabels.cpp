/*
 * Builds category labels from the first series, using each text's index as its X value; the list
 * is cleared only once the chart proves categorical.
 */
#include "chart/elements/LumoLabels.h"

#include "chart/control/LumoChart.h"


namespace zentrel {

bool TLumoLabelList::GetTextLabels(const TLumoChart& Chart) {
    if (Chart.Series.Count() == 0 || !Chart.Categorical()) return false;
    clear();
    const TLumoSeries& first = *Chart.Series[0];
    for (int i = 0; i < first.XLabelCount(); ++i) {
        // Both ends are included: a range from 0.5 to 3 keeps indexes 1, 2 and 3.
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
