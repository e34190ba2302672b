// The key of the cached picture of background, title and axes.

#include "chart/control/LumoChart.h"

#include <cmath>
#include <limits>

namespace zentrel {

namespace {

// Builds a snapshot of what the background, title and axes depend on, so that Draw can tell
// whether their cached picture still fits. PaintAxes stores the snapshot with the finished
// picture; AxesUpToDate builds a fresh one and compares the two.
const QChar Separator(0x0001);

// The axis' printed number at v; NaN when the conversion raises.
double Probe(const TLumoAxes& axis, double v) {
    try {
        return axis.ValueToLabel(v);
    } catch (const std::exception&) {
        return std::numeric_limits<double>::quiet_NaN();
    }
}

}  // namespace

TLumoAxesState TLumoChart::MakeAxesState() const {
    TLumoAxesState s;
    s.MinX = MinX, s.MaxX = MaxX, s.MinY = MinY, s.MaxY = MaxY;
    // Both ends and the middle are sampled, so a changed value conversion can show even when the
    // range is the same.
    s.XProbe0 = Probe(*XAxes, MinX);
    s.XProbe1 = Probe(*XAxes, (double(MinX) + MaxX) / 2);
    s.XProbe2 = Probe(*XAxes, MaxX);
    s.YProbe0 = Probe(*YAxes, MinY);
    s.YProbe1 = Probe(*YAxes, (double(MinY) + MaxY) / 2);
    s.YProbe2 = Probe(*YAxes, MaxY);
    s.Valid = true;
    for (double p : {s.XProbe0, s.XProbe1, s.XProbe2, s.YProbe0, s.YProbe1, s.YProbe2})
        s.Valid = s.Valid && std::isfinite(p);
    s.BufWidth = Buffer.width(), s.BufHeight = Buffer.height();
    // Draw compares before SizeBuffer has run, so after a resize the control's size differs while
    // the buffer may still have the old one.
    s.CtrlWidth = width(), s.CtrlHeight = height();
    s.ChartTitle = Title, s.XTitle = XAxes->Caption, s.YTitle = YAxes->Caption;
    s.FontName = BufferFont.family();
    s.FontSize = float(BufferFont.pointSizeF() > 0 ? BufferFont.pointSizeF() : BufferFont.pixelSize());
    // The separator ends each label, so "ab", "c" and "a", "bc" give different strings.
    if (Categorical())
        for (int i = 0; i < Series[0]->XLabelCount(); ++i) s.Categories += Series[0]->XLabel(i) + Separator;
    if (fShowLegend)
        for (const TLumoSeries* series : Series) s.Legend += series->Caption + Separator;
    s.BackColor = fBackColor, s.TitleColor = fTitleColor;
    s.MarkSize = MarkSize;
    s.SeriesCount = Series.Count();
    s.BarWidth = Categorical() ? Series[0]->BarWidth() : 0;
    s.XLog = XAxes->Log(), s.YLog = YAxes->Log();
    s.XVisible = XAxes->Visible, s.YVisible = YAxes->Visible;
    s.Grid = fShowGrid;
    s.Camera = ForCamera;
    return s;
}

bool TLumoChart::AxesUpToDate() const {
    return fAxesPainted && !Buffer.isNull() && MakeAxesState() == fAxesState;
}

}  // namespace zentrel
