#pragma once
// What the chart's cached picture of background, title and axes was painted
// from. A drawing reuses the picture while a state made then equals the one
// kept with it.

#include "core/graphics/ColorTypes.h"

#include <QString>
#include <cstdint>

namespace zentrel {

struct TLumoAxesState {
    float MinX = 0, MaxX = 0, MinY = 0, MaxY = 0;
    // Each axis' ValueToLabel at the range's low end, middle and high end;
    // NaN when the conversion raised.
    double XProbe0 = 0, XProbe1 = 0, XProbe2 = 0;
    double YProbe0 = 0, YProbe1 = 0, YProbe2 = 0;
    int32_t BufWidth = 0, BufHeight = 0;
    int32_t CtrlWidth = 0, CtrlHeight = 0;
    QString ChartTitle, XTitle, YTitle;
    QString FontName;
    // Category texts and legend captions, each followed by U+0001.
    QString Categories;
    QString Legend;
    float FontSize = 0;
    TColor BackColor = 0, TitleColor = 0;
    int32_t MarkSize = 0;
    int32_t SeriesCount = 0;
    int32_t BarWidth = 0;
    bool XLog = false, YLog = false;
    bool XVisible = false, YVisible = false;
    bool Grid = false;
    bool Camera = false;
    // All six probes are finite.
    bool Valid = false;

    // Equal only when both are valid and all other fields are equal
    // (numbers exactly): axes whose conversion fails are always repainted.
    friend bool operator==(const TLumoAxesState& a, const TLumoAxesState& b);
};

}  // namespace zentrel
