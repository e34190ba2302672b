#pragma once
// The chart's colour bar: a 256-step colour ramp between two colours along a
// plain power curve of exponent Gamma. Every chart owns one as its ColorTable.
// Kept in its own namespace: the colour-scale module has a different class of
// the same name (ColorScale::TGammaScale). Main thread only.

#include "chart/colours/GammaScaleBase.h"

namespace zentrel::LumoChartTools {

class TGammaScale : public TGammaScaleBase {
public:
    // Blue (0xFF0000FF) to red (0xFFFF0000), gamma 1, range 0 .. 255.
    TGammaScale();

    // The ramp colour of the value; values outside the range give the end
    // colours, an empty range the first.
    TAlphaColor GetColor(double Value) const override;

    // Reads "Gamma", "Vert", "MinColor", "MaxColor" with the current values as
    // defaults (a missing or malformed value keeps the current one), then
    // rebuilds the ramp.
    void ReadFromINI(const TIniFile& Ini, const QString& Section);

protected:
    // (i / 255) ^ Gamma as a single; a Gamma of 0 or below becomes 1.
    double CurveAt(int i) override;
};

}  // namespace zentrel::LumoChartTools
