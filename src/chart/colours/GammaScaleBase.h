#pragma once
// What the two colour bars named TGammaScale share (the chart's colour bar,
// LumoChartTools::TGammaScale, and the colour-scale edition,
// ColorScale::TGammaScale): two end colours with alpha, a gamma, an
// orientation, a value range and a 256-entry colour map interpolated in HSV
// along a curve that each edition defines. Main thread only.

#include "core/graphics/ColorTypes.h"

#include <QPainter>
#include <QRect>
#include <QString>
#include <vector>

namespace zentrel {

class TIniFile;

class TGammaScaleBase {
public:
    using TColorArray = std::vector<TAlphaColor>;

    virtual ~TGammaScaleBase() = default;
    TGammaScaleBase(const TGammaScaleBase&) = default;
    TGammaScaleBase& operator=(const TGammaScaleBase&) = default;

    float Gamma() const { return fGamma; }
    bool Vert() const { return fVert; }
    TAlphaColor MinColor() const { return fMinColor; }
    TAlphaColor MaxColor() const { return fMaxColor; }

    // Each stores and rebuilds the colour map.
    void SetGamma(float Value);
    void SetMinColor(TAlphaColor Value);
    void SetMaxColor(TAlphaColor Value);
    void SetMinMaxColors(TAlphaColor amincolor, TAlphaColor amaxcolor);
    void SetVert(bool Value) { fVert = Value; }
    // Stores the value range mapped onto the colour map.
    virtual void SetMinMax(double amin, double amax);

    // The colour of a value (0x00RRGGBB, alpha cleared).
    virtual TAlphaColor GetColor(double Value) const = 0;
    const TColorArray& Cache() const { return cache; }

    // Paints the bar into R, one line per pixel row (Vert) or column in the
    // colour of its coordinate, after setting the range to the pixel range, so
    // that MinColor is at the top (left). Nothing for an empty rectangle.
    void Draw(const QRect& R, QPainter& Canvas);

    // "MinColor", "MaxColor" (the colours as signed decimal integers), "Gamma"
    // and "Vert", in this order, in the caller's section.
    void WriteToINI(TIniFile& Ini, const QString& Section) const;

    double MaxValue = 255;
    double MinValue = 0;

protected:
    TGammaScaleBase() : cache(256) {}

    // The position 0 .. 1 along the way from MinColor to MaxColor of entry i.
    virtual double CurveAt(int i) = 0;
    // Entry i := the HSV and alpha interpolation at CurveAt(i).
    void BuildCache();
    // round(a * (Value - MinValue)) clamped to the entries of the map.
    int CacheIndex(double a, double Value) const;

    float fGamma = 1;
    bool fVert = false;
    TAlphaColor fMaxColor = 0;
    TAlphaColor fMinColor = 0;
    TColorArray cache;
};

}  // namespace zentrel
