/*
 * Turns a square 8-bit image into texture numbers by counting which grey levels occur side by side
 * and passing the matrix to the measures of Glcm.h. Init must follow a change of the level count,
 * because Extraction reads only the shift derived from it; a new distance or step counts from the
 * next Extraction. The result goes to fp.Data and its length is returned.
 */
#include "analysis/extractors/Haralick.h"

#include "analysis/FeatureData.h"
#include "analysis/extractors/Glcm.h"

#include <algorithm>
#include <cmath>

namespace zentrel {

namespace {

// The shift that leaves the wanted number of levels in an 8-bit grey: 16 levels give 8 - 4 = 4,
// and 255 shr 4 = 15 is then the top level.
int32_t ShiftOf(int32_t levels) { return 8 - static_cast<int32_t>(std::trunc(std::log2(double(levels)))); }

}  // namespace

QStringList GlcmLevelList() { return {"2", "4", "8", "16", "32", "64"}; }

// ---- THaralick ----

QVariant THaralick::GetParValue(int n) const { return n == 0 ? Dist : LevelCount; }

void THaralick::SetParValue(int n, const QVariant& Value) {
    (n == 0 ? Dist : LevelCount) = VariantToInt(Value);
}

bool THaralick::Init(int Side) {
    // Must run first: it may replace the level count, and the shift has to match the count that
    // remains.
    InitRoot(Side);
    LevelShift = ShiftOf(LevelCount);
    return true;
}

TFeatureID THaralick::FeatureID() const { return FeatureIdFromText(HaralickIdText); }

QString THaralick::ParName(int n) const {
    return n == 0 ? QStringLiteral("Distance") : QStringLiteral("Number of Levels");
}

std::optional<QStringList> THaralick::ParValueList(int n) const {
    if (n == 1) return GlcmLevelList();
    return std::nullopt;
}

int THaralick::Extraction(const uint8_t* M, TFeatureData& fp) {
    fp.Data = HaralickFeatures(BuildGLCM(M, fWidth, Dist, LevelShift));
    return static_cast<int>(fp.Data.size());
}

// ---- TPixelCorrelation ----

QVariant TPixelCorrelation::GetParValue(int n) const {
    return n == 0 ? Dist : n == 1 ? Step : LevelCount;
}

void TPixelCorrelation::SetParValue(int n, const QVariant& Value) {
    (n == 0 ? Dist : n == 1 ? Step : LevelCount) = VariantToInt(Value);
}

// Dist / Step rounded up, in 64 bits so that the sum cannot overflow: Dist 10 and Step 3 give 12 /
// 3 = 4, for the distances 1, 4, 7 and 10.
int TPixelCorrelation::GetExpectedSize() const {
    return Step > 0 ? static_cast<int>(std::max<int64_t>(0, (int64_t(Step) + Dist - 1) / Step)) : 0;
}

bool TPixelCorrelation::Init(int Side) {
    InitRoot(Side);
    LevelShift = ShiftOf(LevelCount);
    return true;
}

TFeatureID TPixelCorrelation::FeatureID() const { return FeatureIdFromText(QStringLiteral("GLCMCorr")); }

QString TPixelCorrelation::FeatureName() const { return QStringLiteral("Pixel Correlation"); }

QString TPixelCorrelation::ParName(int n) const {
    static const char* names[] = {"Max distance", "Distance Step", "Grey levels"};
    return QString::fromLatin1(names[n]);
}

std::optional<QStringList> TPixelCorrelation::ParValueList(int n) const {
    if (n == 2) return GlcmLevelList();
    return std::nullopt;
}

int TPixelCorrelation::Extraction(const uint8_t* M, TFeatureData& fp) {
    if (Step <= 0) return 0;
    fp.Data.assign(size_t(GetExpectedSize()), 0.0);
    size_t n = 0;
    for (int64_t d = 1; d <= Dist && n < fp.Data.size(); d += Step)
        fp.Data[n++] = GlcmCorrelation(BuildGLCM(M, fWidth, int(d), LevelShift));
    return static_cast<int>(fp.Data.size());
}

}  // namespace zentrel
