// Layout, filling and whole-content operations of the histogram. The read-only
// queries are in SimpleHistoQueries.cpp.

#include "core/numerics/SimpleHisto.h"

#include "platform/Exceptions.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace zentrel {

namespace {

// The first size values of V, or all of them for a negative size, without
// those that are not numbers.
template <typename T>
std::vector<T> LeadingNumbers(const std::vector<T>& V, int32_t size) {
    const size_t n = size < 0 ? V.size() : std::min(V.size(), static_cast<size_t>(size));
    std::vector<T> result;
    result.reserve(n);
    // The cut to size comes first and the filter second, so size counts positions in V: NaN, 1, 2
    // with size 2 leaves just 1.
    std::copy_if(V.begin(), V.begin() + static_cast<std::ptrdiff_t>(n), std::back_inserter(result),
                 [](T x) { return !std::isnan(x); });
    return result;
}

// Folds the numbers of v into lo and hi; false when v holds none and seeded is false.
template <typename T>
bool FoldRange(std::span<const T> v, T& lo, T& hi, bool seeded) {
    for (T x : v) {
        if (std::isnan(x)) continue;
        if (!seeded) {
            lo = hi = x;
            seeded = true;
        } else {
            lo = std::min(lo, x);
            hi = std::max(hi, x);
        }
    }
    return seeded;
}

// Smallest and largest element of a matrix: those of row 0 (0 and 0 when it
// holds no number), widened by every element of the other rows.
template <typename T>
void MatrixRange(const std::vector<std::vector<T>>& M, T& lo, T& hi) {
    lo = hi = 0;
    if (M.empty()) return;
    FoldRange<T>(M[0], lo, hi, false);
    for (size_t r = 1; r < M.size(); ++r) FoldRange<T>(M[r], lo, hi, true);
}

// Mean and sample standard deviation of every number of the matrix; 0 and 1
// for none, the value and 0 for one.
void MatrixMeanAndSD(const TDoubleMatrix& M, double& mean, double& sd) {
    double sum = 0.0;
    int64_t n = 0;
    for (const TDoubleVector& r : M) {
        for (double x : r) {
            if (std::isnan(x)) continue;
            sum += x;
            ++n;
        }
    }
    if (n == 0) {
        mean = 0.0;
        sd = 1.0;
        return;
    }
    mean = sum / static_cast<double>(n);
    double squares = 0.0;
    for (const TDoubleVector& r : M) {
        for (double x : r) {
            if (!std::isnan(x)) squares += (x - mean) * (x - mean);
        }
    }
    sd = n > 1 ? std::sqrt(squares / static_cast<double>(n - 1)) : 0.0;
}

template <typename T>
TSingleVector ToSingles(std::span<const T> v) {
    // A 32-bit float holds every integer exactly only up to 2^24, so larger inputs may be rounded
    // here, before the range and the bins are worked out.
    return TSingleVector(v.begin(), v.end());
}

}  // namespace

// ---- construction ----

TSimplehistogram::TSimplehistogram(const TIntVector& V, int32_t resolution) {
    const TSingleVector values = ToSingles<int32_t>(V);
    // CreateXScale returns false for a degenerate layout, where it has already put the number of
    // values into the bins; adding them as well would count them twice.
    if (CreateXScale(values, resolution, -1)) AddValues(values);
}

TSimplehistogram::TSimplehistogram(const std::vector<int64_t>& V, int32_t resolution) {
    const TSingleVector values = ToSingles<int64_t>(V);
    if (CreateXScale(values, resolution, -1)) AddValues(values);
}

TSimplehistogram::TSimplehistogram(const TSingleVector& V, int32_t maxpoints, int32_t size) {
    FillFromSingles(LeadingNumbers(V, size), maxpoints);
}

TSimplehistogram::TSimplehistogram(const TDoubleVector& V, int32_t maxpoints, int32_t size) {
    FillFromDoubles(LeadingNumbers(V, size), maxpoints);
}

TSimplehistogram::TSimplehistogram(const uint8_t* s, int32_t size, int32_t maxpoints) {
    FillFromSingles(ToSingles<uint8_t>({s, static_cast<size_t>(std::max(size, 0))}), maxpoints);
}

TSimplehistogram::TSimplehistogram(const float* s, int32_t size, int32_t maxpoints) {
    FillFromSingles(TSingleVector(s, s + std::max(size, 0)), maxpoints);
}

TSimplehistogram::TSimplehistogram(const TDoubleMatrix& M, int32_t maxpoints) {
    FillFromMatrix(M, maxpoints);
}

TSimplehistogram::TSimplehistogram(const TSingleMatrix& M, int32_t maxpoints) {
    FillFromMatrix(M, maxpoints);
}

TSimplehistogram::TSimplehistogram(const TDoubleMatrix& M, double Sigma, int32_t maxpoints) {
    double mean = 0.0, sd = 0.0;
    MatrixMeanAndSD(M, mean, sd);
    // Sigma is a multiplier here: mean 10, deviation 2 and Sigma 3 give the range 4..16.
    FillBetween(M, mean - Sigma * sd, mean + Sigma * sd, maxpoints);
}

TSimplehistogram::TSimplehistogram(const TDoubleMatrix& M, double Minx, double Maxx,
                                   int32_t maxpoints) {
    FillBetween(M, Minx, Maxx, maxpoints);
}

TSimplehistogram::TSimplehistogram(const TDoubleVector& V, double Minx, double Maxx,
                                   int32_t maxpoints) {
    FillBetween({V}, Minx, Maxx, maxpoints);
}

TSimplehistogram::TSimplehistogram(float VMin, float VMax, int32_t NPoints) {
    CreateXScale(VMin, VMax, NPoints);
}

TSimplehistogram TSimplehistogram::CreateGaussian(double Mean, double Sigma, double NSigma,
                                                  int32_t maxpoints) {
    return MakeGaussian<TSimplehistogram>(Mean, Sigma, NSigma, maxpoints);
}

TSimplehistogram TSimplehistogram::CreateWithIndices(const TDoubleVector& V, int32_t maxpoints) {
    return MakeWithIndices<TSimplehistogram>(V, maxpoints);
}

TSimplehistogram TSimplehistogram::CreateWithIndices(const TWordVector& V, int32_t maxpoints) {
    return CreateWithIndices(TDoubleVector(V.begin(), V.end()), maxpoints);
}

// The members are listed by hand, so a newly added field needs its own line here; otherwise a
// clone silently gets that field's default value.
TSimplehistogram::TSimplehistogram(const TSimplehistogram& other)
    : scale(other.scale),
      fstep(other.fstep),
      halfstep(other.halfstep),
      delta(other.delta),
      HistoPoints(other.HistoPoints),
      Shadow(other.Shadow),
      fFullShift(other.fFullShift),
      Indices(other.Indices),
      xmax(other.xmax),
      xmin(other.xmin),
      SumX(other.SumX),
      Total(other.Total),
      YSigma(other.YSigma),
      MaxY(other.MaxY),
      Xvalue(other.Xvalue),
      Yvalue(other.Yvalue),
      Derivative(other.Derivative),
      ProbMaxInd(other.ProbMaxInd),
      LeftSigma(other.LeftSigma),
      RightSigma(other.RightSigma),
      Tag(other.Tag),
      col(other.col),
      row(other.row) {}

std::unique_ptr<TSimplehistogram> TSimplehistogram::Clone() const {
    return std::unique_ptr<TSimplehistogram>(new TSimplehistogram(*this));
}

void TSimplehistogram::FillFromSingles(const TSingleVector& V, int32_t maxpoints) {
    if (CreateXScale(V, maxpoints, -1)) AddValues(V);
    EndUpdate();
}

void TSimplehistogram::FillFromDoubles(const TDoubleVector& V, int32_t maxpoints) {
    if (CreateXScale(V, maxpoints, -1)) AddValues(V);
    EndUpdate();
}

// Fixed layout over the range of the matrix (in its own precision), then every element.
template <typename T>
void TSimplehistogram::FillFromMatrix(const std::vector<std::vector<T>>& M, int32_t maxpoints) {
    T lo = 0, hi = 0;
    MatrixRange(M, lo, hi);
    CreateXScale(lo, hi, maxpoints);
    for (const std::vector<T>& r : M) AddValues(r);
    EndUpdate();
}

void TSimplehistogram::FillBetween(const TDoubleMatrix& M, double lo, double hi,
                                   int32_t maxpoints) {
    CreateXScale(lo, hi, maxpoints);
    for (const TDoubleVector& r : M) {
        for (double x : r) {
            // Without this test, values outside the range would pile up in the end bins. A value
            // that is not a number fails both comparisons.
            if (lo <= x && x <= hi) AddValue(x);
        }
    }
    EndUpdate();
}

void TSimplehistogram::FillGaussian(double Mean, double Sigma, double NSigma, int32_t maxpoints) {
    // Sigma is a divisor in the other branch, so one this close to 0 gives a spike of three
    // points, one unit apart, instead of a curve.
    if (std::abs(Sigma) <= 1e-12) {
        HistoPoints = maxpoints;
        Xvalue = {Mean - 1, Mean, Mean + 1};
        Yvalue = {0, 1, 0};
        xmin = Mean - 1;
        xmax = Mean + 1;
        scale = 1;
    } else {
        CreateXScale(Mean - Sigma * NSigma, Mean + Sigma * NSigma, maxpoints);
        for (size_t i = 0; i < Xvalue.size(); ++i) {
            const double z = (Xvalue[i] - Mean) / Sigma;
            Yvalue[i] = std::exp(-0.5 * z * z);
        }
    }
    // MaxY is the height of the curve, not of the tallest bin: two bins over Mean -/+ 1 Sigma have
    // their centres half a Sigma away and hold exp(-0.125), about 0.88.
    MaxY = 1;
}

void TSimplehistogram::FillWithIndices(const TDoubleVector& V, int32_t maxpoints) {
    // A degenerate layout returns with Indices unset, so a reader has to test for the lists first.
    if (!CreateXScale(V, maxpoints, -1)) return;
    // The lists must exist before the first AddValue, which appends an index just when it finds
    // them. Skipped values do not disturb the numbering, since i is the position in V.
    Indices.emplace();
    Indices->reserve(Xvalue.size());
    for (double centre : Xvalue) Indices->emplace_back(centre);
    for (size_t i = 0; i < V.size(); ++i) AddValue(static_cast<int32_t>(i), V[i]);
}

// ---- layout ----

void TSimplehistogram::CreateXScale(double x_min, double x_max, int32_t maxpoints) {
    if (maxpoints < 1) {
        throw Exception(QStringLiteral("Histogram: a layout needs at least one bin, not %1")
                            .arg(maxpoints));
    }
    HistoPoints = maxpoints;
    Yvalue.resize(static_cast<size_t>(maxpoints));
    Xvalue.resize(static_cast<size_t>(maxpoints));
    xmin = x_min;
    xmax = x_max;
    delta = x_max - x_min;
    // For 0..10 and 5 bins the step is 2, the half step 1, the scale 0.5 and the centres are 1, 3,
    // 5, 7, 9.
    fstep = delta / maxpoints;
    halfstep = fstep / 2;
    // Equal bounds would make 1 / fstep infinite. With scale 1 a value at xmin gets position -0.5
    // and so bin 0.
    if (fstep == 0) {
        scale = 1;
        return;
    }
    scale = 1 / fstep;
    for (size_t i = 0; i < Xvalue.size(); ++i) {
        Xvalue[i] = xmin + fstep * (static_cast<double>(i) + 0.5);
    }
}

void TSimplehistogram::CreateXScale(float x_min, float x_max, int32_t maxpoints) {
    CreateXScale(static_cast<double>(x_min), static_cast<double>(x_max), maxpoints);
}

bool TSimplehistogram::CreateXScale(const TSingleVector& V, int32_t maxpoints, int32_t size) {
    HistoPoints = maxpoints;
    const TSingleVector values = LeadingNumbers(V, size);
    float lo = 0.0f, hi = 0.0f;
    if (!FoldRange<float>(values, lo, hi, false)) {
        Xvalue = {0, 1};
        Yvalue = {0, 0};
        fstep = 1;
        return false;
    }
    if (lo != hi) {
        CreateXScale(lo, hi, HistoPoints);
        return true;
    }
    // All numbers are equal here, and their count goes straight into the middle bin: four times 7
    // gives centres 6, 7, 8 and contents 0, 4, 0. Put is bypassed, so Total, SumX and MaxY do not
    // include them until GetStats derives the totals from the bins.
    const double centre = lo;
    Xvalue = {centre - 1, centre, centre + 1};
    Yvalue = {0, static_cast<double>(values.size()), 0};
    xmin = centre - 1;
    xmax = centre + 1;
    return false;
}

bool TSimplehistogram::CreateXScale(const TDoubleVector& V, int32_t maxpoints, int32_t size) {
    HistoPoints = maxpoints;
    const TDoubleVector values = LeadingNumbers(V, size);
    double lo = 0.0, hi = 0.0;
    FoldRange<double>(values, lo, hi, false);
    // Set before the test, so a degenerate layout also gets its bounds and a step of 0; without
    // numbers all three are 0.
    xmin = lo;
    xmax = hi;
    fstep = hi - lo;
    if (lo != hi) {
        CreateXScale(lo, hi, HistoPoints);
        return true;
    }
    Xvalue = {values.empty() ? 0.0 : values[0]};
    Yvalue = {static_cast<double>(values.size())};
    return false;
}

// ---- filling ----

int32_t TSimplehistogram::BinAt(double p) const {
    const int32_t last = Count() - 1;
    // Tested first, because a position that is not a number fails both comparisons below and would
    // end up in the last bin.
    if (std::isnan(p) || last < 0) return -1;
    if (p < 0) return 0;
    // With xmin 0, scale 0.5 and 5 bins, X = 4 has position 1.5 and goes to bin 1, while X = 9.5
    // has 4.25 and goes to bin 4. Comparing before the cast keeps out positions too large for an
    // int32_t.
    return p < last ? static_cast<int32_t>(p) : last;
}

void TSimplehistogram::Put(int32_t bin, double X) {
    double& y = Yvalue[static_cast<size_t>(bin)];
    y += 1;
    MaxY = std::max(MaxY, y);
    Total += 1;
    SumX += X;
}

void TSimplehistogram::AddValue(float X) {
    // The subtraction is done in double and the position is then rounded to float: 2.99999999
    // becomes 3 and lands one bin higher than in the double form.
    const float p = static_cast<float>((static_cast<double>(X) - xmin) * scale - 0.5);
    const int32_t bin = BinAt(p);
    if (bin >= 0) Put(bin, X);
}

void TSimplehistogram::AddValue(double X) {
    const int32_t bin = BinAt((X - xmin) * scale - 0.5);
    if (bin >= 0) Put(bin, X);
}

void TSimplehistogram::AddValue(int32_t Index, double X) {
    const int32_t bin = BinAt((X - xmin) * scale - 0.5);
    if (bin < 0) return;
    Put(bin, X);
    // A later CreateXScale can leave more bins than lists, hence the size check; a value in such a
    // bin is counted, but its index is not recorded.
    if (Indices && static_cast<size_t>(bin) < Indices->size()) {
        (*Indices)[static_cast<size_t>(bin)].Items.push_back(Index);
    }
}

// YSigma stays as it was, so EndUpdate has to follow once the last values are in.
void TSimplehistogram::AddValues(const TDoubleVector& X) {
    for (double x : X) AddValue(x);
}

void TSimplehistogram::AddValues(const TSingleVector& X) {
    for (float x : X) AddValue(x);
}

namespace {

// The elements Start..Stop of X that exist.
template <typename T>
std::span<const T> Slice(const std::vector<T>& X, int32_t Start, int32_t Stop) {
    // For five elements, -2..9 becomes 0..4; an empty X makes last -1 and yields an empty span.
    // The span borrows X and must not outlive it.
    const int64_t first = std::max<int64_t>(Start, 0);
    const int64_t last = std::min<int64_t>(Stop, static_cast<int64_t>(X.size()) - 1);
    if (last < first) return {};
    return std::span<const T>(X).subspan(static_cast<size_t>(first),
                                         static_cast<size_t>(last - first + 1));
}

}  // namespace

void TSimplehistogram::AddValues(const TDoubleVector& X, int32_t Start, int32_t Stop) {
    for (double x : Slice(X, Start, Stop)) AddValue(x);
}

void TSimplehistogram::AddValues(const TSingleVector& X, int32_t Start, int32_t Stop) {
    for (float x : Slice(X, Start, Stop)) AddValue(x);
}

// ---- whole contents ----

void TSimplehistogram::EndUpdate() {
    const size_t n = Yvalue.size();
    if (n <= 1) {
        YSigma = 0;
        return;
    }
    double sum = 0.0;
    for (size_t i = 1; i < n; ++i) {
        const double d = Yvalue[i] - Yvalue[i - 1];
        sum += d * d;
    }
    // Just the differences between neighbours count, so a slowly changing shape adds little. The
    // difference of two independent values has twice the variance of one, hence the 2. Contents 1,
    // 3, 2 have differences 2 and -1, so the result is the root of 5 / 4, about 1.12.
    YSigma = std::sqrt(sum / (2.0 * static_cast<double>(n - 1)));
}

void TSimplehistogram::GetStats() {
    // SumX is built from bin centres here but from the values themselves in Put, so Average may
    // change slightly after this call. As maxY starts at 0, MaxY never becomes negative.
    double sumX = 0.0, sumY = 0.0, maxY = 0.0;
    for (size_t i = 0; i < Yvalue.size(); ++i) {
        sumX += Xvalue[i] * Yvalue[i];
        sumY += Yvalue[i];
        maxY = std::max(maxY, Yvalue[i]);
    }
    SumX = sumX;
    MaxY = maxY;
    Total = RoundToInt32(sumY);
}

void TSimplehistogram::Reset() {
    Total = 0;
    YSigma = 0;
    MaxY = 0;
    SumX = 0;
    std::fill(Yvalue.begin(), Yvalue.end(), 0.0);
}

void TSimplehistogram::Shift(int32_t n) {
    if (Count() < 2) return;
    // The copy is taken at the first shift and again when the number of bins has changed. Each
    // shift starts from it and not from the current bins: 1, 2, 3 shifted by 1 gives 0, 1, 2, and
    // a further shift by -1 gives 1, 2, 3 again.
    if (Shadow.size() != Yvalue.size()) {
        Shadow = Yvalue;
        fFullShift = 0;
    }
    fFullShift = static_cast<int32_t>(
        std::clamp<int64_t>(int64_t{fFullShift} + n, INT32_MIN, INT32_MAX));
    std::fill(Yvalue.begin(), Yvalue.end(), 0.0);
    const int64_t bins = static_cast<int64_t>(Yvalue.size());
    for (int64_t i = 0; i < bins; ++i) {
        const int64_t j = i + fFullShift;
        if (j >= 0 && j < bins) Yvalue[static_cast<size_t>(j)] = Shadow[static_cast<size_t>(i)];
    }
    GetStats();
    EndUpdate();
}

void TSimplehistogram::SetFullShift(int32_t value) {
    // Shift takes a relative amount, so with a total shift of 3 in place a value of 5 asks for 2
    // more. The difference is formed in 64 bits, as it can exceed an int32_t.
    Shift(static_cast<int32_t>(
        std::clamp<int64_t>(int64_t{value} - fFullShift, INT32_MIN, INT32_MAX)));
}

// ---- properties ----

float TSimplehistogram::Average() const {
    return Total == 0 ? 0.0f : static_cast<float>(SumX / Total);
}

float TSimplehistogram::GetBinLeft(int32_t i) const {
    // i is not checked and must be below Count(). A degenerate layout on a fresh histogram leaves
    // halfstep at 0, so both edges then equal the centre.
    return static_cast<float>(Xvalue[static_cast<size_t>(i)] - halfstep);
}

float TSimplehistogram::GetBinRight(int32_t i) const {
    return static_cast<float>(Xvalue[static_cast<size_t>(i)] + halfstep);
}

}  // namespace zentrel
