/*
 * Supplies the power curve and the value lookup for the shared colour table, and reads the
 * settings back. A rebuild runs CurveAt for each entry; GetColor then only scales the value to an
 * index.
 */
#include "chart/colours/LumoChartGammaScale.h"

#include "platform/IniFile.h"

#include <cmath>

namespace zentrel::LumoChartTools {

TGammaScale::TGammaScale() {
    SetMinColor(0xFF0000FF);
    SetMaxColor(0xFFFF0000);
    SetGamma(1);
    MinValue = 0;
    MaxValue = 255;
}

double TGammaScale::CurveAt(int i) {
    // The correction is written back, so Gamma() also answers 1 after the rebuild.
    if (fGamma <= 0) fGamma = 1;
    const int n = static_cast<int>(cache.size());
    return float(std::pow(double(i) / (n - 1), double(fGamma)));
}

TAlphaColor TGammaScale::GetColor(double Value) const {
    const int n = static_cast<int>(cache.size());
    // Equal bounds would divide by zero; a slope of 0 selects entry 0 instead. For a range of 0 to
    // 100 the slope is 2.55, so value 20 gives entry 51.
    const double a = MaxValue == MinValue ? 0.0 : double(float((n - 1) / (MaxValue - MinValue)));
    return cache[CacheIndex(a, Value)] & 0x00FFFFFF;
}

void TGammaScale::ReadFromINI(const TIniFile& Ini, const QString& Section) {
    // Reading never fails: a missing or unreadable file, section or value
    // gives the default, which is the current value.
    fGamma = float(Ini.ReadFloat(Section, "Gamma", fGamma));
    fVert = Ini.ReadBool(Section, "Vert", fVert);
    fMinColor = static_cast<TAlphaColor>(Ini.ReadInteger(Section, "MinColor", static_cast<int32_t>(fMinColor)));
    fMaxColor = static_cast<TAlphaColor>(Ini.ReadInteger(Section, "MaxColor", static_cast<int32_t>(fMaxColor)));
    // The fields are assigned directly above, so one rebuild serves all of them.
    BuildCache();
}

}  // namespace zentrel::LumoChartTools
