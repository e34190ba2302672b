// Read-only queries of the histogram: statistics over ranges of bins, trimmed
// coefficients of variation, interpolation, rescaling and equalisation. None
// of them reads outside the bins, whatever range it is given.

#include "core/numerics/SimpleHisto.h"

#include "platform/Exceptions.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <cmath>

namespace zentrel {

namespace {

// Sigma / mean when the mean is positive, else the mean.
double RelativeSigma(double mean, double sigma) {
    return mean > 0 ? sigma / mean : mean;
}

// True when the mean of a window is not finite although its contents give
// no reason: finite contents that overflow, or infinities that cancel.
bool AveragingFailed(const TDoubleVector& y, int32_t lo, int32_t hi, double mean) {
    if (std::isfinite(mean)) return false;
    bool anyNaN = false, anyInf = false;
    for (int32_t i = lo; i <= hi; ++i) {
        anyNaN = anyNaN || std::isnan(y[static_cast<size_t>(i)]);
        anyInf = anyInf || std::isinf(y[static_cast<size_t>(i)]);
    }
    // Infinite contents alone explain an infinite mean, so that case is no failure. Contents of
    // 1e308 and 1e308 overflow to infinity with no infinity among them and do count, as do +inf
    // and -inf, whose sum is not a number.
    return !anyNaN && (std::isnan(mean) || !anyInf);
}

// The contents averaged to n points; checked reports overflowing windows.
template <typename T>
std::vector<T> RescaleTo(const TDoubleVector& y, int32_t n, bool checked) {
    std::vector<T> result(static_cast<size_t>(std::max(n, 0)), T(0));
    const int32_t count = static_cast<int32_t>(y.size());
    // One point would make the divisor n - 1 zero, so it takes the first bin's content as it
    // stands, without averaging.
    if (n == 1) {
        result[0] = count > 0 ? static_cast<T>(y[0]) : T(0);
        return result;
    }
    const double last = count - 1;
    for (int32_t a = 0; a < n; ++a) {
        // Windows include both ends, so neighbouring ones can share a bin. With 5 bins and n = 3
        // they are 0..2, 2..4 and 4..4; the min on the upper end cuts the last one, which would
        // otherwise run to 6.
        const int32_t lo = RoundToInt32(a * last / (n - 1));
        const int32_t hi = std::min(RoundToInt32((a + 1.0) * last / (n - 1)), count - 1);
        if (hi < lo) continue;
        double sum = 0.0;
        for (int32_t i = lo; i <= hi; ++i) sum += y[static_cast<size_t>(i)];
        const double mean = sum / (hi - lo + 1);
        if (checked && AveragingFailed(y, lo, hi, mean)) {
            Assert(false, QStringLiteral("Histo RescaleD overflow"));
        }
        result[static_cast<size_t>(a)] = static_cast<T>(mean);
    }
    return result;
}

}  // namespace

// Gives the run of bins with x1 <= X <= x2, both ends included, and relies on ascending Xvalue
// because it stops at the first bin above x2. Positions 1, 2, 3, 4 with limits 1.5 and 3 give i1 =
// 1, i2 = 2. No match gives i2 = i1 - 1, so a caller's loop from i1 to i2 does nothing. Reversed
// limits are not swapped here.
void TSimplehistogram::BinRange(double x1, double x2, int32_t& i1, int32_t& i2) const {
    const int32_t n = Count();
    i1 = 0;
    while (i1 < n && !(x1 <= Xvalue[static_cast<size_t>(i1)])) ++i1;
    if (i1 == n) {
        i2 = n - 1;
        return;
    }
    i2 = i1 - 1;
    while (i2 + 1 < n && Xvalue[static_cast<size_t>(i2 + 1)] <= x2) ++i2;
}

// Tests each bin by itself, so it does not depend on the order of Xvalue. The first of equal
// maxima wins. When no bin lies in the range the result is 0 and x0 stays at x1.
double TSimplehistogram::IntervalMax(double x1, double x2, double& x0) const {
    double best = 0.0;
    bool found = false;
    x0 = x1;
    for (size_t i = 0; i < Xvalue.size(); ++i) {
        if (!(x1 <= Xvalue[i] && Xvalue[i] <= x2)) continue;
        // The found flag, not the starting 0, decides the first candidate, so a range holding only
        // negative contents still reports its true maximum.
        if (!found || Yvalue[i] > best) {
            best = Yvalue[i];
            x0 = Xvalue[i];
            found = true;
        }
    }
    return best;
}

double TSimplehistogram::IntervalAverage(double x1, double x2) const {
    int32_t i1 = 0, i2 = 0;
    BinRange(x1, x2, i1, i2);
    double w = 0.0, a = 0.0;
    for (int32_t i = i1; i <= i2; ++i) {
        w += Yvalue[static_cast<size_t>(i)];
        a += Xvalue[static_cast<size_t>(i)] * Yvalue[static_cast<size_t>(i)];
    }
    // A zero weight cannot be a divisor; an empty range therefore returns 0.
    return w == 0 ? a : a / w;
}

// Weighted mean and deviation in a single pass, updating both bin by bin. Contents act as counts:
// x = 1 with content 2 and x = 4 with content 1 give mean 2, s = 6 and Sigma = sqrt(6 / 2), about
// 1.73. Indices beyond the bins are clamped.
double TSimplehistogram::IntervalAverageAndSigma(int32_t n1, int32_t n2, double& Sigma) const {
    double mean = 0.0, w = 0.0, s = 0.0;
    const int32_t last = std::min(n2, Count() - 1);
    for (int32_t i = std::max(n1, 0); i <= last; ++i) {
        const double y = Yvalue[static_cast<size_t>(i)];
        // Skipping contents of 0 or less keeps w positive, so the division by w below is defined.
        if (y <= 0) continue;
        const double x = Xvalue[static_cast<size_t>(i)];
        w += y;
        const double next = mean + y / w * (x - mean);
        // Needs the mean from before and after this bin, so mean may only be overwritten after
        // this line.
        s += y * (x - mean) * (x - next);
        mean = next;
    }
    Sigma = w > 1 ? std::sqrt(s / (w - 1)) : 0.0;
    return mean;
}

double TSimplehistogram::IntervalAverageAndSigma(double x1, double x2, double& Sigma) const {
    Sigma = 0;
    if (x1 > x2) std::swap(x1, x2);
    int32_t i1 = 0, i2 = 0;
    BinRange(x1, x2, i1, i2);
    // The int32_t arguments select the overload that takes bin indices; passing doubles here would
    // make the function call itself without end.
    return IntervalAverageAndSigma(i1, i2, Sigma);
}

// Same divisor w - 1 as IntervalAverageAndSigma, but computed in two passes and with negative
// contents included, so the two can differ on a histogram that holds negative bins.
double TSimplehistogram::IntervalAverageAndSigma1(int32_t n1, int32_t n2, double& Sigma) const {
    Sigma = 0;
    const int32_t first = std::max(n1, 0);
    const int32_t last = std::min(n2, Count() - 1);
    double w = 0.0, a = 0.0;
    for (int32_t i = first; i <= last; ++i) {
        w += Yvalue[static_cast<size_t>(i)];
        a += Xvalue[static_cast<size_t>(i)] * Yvalue[static_cast<size_t>(i)];
    }
    if (w <= 1) return a;
    const double mean = a / w;
    double s = 0.0;
    for (int32_t i = first; i <= last; ++i) {
        const double d = Xvalue[static_cast<size_t>(i)] - mean;
        s += d * d * Yvalue[static_cast<size_t>(i)];
    }
    Sigma = std::sqrt(s / (w - 1));
    return mean;
}

double TSimplehistogram::CV(double x1, double x2) const {
    double sigma = 0.0;
    const double mean = IntervalAverageAndSigma(x1, x2, sigma);
    // Divides by the absolute mean, so the ratio stays non-negative for negative positions, unlike
    // RelativeSigma, which hands back a mean that is not positive.
    return mean == 0 ? 0.0 : sigma / std::abs(mean);
}

// The sums build up directly in the output arguments, so the caller must pass three distinct
// variables. Variance is the squared deviation; no root is taken.
void TSimplehistogram::IntervalStats(double x1, double x2, double& aCount, double& Mean,
                                     double& Variance) const {
    aCount = 0;
    Mean = 0;
    Variance = 0;
    int32_t i1 = 0, i2 = 0;
    BinRange(x1, x2, i1, i2);
    for (int32_t i = i1; i <= i2; ++i) {
        aCount += Yvalue[static_cast<size_t>(i)];
        Mean += Xvalue[static_cast<size_t>(i)] * Yvalue[static_cast<size_t>(i)];
    }
    // At a count of 1 or less there is no positive divisor aCount - 1: Variance stays 0 and Mean
    // keeps the undivided sum of position times content.
    if (aCount <= 1) return;
    Mean /= aCount;
    for (int32_t i = i1; i <= i2; ++i) {
        const double d = Xvalue[static_cast<size_t>(i)] - Mean;
        Variance += d * d * Yvalue[static_cast<size_t>(i)];
    }
    Variance /= aCount - 1;
}

// Finds the bins by arithmetic instead of a search, which presumes evenly spaced positions. Limits
// snap to the nearest bin: with 11 bins at 0..10, limits 2.4 and 4.6 count bins 2..5, whereas
// BinRange would give 3..4.
double TSimplehistogram::IntervalCount(double x1, double x2) const {
    const int32_t n = Count();
    if (n <= 0 || Total == 0) return 0;
    const double first = Xvalue.front(), last = Xvalue.back();
    // Without a distance between the first and last position the index formula would divide by
    // zero.
    if (n == 1 || first == last) return Yvalue[0];
    const double a = std::max(first, x1), b = std::min(last, x2);
    const double r1 = std::nearbyint((n - 1) * (a - first) / (last - first));
    const double r2 = std::nearbyint((n - 1) * (b - first) / (last - first));
    if (!(r2 >= r1) || r1 > n - 1 || r2 < 0) return 0;
    const int32_t i2 = static_cast<int32_t>(std::min(r2, n - 1.0));
    double sum = 0.0;
    for (int32_t i = static_cast<int32_t>(std::max(r1, 0.0)); i <= i2; ++i) {
        sum += Yvalue[static_cast<size_t>(i)];
    }
    return sum;
}

double TSimplehistogram::IntervalPercent(double x1, double x2) const {
    return Total == 0 ? 0.0 : IntervalCount(x1, x2) * 100 / Total;
}

void TSimplehistogram::GetInterval(double x1, double x2, TDoubleVector& x0,
                                   TDoubleVector& y0) const {
    x0.clear();
    y0.clear();
    int32_t i1 = 0, i2 = 0;
    BinRange(x1, x2, i1, i2);
    if (i2 < i1) return;
    x0.assign(Xvalue.begin() + i1, Xvalue.begin() + i2 + 1);
    y0.assign(Yvalue.begin() + i1, Yvalue.begin() + i2 + 1);
}

// Unrolls the bins into single values, each position repeated as often as its rounded content;
// negative contents add nothing. Positions 5, 6, 7 with contents 2, 0, 1 give 0, 5, 5, 7. The
// leading 0 is not data, so values start at index 1. The result is ascending only because Xvalue
// is.
TDoubleVector TSimplehistogram::GetSortedValues(double x1, double x2) const {
    int32_t i1 = 0, i2 = 0;
    BinRange(x1, x2, i1, i2);
    size_t n = 0;
    for (int32_t i = i1; i <= i2; ++i) {
        n += static_cast<size_t>(std::max(RoundToInt32(Yvalue[static_cast<size_t>(i)]), 0));
    }
    TDoubleVector result;
    result.reserve(n + 1);
    result.push_back(0);
    for (int32_t i = i1; i <= i2; ++i) {
        const int32_t k = std::max(RoundToInt32(Yvalue[static_cast<size_t>(i)]), 0);
        result.insert(result.end(), static_cast<size_t>(k), Xvalue[static_cast<size_t>(i)]);
    }
    return result;
}

double TSimplehistogram::AutoCV(double percent, int32_t& n1, int32_t& n2) const {
    const int32_t n = Count();
    const double ends = n > 0 ? Yvalue.front() + Yvalue.back() : 0.0;
    // The percentage applies to the content without the two end bins and is split evenly between
    // both sides: 10 percent of Total 1000 with 100 in the end bins gives 45 per side.
    const double t = percent / 200 * (Total - ends);
    double s = 0.0;
    for (n1 = 1; n1 < n; ++n1) {
        s += Yvalue[static_cast<size_t>(n1)];
        if (s >= t) {
            if (s - t > t - s + Yvalue[static_cast<size_t>(n1 - 1)]) --n1;
            break;
        }
    }
    s = 0.0;
    for (n2 = n - 2; n2 >= 0; --n2) {
        s += Yvalue[static_cast<size_t>(n2)];
        if (s >= t) {
            if (s - t > t - s + Yvalue[static_cast<size_t>(n2 + 1)]) ++n2;
            break;
        }
    }
    // Also catches a threshold that was never reached, where n1 has run to n or n2 to -1, so
    // neither is used as an index. The caller still receives these values.
    if (n2 <= n1) return 0;
    double sigma = 0.0;
    const double mean = IntervalAverageAndSigma(n1, n2, sigma);
    return RelativeSigma(mean, sigma);
}

double TSimplehistogram::AutoCV(double percent, double& x1, double& x2) const {
    int32_t n1 = 0, n2 = 0;
    const double result = AutoCV(percent, n1, n2);
    // x1 and x2 keep the caller's values when the trimmed range is empty or a single bin.
    if (n1 < n2) {
        x1 = Xvalue[static_cast<size_t>(n1)];
        x2 = Xvalue[static_cast<size_t>(n2)];
    }
    return result;
}

// Trims one shared allowance t from whichever end currently has the smaller content, the right one
// on a tie. Inner contents 1, 4, 9, 3, 2 at 20 percent give t = 3.8: the 1 and the 2 go, and
// adding the 3 would reach 6, so that bin stays and 4, 9, 3 remain. With fewer than three bins x1
// and x2 are left untouched.
double TSimplehistogram::AutoCVSimm(double percent, double& x1, double& x2) const {
    const int32_t n = Count();
    if (n < 3) return 0;
    const double t = percent / 100 * (Total - Yvalue.front() - Yvalue.back());
    int32_t n1 = 1, n2 = n - 2;
    double s = 0.0;
    while (n1 < n2) {
        if (Yvalue[static_cast<size_t>(n2)] > Yvalue[static_cast<size_t>(n1)]) {
            s += Yvalue[static_cast<size_t>(n1)];
            if (s >= t) break;
            ++n1;
        } else {
            s += Yvalue[static_cast<size_t>(n2)];
            if (s >= t) break;
            --n2;
        }
    }
    double sigma = 0.0;
    const double mean = IntervalAverageAndSigma(n1, n2, sigma);
    x1 = Xvalue[static_cast<size_t>(n1)];
    x2 = Xvalue[static_cast<size_t>(n2)];
    return RelativeSigma(mean, sigma);
}

float TSimplehistogram::Value(float x) const {
    const int32_t n = Count();
    if (!(xmin <= x && x <= xmax) || n <= 0 || !(xmax > xmin)) return 0;
    const double pos = std::floor((n - 1) * (x - xmin) / (xmax - xmin));
    // Interpolation needs a right neighbour, which position n - 1 does not have.
    if (!(pos < n - 1)) return 0;
    const size_t i = static_cast<size_t>(pos);
    return static_cast<float>(Yvalue[i] + (Yvalue[i + 1] - Yvalue[i]) * (x - Xvalue[i]) /
                                              (Xvalue[i + 1] - Xvalue[i]));
}

float TSimplehistogram::ValueX(float x) const {
    const int32_t n = Count();
    if (n < 1) return 0;
    // The argument order matters: both std::min and std::max return their first argument when the
    // comparison with a NaN is false.
    x = std::max(0.0f, std::min(x, static_cast<float>(n - 1)));  // a NaN index reads as 0
    const int32_t i = static_cast<int32_t>(std::floor(x));
    if (i >= n - 1) return static_cast<float>(Xvalue.back());
    const size_t k = static_cast<size_t>(i);
    return static_cast<float>(Xvalue[k] + (x - i) * (Xvalue[k + 1] - Xvalue[k]));
}

// The comparison is strict, so a value equal to a position yields the bin after it: with positions
// 1, 2, 3 the value 2 gives index 2. Values at or above the last position give the last bin, and
// an empty histogram gives -1.
int32_t TSimplehistogram::Xindex(double val) const {
    for (size_t i = 0; i < Xvalue.size(); ++i) {
        if (val < Xvalue[i]) return static_cast<int32_t>(i);
    }
    return Count() - 1;
}

double TSimplehistogram::XSigma() {
    GetStats();
    if (Total < 2) return 0;
    const double mean = SumX / Total;
    double s = 0.0;
    for (size_t i = 0; i < Yvalue.size(); ++i) {
        s += (Xvalue[i] - mean) * (Xvalue[i] - mean) * Yvalue[i];
    }
    return std::sqrt(s / (Total - 1));
}

TSingleVector TSimplehistogram::Rescale(int32_t n) const {
    return RescaleTo<float>(Yvalue, n, false);
}

TDoubleVector TSimplehistogram::RescaleD(int32_t n) const {
    return RescaleTo<double>(Yvalue, n, true);
}

TDoubleVector TSimplehistogram::Equalized() const {
    return Equalized(Yvalue);
}

// Running sum of the contents, shifted to start at 0 and scaled to end at n - 1. Contents 5, 1, 3,
// 0 sum to 5, 6, 9, 9 and give 0, 0.75, 3, 3; the first bin's own content drops out. When the sum
// ends where it began there is nothing to scale by and all results are 0.
TDoubleVector TSimplehistogram::Equalized(const TDoubleVector& yValue) {
    const size_t n = yValue.size();
    TDoubleVector c(n);
    for (size_t i = 0; i < n; ++i) c[i] = (i == 0 ? 0.0 : c[i - 1]) + yValue[i];
    if (n == 0 || c.back() - c.front() == 0) return TDoubleVector(n, 0.0);
    TDoubleVector result(n);
    for (size_t i = 0; i < n; ++i) {
        result[i] = (c[i] - c.front()) / (c.back() - c.front()) * static_cast<double>(n - 1);
    }
    return result;
}

double TSimplehistogram::OutcastLocation(double fraction) const {
    if (!Indices || Indices->empty()) return 0;
    std::vector<const TIndexList*> lists;
    for (const TIndexList& l : *Indices) lists.push_back(&l);
    // Sorts pointers, so the lists are neither copied nor reordered in Indices; lists with equal
    // XValue keep their stored order.
    std::stable_sort(lists.begin(), lists.end(),
                     [](const TIndexList* a, const TIndexList* b) { return a->XValue < b->XValue; });
    const int64_t wanted = RoundToInt32(fraction * Total);
    size_t lastTaken = 0;
    int64_t reached = 0;
    for (size_t k = 0; k < lists.size(); ++k) {
        reached += static_cast<int64_t>(lists[k]->Items.size());
        if (reached >= wanted) {
            lastTaken = k;
            break;
        }
    }
    double d = 0.0, u = 0.0;
    for (size_t k = 0; k <= lastTaken; ++k) {
        double sum = 0.0;
        for (int32_t index : lists[k]->Items) sum += index;
        d += lists[k]->XValue * static_cast<double>(lists[k]->Items.size());
        u += lists[k]->XValue * sum;
    }
    // Mean of the item indices, each weighted by its list's XValue. Items 0 and 4 at XValue 1 and
    // item 6 at XValue 2 give d = 4, u = 16 and the result 4.
    return d == 0 ? u : u / d;
}

TSingleVector TSimplehistogram::Map(float, float, int32_t) const {
    return {};
}

}  // namespace zentrel
