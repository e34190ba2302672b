#pragma once
// The chart's colour bar: a 256-step colour ramp between two colours with a
// gamma curve, interpolated in HSV. Every chart owns one as its ColorTable.
// Kept in its own namespace: the colour-scale module has a different class of
// the same name (ColorScale::TGammaScale). Main thread only.

#include "core/ColorTypes.h"

#include <QPainter>
#include <QRect>
#include <QString>
#include <vector>

namespace zentrel {

class TIniFile;

namespace LumoChartTools {

class TGammaScale {
public:
    using TColorArray = std::vector<TAlphaColor>;

    // Blue (0xFF0000FF) to red (0xFFFF0000), gamma 1, range 0 .. 255.
    TGammaScale();

    float Gamma() const { return fGamma; }
    bool Vert() const { return fVert; }
    TAlphaColor MinColor() const { return fMinColor; }
    TAlphaColor MaxColor() const { return fMaxColor; }

    // Each stores and rebuilds the ramp.
    void SetGamma(float Value);
    void SetMinColor(TAlphaColor Value);
    void SetMaxColor(TAlphaColor Value);
    void SetMinMaxColors(TAlphaColor amincolor, TAlphaColor amaxcolor);
    // The value range mapped onto the ramp; the ramp does not depend on it.
    void SetMinMax(double amin, double amax);
    void SetVert(bool Value) { fVert = Value; }

    // The ramp colour of the value (0x00RRGGBB, alpha cleared); values outside
    // the range give the end colours, an empty range the first.
    TAlphaColor GetColor(double Value) const;
    const TColorArray& Cache() const { return cache; }

    // Paints the bar into R, MinColor at the top (Vert) or left; leaves the
    // range set to the pixel range. Nothing for an empty rectangle.
    void Draw(const QRect& R, QPainter& Canvas);

    // "MinColor", "MaxColor" (signed decimal), "Gamma", "Vert" in the section.
    void WriteToINI(TIniFile& Ini, const QString& Section) const;
    // Reads the four keys with the current values as defaults; an error while
    // reading ends the reading and keeps what was read. Rebuilds the ramp.
    void ReadFromINI(const TIniFile& Ini, const QString& Section);

    double MaxValue = 255;
    double MinValue = 0;

private:
    void BuildCache();

    float fGamma = 1;
    bool fVert = false;
    TAlphaColor fMaxColor = 0;
    TAlphaColor fMinColor = 0;
    TColorArray cache;
};

}  // namespace LumoChartTools
}  // namespace zentrel
