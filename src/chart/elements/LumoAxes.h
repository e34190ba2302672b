#pragma once
// The chart's two axes as elements. The chart creates them with itself; they
// join no list. Labels, ticks, grid and painting are added by the axis code
// that draws them.

#include "chart/elements/LumoCommon.h"

namespace zentrel {

class TLumoAxes : public TLumoCommon {
public:
    explicit TLumoAxes(TLumoChart* aChart) { fChart = aChart; }
    // The axes draw into the chart's buffer while the chart lays itself out.
    void Paint() override {}

    // Chart values on this axis are base-10 logarithms.
    bool Log = false;
};

class TLumoHorAxes : public TLumoAxes {
public:
    using TLumoAxes::TLumoAxes;
};

class TLumoVertAxes : public TLumoAxes {
public:
    using TLumoAxes::TLumoAxes;
};

}  // namespace zentrel
