// The analysis histogram's named constructors, equal-count layout, percentile,
// threshold, Gaussian fits, k-means, smoothing and curve mapping. The
// probability forms are in HistogrmProbability.cpp, the populations in
// HistogrmPopulations.cpp.

#include "core/numerics/Histogrm.h"

#include <algorithm>
#include <cmath>

#include "core/numerics/Gaussdecomposition.h"
#include "core/numerics/NumericTools.h"
#include "core/numerics/SignalHelpers.h"
#include "platform/Rounding.h"

namespace zentrel {

namespace {

// The first size values of V (all for a negative size) that are numbers.
TSingleVector LeadingNumbers(const TSingleVector& V, int32_t size) {
    const size_t n = size < 0 ? V.size() : std::min(V.size(), static_cast<size_t>(size));
    TSingleVector result;
    result.reserve(n);
    std::copy_if(V.begin(), V.begin() + static_cast<std::ptrdiff_t>(n), std::back_inserter(result),
                 [](float x) { return !std::isnan(x); });
    return result;
}

// Cuts the sorted values into groups of per values, a run of equal values that
// opens a group staying whole: X the group's mean, Y its values per unit of
// the sorted values' scale (its size when its values are equal).
void CutIntoGroups(const TSingleVector& sorted, size_t per, TDoubleVector& X, TDoubleVector& Y) {
    X.clear();
    Y.clear();
    for (size_t start = 0; start < sorted.size();) {
        size_t end = start;
        float sum = 0.0f;
        while (end < sorted.size() && (end - start < per || sorted[end] == sorted[start]))
            sum += sorted[end++];
        const float size = static_cast<float>(end - start);
        const float first = sorted[start], last = sorted[end - 1];
        X.push_back(sum / size);
        Y.push_back(last != first ? size / (last - first + 1.0f) : size);
        start = end;
    }
}

}  // namespace

Thistogram Thistogram::CreateGaussian(double Mean, double Sigma, double NSigma,
                                      int32_t maxpoints) {
    return MakeGaussian<Thistogram>(Mean, Sigma, NSigma, maxpoints);
}

Thistogram Thistogram::CreateWithIndices(const TDoubleVector& V, int32_t maxpoints) {
    return MakeWithIndices<Thistogram>(V, maxpoints);
}

Thistogram Thistogram::CreateWithIndices(const TWordVector& V, int32_t maxpoints) {
    return CreateWithIndices(TDoubleVector(V.begin(), V.end()), maxpoints);
}

std::unique_ptr<TSimplehistogram> Thistogram::Clone() const {
    return std::unique_ptr<TSimplehistogram>(new Thistogram(*this));
}

// Values without spread form one group whose X is their value: mapping the
// group back through the degenerate scale would give a wrong value or none.
void Thistogram::CreateEqHisto(const TSingleVector& V, int32_t size, int32_t BinsNumber) {
    TSingleVector values = LeadingNumbers(V, size);
    const int32_t n = static_cast<int32_t>(values.size());
    int32_t per = BinsNumber > 0 ? n / BinsNumber : 0;
    if (per <= 1) {
        const TSimplehistogram plain(values, BinsNumber);
        Xvalue = plain.Xvalue;
        Yvalue = plain.Yvalue;
    } else {
        if (n % BinsNumber != 0) ++per;
        float lo = 0.0f, hi = 0.0f, factor = 0.0f, minimum = 0.0f;
        MinMaxSingleVector(values, lo, hi, false);
        ScaleVectorToRangeS(values, 0.0f, static_cast<float>(BinsNumber), factor, minimum);
        QuickSortSingles(values, 0, n - 1);
        CutIntoGroups(values, static_cast<size_t>(per), Xvalue, Yvalue);
        for (double& x : Xvalue) x = lo != hi ? x / factor + minimum : minimum;
        Yvalue = NormalizeToSum(Yvalue, n);
    }
    EndUpdate();
}

float Thistogram::Percentile(float p, int32_t* Index) const {
    const double q = QuantilePosition(Yvalue, p);
    if (Index) *Index = RoundToInt32(q);
    return static_cast<float>(xmin + (q + 0.5) * fstep);
}

// The median bin is kept inside the bins: contents with negative values can
// put their median position half a bin beyond the last one.
float Thistogram::GuessThreshold() const {
    const int32_t count = Count();
    if (count == 0) return 0.0f;
    int32_t c = 0;
    Percentile(0.5f, &c);
    c = std::clamp(c, 0, count - 1);
    const TDoubleVector S = GaussianSmooth(Yvalue, count / 100.0);
    int32_t right = c;
    while (right >= 1 && right <= count - 2 && S[right + 1] < static_cast<float>(S[right]))
        ++right;
    int32_t left = c;
    while (left >= 1 && left <= count - 2 && S[left - 1] < S[left]) --left;
    c = S[left] > S[right] ? right : left;
    float result = static_cast<float>(Xvalue[c]);
    if (c >= 1 && c <= count - 2) {
        const TDoubleVector upper(Yvalue.begin() + c, Yvalue.end());
        result += static_cast<float>(fstep * (QuantilePosition(upper, 0.025) + 0.5));
    }
    return result;
}

bool Thistogram::FitTwoGauss(double& NegMean, double& NegSigma, double& NegAmpl,
                             double& PosMean, double& PosSigma, double& PosAmpl) const {
    NegMean = NegSigma = NegAmpl = PosMean = PosSigma = PosAmpl = 0.0;
    TGaussList list = FitTwoGaussians(*this);
    if (list.Count() != 2) return false;
    list.SortByB();
    NegMean = list[0].B;
    NegAmpl = list[0].A;
    NegSigma = list[0].Sigma();
    PosMean = list[1].B;
    PosAmpl = list[1].A;
    PosSigma = list[1].Sigma();
    return true;
}

double Thistogram::FitStainIndex(double& NegMean, double& NegSigma, double& PosMean,
                                 double& PosSigma) const {
    double negAmpl = 0.0, posAmpl = 0.0;
    if (!FitTwoGauss(NegMean, NegSigma, negAmpl, PosMean, PosSigma, posAmpl)) return 0.0;
    return NegSigma > 0.0 ? (PosMean - NegMean) / (2.0 * NegSigma) : 0.0;
}

TMeanStddevVector Thistogram::KMeans(int32_t k, bool RefineResult) const {
    return HistogramKMeans(Yvalue, k, RefineResult);
}

void Thistogram::Smooth() { Yvalue = GaussianSmooth(Yvalue, 1.0); }

TIntVector Thistogram::PutInRect(const TRect& ar, const TDoubleVector& Yv, double maxY) {
    const int64_t W = std::abs(ar.Width()), H = std::abs(ar.Height());
    const int64_t b = static_cast<int64_t>(Yv.size());
    if (b <= 1 || W <= 1 || H <= 1) return {};
    const int64_t g = ((b + W - 1) / W + 1) / 2;
    TDoubleVector columns(static_cast<size_t>(W));
    for (int64_t i = 0; i < W; ++i) {
        const int64_t f = Round(static_cast<double>(b - 1) / static_cast<double>(W - 1) *
                                static_cast<double>(i));
        double sum = 0.0;
        for (int64_t j = std::max<int64_t>(0, f - g); j <= std::min(b - 1, f + g); ++j) sum += Yv[j];
        columns[i] = sum / static_cast<double>(2 * g + 1);
    }
    if (maxY <= 0.0) maxY = DoubleVectorMax(columns);
    const double s = maxY > 0.0 ? static_cast<double>(H - 1) / maxY : 0.0;
    const int32_t bottom = ar.Normalized().Bottom;
    TIntVector result(columns.size());
    for (size_t i = 0; i < columns.size(); ++i)
        result[i] = RoundToInt32(static_cast<double>(bottom) - 1.0 - columns[i] * s);
    return result;
}

TIntVector Thistogram::PutInRect(const TRect& ar, const TDoubleVector& Yv) {
    return PutInRect(ar, Yv, DoubleVectorMax(Yv));
}

TIntVector Thistogram::PutInRect(const TRect& ar) const { return PutInRect(ar, Yvalue); }

}  // namespace zentrel
