/*
 * Projects the angular spectra of the polar image's rings onto radial polynomials; the derived
 * class supplies the polynomials, the repetitions and the final magnitude. SetParValue and Init
 * work together through fWidth: a changed order sets it to 0, which makes the next Init rebuild
 * the map and tables that Extraction relies on.
 */
#include "analysis/extractors/RadialMoments.h"

#include "analysis/FeatureData.h"
#include "imaging/fourier/PowersOfTwo.h"
#include "imaging/fourier/myfft.h"

#include <algorithm>

namespace zentrel {

void TRadialMoments::SetParValue(int, const QVariant& Value) {
    const int32_t order = VariantToInt(Value);
    if (order == frank) return;
    frank = order;
    fWidth = 0;
}

bool TRadialMoments::Init(int Side) {
    // Kept before InitRoot, which sets fWidth; compared afterwards it shows whether the tables
    // still fit.
    const int32_t old = fWidth;
    if (!InitRoot(Side)) return false;
    // The check may have changed the order, which forgets the side again.
    if (Side != old || Side != fWidth || !CToR) {
        fWidth = Side;
        CreateTables();
    }
    return true;
}

QString TRadialMoments::ParName(int) const { return QStringLiteral("Order"); }

void TRadialMoments::CreateTables() {
    CToR = std::make_unique<TCircleToRect>(fWidth, fWidth, fWidth, fWidth / 2, true);
    Rtab.clear();
    // Ring 0 gets no table, so ring l is found at Rtab[l - 1].
    for (int l = 1; l < CToR->RadiusCount(); ++l) Rtab.push_back(RadialTable(CToR->Radius[size_t(l)], frank));
}

int TRadialMoments::Extraction(const uint8_t* M, TFeatureData& fp) {
    if (frank <= 0 || !CToR) return 0;
    fp.Data.assign(size_t(VectorDim()), 0.0);
    TDoubleMatrix Re = CToR->CircleToRectM(M);
    // The sum must be taken now, because the transform below overwrites Re with the spectrum.
    double S = 0.0;
    for (const TDoubleVector& row : Re)
        for (double v : row) S += v;
    const int rings = static_cast<int>(Re.size());
    const int angles = CToR->SWidth;
    TDoubleMatrix Im(Re.size(), TDoubleVector(size_t(angles), 0.0));
    const int32_t log2n = FloorLog2(angles);
    for (int l = 0; l < rings; ++l) FFTInPlace(log2n, Re[size_t(l)].data(), Im[size_t(l)].data(), true);
    // The tables were made for the order at the last Init.
    const int tabled = Rtab.empty() ? 0 : static_cast<int>(Rtab.front().size()) - 1;
    size_t next = 0;
    // The order may have been raised since the last Init, so n stays within the tabled rows and
    // the ring count. Entries beyond that keep their 0 and the vector its full length.
    for (int n = 1; n <= std::min({frank, rings - 1, tabled}); ++n) {
        const size_t width = Rtab.front()[size_t(n)].size();
        for (size_t k = 0; k < width; ++k) {
            const int m = Repetition(n, int(k));
            double re = 0.0, im = 0.0;
            for (int l = 1; l < rings; ++l) {
                const double r = Rtab[size_t(l) - 1][size_t(n)][k];
                re += Re[size_t(l)][size_t(m)] * r;
                im += Im[size_t(l)][size_t(m)] * r;
            }
            fp.Data[next++] = Moment(n, m, re, im);
        }
    }
    // A black polar image has sum 0 and keeps its zeros instead of being divided.
    if (S != 0.0)
        for (double& v : fp.Data) v /= S;
    return static_cast<int>(fp.Data.size());
}

}  // namespace zentrel
