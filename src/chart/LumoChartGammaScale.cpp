/*
 * Maps values to colours through a table built ahead, so that a lookup is a multiplication and an
 * index. The setters for colours and gamma and ReadFromINI end in BuildCache, which works out the
 * whole table again; SetMinMax changes the range that GetColor applies at lookup. Draw uses that
 * same range for pixel positions, so a caller that goes on to colour data must set its own range
 * again.
 */
#include "chart/LumoChartGammaScale.h"

#include "chart/ColorTools.h"
#include "platform/IniFile.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace zentrel::LumoChartTools {

namespace {
constexpr int CacheLength = 256;
}

TGammaScale::TGammaScale() : cache(CacheLength) {
    SetMinColor(0xFF0000FF);
    SetMaxColor(0xFFFF0000);
    SetGamma(1);
    MinValue = 0;
    MaxValue = 255;
}

void TGammaScale::SetGamma(float Value) {
    fGamma = Value;
    BuildCache();
}

void TGammaScale::SetMinColor(TAlphaColor Value) {
    fMinColor = Value;
    BuildCache();
}

void TGammaScale::SetMaxColor(TAlphaColor Value) {
    fMaxColor = Value;
    BuildCache();
}

void TGammaScale::SetMinMaxColors(TAlphaColor amincolor, TAlphaColor amaxcolor) {
    fMinColor = amincolor;
    fMaxColor = amaxcolor;
    BuildCache();
}

void TGammaScale::SetMinMax(double amin, double amax) {
    MinValue = amin;
    MaxValue = amax;
}

void TGammaScale::BuildCache() {
    const int n = static_cast<int>(cache.size());
    // A gamma of 0 or less, from a setter or a settings file, becomes 1, a straight ramp.
    if (fGamma <= 0) fGamma = 1;
    double H1, S1, V1, H2, S2, V2;
    ColorToHSV(fMinColor, H1, S1, V1);
    ColorToHSV(fMaxColor, H2, S2, V2);
    // Alpha has no place in HSV and is blended on its own, as doubles so that A2 - A1 may be
    // negative.
    const double A1 = fMinColor >> 24, A2 = fMaxColor >> 24;
    for (int i = 0; i < n; ++i) {
        // At gamma 2, entry 51 has t = 0.2 squared = 0.04, so the low colour takes up more of the
        // ramp.
        const double t = float(std::pow(double(i) / (n - 1), double(fGamma)));
        const uint32_t alpha = RoundToByte(A1 + t * (A2 - A1));
        cache[i] = HSVToColor(H1 + t * (H2 - H1), S1 + t * (S2 - S1), V1 + t * (V2 - V1)) | (alpha << 24);
    }
}

TAlphaColor TGammaScale::GetColor(double Value) const {
    const int n = static_cast<int>(cache.size());
    const double a = MaxValue == MinValue ? 0.0 : double(float((n - 1) / (MaxValue - MinValue)));
    const double position = a * (Value - MinValue);
    // Compared as a double before the conversion, so a far-off value cannot overflow the int. With
    // a range of 0 .. 510, a is 0.5 and the value 100 gives entry 50; a NaN fails both comparisons
    // and gives entry 0.
    const int index = position >= n - 1 ? n - 1 : position > 0 ? int(Round(position)) : 0;
    return cache[index] & 0x00FFFFFF;
}

void TGammaScale::Draw(const QRect& R, QPainter& Canvas) {
    if (R.isEmpty()) return;
    Canvas.save();
    if (fVert) {
        SetMinMax(R.top(), R.bottom());
        for (int y = R.top(); y <= R.bottom(); ++y) {
            Canvas.setPen(QPen(AlphaColorToQColor(GetColor(y)), 1, Qt::SolidLine));
            Canvas.drawLine(R.left(), y, R.right(), y);
        }
    } else {
        SetMinMax(R.left(), R.right());
        for (int x = R.left(); x <= R.right(); ++x) {
            Canvas.setPen(QPen(AlphaColorToQColor(GetColor(x)), 1, Qt::SolidLine));
            Canvas.drawLine(x, R.top(), x, R.bottom());
        }
    }
    Canvas.restore();
}

void TGammaScale::WriteToINI(TIniFile& Ini, const QString& Section) const {
    // The cast keeps all 32 bits: 0xFFFF0000 is written as -65536, and ReadFromINI casts it back.
    Ini.WriteInteger(Section, "MinColor", static_cast<int32_t>(fMinColor));
    Ini.WriteInteger(Section, "MaxColor", static_cast<int32_t>(fMaxColor));
    Ini.WriteFloat(Section, "Gamma", fGamma);
    Ini.WriteBool(Section, "Vert", fVert);
}

void TGammaScale::ReadFromINI(const TIniFile& Ini, const QString& Section) {
    try {
        fGamma = float(Ini.ReadFloat(Section, "Gamma", fGamma));
        fVert = Ini.ReadBool(Section, "Vert", fVert);
        fMinColor = static_cast<TAlphaColor>(Ini.ReadInteger(Section, "MinColor", static_cast<int32_t>(fMinColor)));
        fMaxColor = static_cast<TAlphaColor>(Ini.ReadInteger(Section, "MaxColor", static_cast<int32_t>(fMaxColor)));
    } catch (const std::exception&) {
        // A settings file that cannot be read keeps the values read so far.
    }
    // Outside the try block, so the table matches the fields even when the reading broke off.
    BuildCache();
}

}  // namespace zentrel::LumoChartTools
