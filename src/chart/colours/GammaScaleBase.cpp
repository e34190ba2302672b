/*
 * Turns two end colours into a table of blended colours and paints that table as a bar. The colour
 * and gamma setters end in BuildCache, which asks the derived class's CurveAt how far along the
 * blend each entry lies. MinValue and MaxValue play no part in the table; they are applied at
 * lookup in CacheIndex, so SetMinMax needs no rebuild.
 */
#include "chart/colours/GammaScaleBase.h"

#include "chart/colours/ColorTools.h"
#include "platform/IniFile.h"
#include "platform/Rounding.h"

namespace zentrel {

void TGammaScaleBase::SetGamma(float Value) {
    fGamma = Value;
    BuildCache();
}

void TGammaScaleBase::SetMinColor(TAlphaColor Value) {
    fMinColor = Value;
    BuildCache();
}

void TGammaScaleBase::SetMaxColor(TAlphaColor Value) {
    fMaxColor = Value;
    BuildCache();
}

void TGammaScaleBase::SetMinMaxColors(TAlphaColor amincolor, TAlphaColor amaxcolor) {
    fMinColor = amincolor;
    fMaxColor = amaxcolor;
    BuildCache();
}

void TGammaScaleBase::SetMinMax(double amin, double amax) {
    MinValue = amin;
    MaxValue = amax;
}

void TGammaScaleBase::BuildCache() {
    double H1, S1, V1, H2, S2, V2;
    ColorToHSV(fMinColor, H1, S1, V1);
    ColorToHSV(fMaxColor, H2, S2, V2);
    // Held as double so that A2 - A1 can be negative; unsigned it would wrap.
    const double A1 = fMinColor >> 24, A2 = fMaxColor >> 24;
    // Hue is interpolated as a plain number of degrees: blue (240) to red (0)
    // passes through cyan, green and yellow.
    for (int i = 0; i < static_cast<int>(cache.size()); ++i) {
        const double t = CurveAt(i);
        const uint32_t alpha = RoundToByte(A1 + t * (A2 - A1));
        // From opaque blue to opaque red at t = 0.5 the hue is 120 with S and V at 1, so the entry
        // is 0xFF00FF00.
        cache[i] = HSVToColor(H1 + t * (H2 - H1), S1 + t * (S2 - S1), V1 + t * (V2 - V1)) | (alpha << 24);
    }
}

int TGammaScaleBase::CacheIndex(double a, double Value) const {
    const int last = static_cast<int>(cache.size()) - 1;
    const double position = a * (Value - MinValue);
    // The upper end is tested before the cast, so a position too large for int never reaches it.
    return position >= last ? last : position > 0 ? int(Round(position)) : 0;  // NaN gives 0
}

void TGammaScaleBase::Draw(const QRect& R, QPainter& Canvas) {
    if (R.isEmpty()) return;
    Canvas.save();
    const bool vert = fVert;
    // The pixel range stays set after Draw returns, so data values need a new SetMinMax before the
    // next lookup. QRect's bottom and right are the last pixels inside, hence the inclusive loop.
    if (vert)
        SetMinMax(R.top(), R.bottom());
    else
        SetMinMax(R.left(), R.right());
    for (int p = int(MinValue); p <= int(MaxValue); ++p) {
        Canvas.setPen(QPen(AlphaColorToQColor(GetColor(p)), 1, Qt::SolidLine));
        if (vert)
            Canvas.drawLine(R.left(), p, R.right(), p);
        else
            Canvas.drawLine(p, R.top(), p, R.bottom());
    }
    Canvas.restore();
}

void TGammaScaleBase::WriteToINI(TIniFile& Ini, const QString& Section) const {
    // The signed cast keeps all 32 bits: opaque red 0xFFFF0000 is written as -65536.
    Ini.WriteInteger(Section, "MinColor", static_cast<int32_t>(fMinColor));
    Ini.WriteInteger(Section, "MaxColor", static_cast<int32_t>(fMaxColor));
    Ini.WriteFloat(Section, "Gamma", fGamma);
    Ini.WriteBool(Section, "Vert", fVert);
}

}  // namespace zentrel
