// The one-call plotting operations the rest of the program uses: QuickPlot
// replaces what the chart shows by one vector or point cloud (or, for two of
// its forms, adds to it), Plot overlays a line. New series keep their red
// series colour; the points take the colour asked for.

#include "chart/control/LumoChart.h"
#include "chart/series/LumoSeriesKinds.h"

#include <algorithm>

namespace zentrel {

namespace {

template <class T>
void AddIndexed(TLumoSeries& s, const std::vector<T>& v, TColor colour) {
    for (size_t i = 0; i < v.size(); ++i) s.AddXY(float(i), float(v[i]), colour);
}

void AddPairs(TLumoSeries& s, const std::vector<double>& Xv, const std::vector<double>& Yv, TColor colour) {
    const size_t n = std::min(Xv.size(), Yv.size());
    for (size_t i = 0; i < n; ++i) s.AddXY(float(Xv[i]), float(Yv[i]), colour);
}

}  // namespace

void TLumoChart::Replot() {
    SetXAutoScale(true);
    SetYAutoScale(true);
    Guarded("Y labels", [&] { YAxes->CreateLabels(); });
    DoDrawRepaint();
}

void TLumoChart::QuickPlot(const std::vector<double>& vector) {
    SeriesClear();
    AddIndexed(*new TLumoAreaSeries(this), vector, clRed);
    Replot();
}

void TLumoChart::QuickPlot(const std::vector<int>& vector) {
    SeriesClear();
    AddIndexed(*new TLumoAreaSeries(this), vector, clRed);
    Replot();
}

void TLumoChart::QuickPlot(const std::vector<std::vector<float>>& m) {
    SeriesClear();
    for (const std::vector<float>& row : m) {
        auto* s = new TLumoLineSeries(this);
        for (float v : row) s->AddY(v);
    }
    Replot();
}

void TLumoChart::QuickPlot(const std::vector<double>& Xv, const std::vector<double>& Yv, int Psize, TColor aColor) {
    SeriesClear();
    auto* s = new TLumoPointSeries(this);
    s->PointSize = Psize;
    AddPairs(*s, Xv, Yv, aColor);
    Replot();
}

void TLumoChart::QuickPlot(const std::vector<TPointF>& p, int Psize, TColor aColor) {
    auto* s = new TLumoPointSeries(this);
    s->PointSize = Psize;
    for (const TPointF& q : p) s->AddXY(q.X, q.Y, aColor);
    Replot();
}

void TLumoChart::QuickPlot(const std::vector<double>& vector, double miny, double maxy) {
    SetXAutoScale(true);
    SetYAutoScale(false);
    AddIndexed(*new TLumoLineSeries(this), vector, clRed);
    MinY = float(miny);
    MaxY = float(maxy);
    SetXAutoScale(true);
    SetYAutoScale(false);
    Guarded("Y labels", [&] { YAxes->CreateLabels(); });
    DoDrawRepaint();
}

void TLumoChart::Plot(const std::vector<double>& Xv, const std::vector<double>& Yv, TColor aColor) {
    AddPairs(*new TLumoLineSeries(this), Xv, Yv, aColor);
    Replot();
}

void TLumoChart::Plot(const std::vector<double>& Yv, TColor aColor) {
    AddIndexed(*new TLumoLineSeries(this), Yv, aColor);
    Replot();
}

}  // namespace zentrel
