// The split of the analysis histogram into a negative and a positive
// population: smoothed peak search, iterative intermeans and repeated light
// smoothing. All work on bin indices and report values in the histogram's
// units; quantiles always use the unsmoothed contents.

#include "core/numerics/Histogrm.h"

#include <algorithm>
#include <cmath>

#include "core/numerics/NumericTools.h"
#include "core/numerics/SignalHelpers.h"
#include "platform/Rounding.h"

namespace zentrel {

namespace {

constexpr double LowerSigmaProbability = 0.1587;  // normal CDF at -1
constexpr double UpperSigmaProbability = 0.8413;  // normal CDF at +1
// A normal curve falls to half its height 1.1774 sigma from its centre, so a half width of 12 bins
// means a sigma of about 10.2 bins.
constexpr double HalfWidthToSigma = 1.1774;       // sqrt(2 ln 2)
constexpr double FullWidthToSigma = 2.354820045;  // 2 sqrt(2 ln 2)
constexpr int32_t MaxSmoothingPasses = 200;
constexpr int32_t MaxSteadyPasses = 5;

// Both ends are included; a range with hi below lo sums to 0.
double SumOf(const TDoubleVector& Y, int32_t lo, int32_t hi) {
    double sum = 0.0;
    for (int32_t i = lo; i <= hi; ++i) sum += Y[i];
    return sum;
}

// The first index of the lowest S between p1 and p2 (p1 when none is lower).
int32_t Valley(const TDoubleVector& S, int32_t p1, int32_t p2) {
    // With p1 equal to p2 the loop does not run and p1 comes back, which FindPosNegPeaks uses for
    // a single peak.
    int32_t v = p1;
    for (int32_t k = p1 + 1; k < p2; ++k)
        if (S[k] < S[v]) v = k;
    return v;
}

// The index of the largest positive S, the first on ties; -1 when none is positive.
int32_t HighestPositive(const TDoubleVector& S) {
    int32_t g = -1;
    for (int32_t i = 0; i < static_cast<int32_t>(S.size()); ++i)
        if (S[i] > 0.0 && (g < 0 || S[i] > S[g])) g = i;
    return g;
}

// Content-weighted mean bin index of lo..hi; false when their content is not positive.
bool MeanIndex(const TDoubleVector& Y, int32_t lo, int32_t hi, double& mean) {
    double moment = 0.0, weight = 0.0;
    for (int32_t i = lo; i <= hi; ++i) {
        moment += i * Y[i];
        weight += Y[i];
    }
    // Written as a negation so that a NaN weight is rejected too. Contents 1 and 3 in bins 2 and 3
    // give (2 + 9) / 4 = 2.75.
    if (!(weight > 0.0)) return false;
    mean = moment / weight;
    return true;
}

// Walking from `from` by step, the first bin up to and including stop with S
// at most half of S[from]; -1 when there is none.
int32_t HalfHeight(const TDoubleVector& S, int32_t from, int32_t stop, int32_t step) {
    const int32_t count = static_cast<int32_t>(S.size());
    // The starting bin is not tested. For S = 1, 4, 10, 6, 5 and from = 2, walking down finds bin
    // 1 (4 <= 5) and walking up finds bin 4 (5 <= 5).
    for (int32_t i = from + step; i >= 0 && i < count && (step < 0 ? i >= stop : i <= stop);
         i += step)
        if (S[i] <= S[from] / 2.0) return i;
    return -1;
}

// The two highest peaks of T by S at their index, as indices in increasing order.
void TwoHighest(const TTripletVector& T, const TDoubleVector& S, int32_t& p1, int32_t& p2) {
    // T must hold at least two peaks, otherwise second stays -1 and is returned as p1. Heights 5,
    // 9, 7 at bins 10, 20, 30 end with best 20 and second 30.
    int32_t best = T[0].n2, second = -1;
    for (size_t i = 1; i < T.size(); ++i) {
        const int32_t p = T[i].n2;
        if (S[p] > S[best]) {
            second = best;
            best = p;
        } else if (second < 0 || S[p] > S[second]) {
            second = p;
        }
    }
    p1 = std::min(best, second);
    p2 = std::max(best, second);
}

}  // namespace

TTripletVector SmoothToTwoPeaks(TDoubleVector& S, int32_t& Passes) {
    TTripletVector T = FindPeaks(S);
    Passes = 0;
    int32_t steady = 0;
    while (T.size() > 2 && steady < MaxSteadyPasses && Passes < MaxSmoothingPasses) {
        const size_t before = T.size();
        MovingAverageInPlace(S, 1);
        T = FindPeaks(S);
        ++Passes;
        // Counts unchanged passes in a row, so a pass that alters the number of peaks starts the
        // count again. Ending on this limit can leave more than two peaks, which is why the caller
        // picks the two highest.
        steady = T.size() == before ? steady + 1 : 0;
    }
    return T;
}

// With xmin 0 and fstep 2, position 3 gives 7 and position 3.25 gives 7.5.
double Thistogram::Centre(double i) const { return xmin + fstep * (i + 0.5); }

double Thistogram::RangeQuantile(int32_t lo, int32_t hi, double p, int32_t first,
                                 int32_t last) const {
    lo = std::clamp(lo, first, last);
    hi = std::clamp(hi, first, last);
    // Clamping has made lo a valid bin, so its centre can stand in when the range is empty or its
    // sum is not positive.
    if (hi < lo || !(SumOf(Yvalue, lo, hi) > 0.0)) return Centre(lo);
    const TDoubleVector part(Yvalue.begin() + lo, Yvalue.begin() + hi + 1);
    // The quantile position is counted from the start of the copied part, so lo is added back.
    return Centre(lo + QuantilePosition(part, p));
}

double Thistogram::RobustSDLowerFirst(double median, int32_t lo, int32_t hi, int32_t first,
                                      int32_t last) const {
    // Takes the distance from the median down to the 15.87 % point, one sigma for a normal shape.
    // For the negative population this is the side facing away from the positive one. The upper
    // side is used when the lower distance is not positive, and the result can still be 0, so
    // callers test it before dividing.
    const double sd = median - RangeQuantile(lo, hi, LowerSigmaProbability, first, last);
    return sd > 0.0 ? sd : RangeQuantile(lo, hi, UpperSigmaProbability, first, last) - median;
}

double Thistogram::RobustSDUpperFirst(double median, int32_t lo, int32_t hi, int32_t first,
                                      int32_t last) const {
    // The mirror image for the positive population: the upper distance comes first, the lower one
    // is the fallback.
    const double sd = RangeQuantile(lo, hi, UpperSigmaProbability, first, last) - median;
    return sd > 0.0 ? sd : median - RangeQuantile(lo, hi, LowerSigmaProbability, first, last);
}

// Five bins leave at least three inner ones, which keeps the clamp ranges and end-bin copies of
// the searches valid.
bool Thistogram::HasPopulations() const { return Count() >= 5 && Total > 0; }

double Thistogram::FindPosNegPeaks(double& NegMedian, double& PosMedian, double& NegRobustSD,
                                   double& Threshold, bool& Bimodal, double Bandwidth) const {
    NegMedian = PosMedian = NegRobustSD = Threshold = 0.0;
    Bimodal = false;
    if (!HasPopulations()) return 0.0;
    const int32_t count = Count();
    // In bins: 256 bins give 2.56, 64 bins give 1, and a requested 0.5 is raised to 1 as well.
    const double h = std::max(Bandwidth > 0.0 ? Bandwidth : count / 100.0, 1.0);
    const TDoubleVector S = GaussianSmooth(Yvalue, h);
    const int32_t g = HighestPositive(S);
    if (g < 0) return 0.0;
    int32_t p1 = -1, p2 = -1;
    for (int32_t j = 1; j <= count - 2; ++j) {
        // Strict on the left and loose on the right, so a flat top counts once, at its left bin.
        // Bumps under 2 % of the highest bin are ignored. p1 keeps the first peak found and p2 the
        // last.
        if (!(S[j] > S[j - 1] && S[j] >= S[j + 1] && S[j] >= 0.02 * S[g])) continue;
        if (p1 < 0) p1 = j;
        p2 = j;
    }
    // Contents falling steadily from bin 0 have no inner peak; both indices then become the
    // highest bin and the result is not bimodal.
    if (p1 < 0) p1 = p2 = g;
    const int32_t v = Valley(S, p1, p2);
    const double m = std::min(S[p1], S[p2]);
    // With a lower peak of 100, a valley at 94 separates the populations and one at 96 does not.
    Bimodal = p2 > p1 && m - S[v] >= 0.05 * m;
    int32_t t = v;
    if (!Bimodal) {
        int32_t k = g;
        while (k > 0 && S[k] > S[g] / 2.0) --k;
        const double w = std::max((g - k) / HalfWidthToSigma, 1.0);
        // If the peak is at bin 40 and half height is reached at bin 28, w is 12 / 1.1774, about
        // 10.2, and the split lands at bin 71.
        t = RoundToInt32(g + 3.0 * w);
    }
    // Keeps at least one bin on each side. Bin t itself belongs to the positive side.
    t = std::clamp(t, 1, count - 1);
    Threshold = Xvalue[t];
    NegMedian = RangeQuantile(0, t - 1, 0.5, 0, count - 1);
    NegRobustSD = RobustSDLowerFirst(NegMedian, 0, t - 1, 0, count - 1);
    // With a Total of 10000, a content of 10 or less above the split counts as no positive
    // population. Threshold and the negative results are kept.
    if (SumOf(Yvalue, t, count - 1) <= 0.001 * Total) {
        PosMedian = NegMedian;
        return 0.0;
    }
    PosMedian = RangeQuantile(t, count - 1, 0.5, 0, count - 1);
    return NegRobustSD > 0.0 ? (PosMedian - NegMedian) / (2.0 * NegRobustSD) : 0.0;
}

double Thistogram::FindPosNegPeaksEM(double& NegMedian, double& PosMedian, double& NegRobustSD,
                                     double& PosRobustSD, double& Threshold, bool& Converged,
                                     int32_t MaxIter) const {
    NegMedian = PosMedian = NegRobustSD = PosRobustSD = Threshold = 0.0;
    Converged = false;
    if (!HasPopulations()) return 0.0;
    const int32_t count = Count();
    const auto occupied = [this](int32_t i) { return Yvalue[i] > 0.0; };
    int32_t lo = 0;
    while (lo < count && !occupied(lo)) ++lo;
    int32_t hi = count - 1;
    while (hi > lo && !occupied(hi)) --hi;
    // Occupied bins spanning fewer than three positions cannot be split usefully, so the outputs
    // stay 0.
    if (lo >= count || hi - lo < 2) return 0.0;
    double t = (lo + hi) / 2.0;
    for (int32_t iter = 0; iter < MaxIter; ++iter) {
        // b closes the lower group. The clamp leaves the occupied bin lo in the lower group and
        // the occupied bin hi in the upper one, so with no negative contents both means exist.
        const int32_t b = std::clamp(static_cast<int32_t>(std::floor(t)), lo, hi - 1);
        double m1 = 0.0, m2 = 0.0;
        if (!MeanIndex(Yvalue, lo, b, m1) || !MeanIndex(Yvalue, b + 1, hi, m2)) break;
        // Contents 3, 1 and 4 in bins 1, 3 and 9 start at t = 5; the means 1.5 and 9 give 5.25,
        // and the next round repeats 5.25 and converges.
        const double next = (m1 + m2) / 2.0;
        Converged = std::fabs(next - t) < 0.01;
        t = next;
        if (Converged) break;
    }
    // Bin s opens the upper group, whereas b closed the lower one. If the rounds ran out, the last
    // t is used and Converged stays false.
    const int32_t s = std::clamp(RoundToInt32(t), 1, count - 1);
    Threshold = Xvalue[s];
    NegMedian = RangeQuantile(0, s - 1, 0.5, 0, count - 1);
    PosMedian = RangeQuantile(s, count - 1, 0.5, 0, count - 1);
    NegRobustSD = RobustSDLowerFirst(NegMedian, 0, s - 1, 0, count - 1);
    PosRobustSD = RobustSDUpperFirst(PosMedian, s, count - 1, 0, count - 1);
    return NegRobustSD > 0.0 ? (PosMedian - NegMedian) / (2.0 * NegRobustSD) : 0.0;
}

bool Thistogram::FindPosNegPeaksSmooth(TPosNegPeaks& Peaks, double WidthFactor) const {
    Peaks = TPosNegPeaks();
    if (!HasPopulations()) return false;
    const int32_t count = Count();
    const int32_t lo = 1, hi = count - 2;
    const double W = SumOf(Yvalue, lo, hi);
    if (!(W > 0.0)) return false;
    TDoubleVector S = Yvalue;
    // Overwrites the end bins in the copy, so that contents piled up there neither form a peak nor
    // spread inwards during smoothing.
    S[0] = S[1];
    S[count - 1] = S[count - 2];
    int32_t passes = 0;
    const TTripletVector T = SmoothToTwoPeaks(S, passes);
    // Variance added by the smoothing: one three-bin average adds 2/3 of a squared bin width, so 6
    // passes at fstep 1 add 4.
    const double V = passes * 2.0 / 3.0 * fstep * fstep;
    int32_t p1 = 0, p2 = 0, v = 0;
    bool bimodal = false;
    if (T.size() >= 2) {
        TwoHighest(T, S, p1, p2);
        v = Valley(S, p1, p2);
        // Peaks of 100 and 60 need a valley of 45 or lower.
        bimodal = S[v] <= 0.75 * std::min(S[p1], S[p2]);
    }
    int32_t negLo = lo, negHi = 0, posLo = 0, posHi = hi;
    if (bimodal) {
        const auto orElse = [](int32_t bin, int32_t fallback) { return bin >= 0 ? bin : fallback; };
        negLo = orElse(HalfHeight(S, p1, lo, -1), lo);
        negHi = std::min(orElse(HalfHeight(S, p1, v, +1), v), v);
        posLo = std::max(orElse(HalfHeight(S, p2, v, -1), v), v);
        posHi = orElse(HalfHeight(S, p2, hi, +1), hi);
        // Takes a half width d in bins and removes the smoothing variance. For d = 6, fstep 1 and
        // V = 4, sigma is 5.10 and the result is sqrt(25.97 - 4), about 4.69. It gives 0 when
        // smoothing accounts for the whole width, which triggers the quantile fallback below.
        const auto width = [this, V](int32_t d) {
            const double sigma = 2.0 * d * fstep / FullWidthToSigma;
            return sigma * sigma - V > 0.0 ? std::sqrt(sigma * sigma - V) : 0.0;
        };
        // Uses the outer flanks, since the flanks towards the valley can be raised by the other
        // population.
        Peaks.NegRobustSD = width(p1 - negLo);
        Peaks.PosRobustSD = width(posHi - p2);
    } else {
        // Without two peaks, the split is the bin where the running content reaches a quarter of
        // W: with W = 100 and 10 in each of bins 1 to 3, that is bin 3, leaving bins 1 and 2
        // negative.
        double running = 0.0;
        int32_t a = lo;
        while (a <= hi && (running += Yvalue[a]) < 0.25 * W) ++a;
        if (a > hi) a = lo;
        const int32_t s = std::clamp(a, lo + 1, hi);
        negHi = s - 1;
        posLo = s;
    }
    Peaks.Bimodal = bimodal;
    Peaks.NegMedian = RangeQuantile(negLo, negHi, 0.5, lo, hi);
    Peaks.PosMedian = RangeQuantile(posLo, posHi, 0.5, lo, hi);
    if (Peaks.NegRobustSD <= 0.0)
        Peaks.NegRobustSD = RobustSDLowerFirst(Peaks.NegMedian, negLo, negHi, lo, hi);
    if (Peaks.PosRobustSD <= 0.0)
        Peaks.PosRobustSD = RobustSDUpperFirst(Peaks.PosMedian, posLo, posHi, lo, hi);
    // Runs after the medians and deviations are taken, so it changes the gate ranges alone. With
    // p1 = 20, negLo = 14 and a factor of 1.5, negLo moves to 11. The valley caps both inner
    // edges, so widened gates do not cross it.
    if (bimodal && WidthFactor > 0.0 && WidthFactor != 1.0) {
        const auto R = [WidthFactor](int32_t x) { return RoundToInt32(WidthFactor * x); };
        negLo = std::max(lo, p1 - R(p1 - negLo));
        negHi = std::min(v, p1 + R(negHi - p1));
        posLo = std::max(v, p2 - R(p2 - posLo));
        posHi = std::min(hi, p2 + R(posHi - p2));
    }
    Peaks.NegLo = Centre(negLo);
    Peaks.NegHi = Centre(negHi);
    Peaks.PosLo = Centre(posLo);
    Peaks.PosHi = Centre(posHi);
    return bimodal;
}

bool Thistogram::FindPosNegPeaksSmooth(double& NegMedian, double& NegRobustSD, double& PosMedian,
                                       double& PosRobustSD) const {
    TPosNegPeaks peaks;
    // A factor of 1 skips the gate scaling, whose ranges are not passed on here. When no
    // populations are found, the four outputs are the zeros of a fresh TPosNegPeaks.
    const bool bimodal = FindPosNegPeaksSmooth(peaks, 1.0);
    NegMedian = peaks.NegMedian;
    NegRobustSD = peaks.NegRobustSD;
    PosMedian = peaks.PosMedian;
    PosRobustSD = peaks.PosRobustSD;
    return bimodal;
}

}  // namespace zentrel
