#pragma once
// The three series kinds the chart paints: an area filled down to Y = 0
// (vectors and histograms), square dots that report the point under the
// mouse, and a polyline that may also show the dots. Each paints onto the
// chart's series layer in panel pixels. Main thread only.

#include "chart/series/LumoSeries.h"

#include <QPoint>

namespace zentrel {

class TLumoAreaSeries : public TLumoSeries {
public:
    using TLumoSeries::TLumoSeries;
    void Paint() override;
};

class TLumoPointSeries : public TLumoSeries {
public:
    // ShowPoints is set (a line series clears it again).
    explicit TLumoPointSeries(TLumoChart* aChart);
    // Hit test on the positions of the last painting, in control pixels;
    // raises the chart's OnSerPoint when the point differs from Highlighted.
    bool MouseIn(int X, int Y) override;
    void Paint() override;

    // Positions of the points on the series layer, made by Paint.
    std::vector<QPoint> Points;
    bool ShowPoints = false;

protected:
    // Positions, the range repair for what is painted after, and the dots.
    void PaintPoints();
};

class TLumoLineSeries : public TLumoPointSeries {
public:
    // ShowLines set, ShowPoints cleared.
    explicit TLumoLineSeries(TLumoChart* aChart);
    void Paint() override;

    bool ShowLines = true;
};

}  // namespace zentrel
