/*
 * Compares two axes states: operator== first requires Valid on both sides, then compares the
 * tuples of references that Fields builds.
 */
#include "chart/control/LumoAxesState.h"

#include <tuple>

namespace zentrel {

namespace {

// A field added to the struct must be listed here too, or its changes go unnoticed.
auto Fields(const TLumoAxesState& s) {
    return std::tie(s.MinX, s.MaxX, s.MinY, s.MaxY, s.XProbe0, s.XProbe1, s.XProbe2, s.YProbe0, s.YProbe1,
                    s.YProbe2, s.BufWidth, s.BufHeight, s.CtrlWidth, s.CtrlHeight, s.ChartTitle, s.XTitle, s.YTitle,
                    s.FontName, s.Categories, s.Legend, s.FontSize, s.BackColor, s.TitleColor, s.MarkSize,
                    s.SeriesCount, s.BarWidth, s.XLog, s.YLog, s.XVisible, s.YVisible, s.Grid, s.Camera);
}

}  // namespace

bool operator==(const TLumoAxesState& a, const TLumoAxesState& b) {
    return a.Valid && b.Valid && Fields(a) == Fields(b);
}

}  // namespace zentrel
