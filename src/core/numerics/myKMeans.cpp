#include "core/numerics/myKMeans.h"

#include <algorithm>
#include <cmath>

#include "platform/Exceptions.h"
#include "platform/Rounding.h"

namespace zentrel {

namespace {

constexpr int32_t MaxRounds = 256;

// The bins first..last, both included, of one cluster.
struct TSpan {
    int32_t first;
    int32_t last;
};

TSpan SpanOf(const TIntVector& b, size_t c) {
    const size_t K = b.size() - 1;
    return {b[c], c + 1 == K ? b[K] : b[c + 1] - 1};
}

// Raises the argument errors in their order; returns the inner weight.
double CheckedWeight(const TDoubleVector& Y, int32_t k) {
    const int64_t m = static_cast<int64_t>(Y.size()) - 2;
    if (k <= 0 || m < k) throw EArgumentException("Invalid k or histogram size.");
    double W = 0.0;
    bool occupied = false;
    for (int64_t i = 1; i <= m; ++i) {
        W += Y[i];
        occupied = occupied || Y[i] > 0.0;
    }
    if (W == 0.0) throw EArgumentException("Histogram has zero total weight.");
    if (!occupied) throw EArgumentException("Histogram has no non-zero bins.");
    return W;
}

// Content-weighted mean index of the bins with content in the span; the
// middle of the span when those contents sum to 0. weight gets their sum.
double WeightedCentre(const TDoubleVector& Y, TSpan s, double& weight) {
    double moment = 0.0;
    weight = 0.0;
    for (int32_t i = s.first; i <= s.last; ++i) {
        if (Y[i] == 0.0) continue;
        moment += i * Y[i];
        weight += Y[i];
    }
    return weight != 0.0 ? moment / weight : (s.first + s.last) / 2.0;
}

// The bin with positive content nearest to e within lo..hi, searched outward
// from e with the left neighbour first at each distance; -1 without one.
int32_t NearestOccupied(const TDoubleVector& Y, int32_t e, int32_t lo, int32_t hi) {
    for (int32_t d = 0; e - d >= lo || e + d <= hi; ++d) {
        if (e - d >= lo && e - d <= hi && Y[e - d] > 0.0) return e - d;
        if (e + d >= lo && e + d <= hi && Y[e + d] > 0.0) return e + d;
    }
    return -1;
}

// Boundaries b[0..K] that give each cluster about the same content.
TIntVector StartBoundaries(const TDoubleVector& Y, int32_t m, int32_t K, double W) {
    TIntVector b(K + 1, 0);
    b[0] = 1;
    b[K] = m;
    double running = 0.0;
    int32_t j = 1;
    for (int32_t i = 1; i <= m; ++i) {
        running += Y[i];
        if (j < K && running >= W / K * j) b[j++] = i;
    }
    for (j = 1; j <= K - 1; ++j)
        if (b[j] <= b[j - 1]) b[j] = b[j - 1] + 1;
    for (j = K - 1; j >= 1; --j)
        if (b[j] >= b[j + 1]) b[j] = b[j + 1] - 1;
    return b;
}

// The centre of each cluster; a cluster without content takes the occupied
// bin nearest to its middle.
TDoubleVector Centres(const TDoubleVector& Y, const TIntVector& b) {
    TDoubleVector centres(b.size() - 1);
    for (size_t c = 0; c < centres.size(); ++c) {
        const TSpan s = SpanOf(b, c);
        double weight = 0.0;
        centres[c] = WeightedCentre(Y, s, weight);
        if (weight != 0.0) continue;
        const int32_t r = NearestOccupied(Y, RoundToInt32(centres[c]), s.first, s.last);
        if (r >= 0) centres[c] = r;
    }
    return centres;
}

// One sweep moving each inner boundary to the midpoint of its neighbouring
// centres (then to the nearest occupied bin); true when one moved.
bool MoveBoundaries(const TDoubleVector& Y, TIntVector& b, const TDoubleVector& centres) {
    bool changed = false;
    for (size_t j = 1; j + 1 < b.size(); ++j) {
        int32_t e = RoundToInt32((centres[j - 1] + centres[j]) / 2.0);
        e = std::min(std::max(e, b[j - 1] + 1), b[j + 1] - 1);
        const int32_t r = NearestOccupied(Y, e, b[j - 1] + 1, b[j + 1] - 1);
        if (r >= 0) e = r;
        if (e != b[j]) {
            b[j] = e;
            changed = true;
        }
    }
    return changed;
}

TMeanStddevVector Records(const TDoubleVector& Y, const TIntVector& b) {
    TMeanStddevVector records(b.size() - 1);
    for (size_t c = 0; c < records.size(); ++c) {
        const TSpan s = SpanOf(b, c);
        TMeanStddev& r = records[c];
        double weight = 0.0;
        r.Mean = WeightedCentre(Y, s, weight);
        double squares = 0.0;
        for (int32_t i = s.first; i <= s.last; ++i)
            if (Y[i] != 0.0) squares += Y[i] * (i - r.Mean) * (i - r.Mean);
        r.Stddev = weight > 0.0 ? std::sqrt(std::max(0.0, squares / weight)) : 0.0;
        r.n1 = b[c];
        r.n2 = b[c + 1];
    }
    return records;
}

double ContentOf(const TDoubleVector& Y, const TMeanStddev& r) {
    double sum = 0.0;
    const int32_t last = static_cast<int32_t>(Y.size()) - 1;
    for (int32_t i = std::max(r.n1, 0); i <= std::min(r.n2, last); ++i) sum += Y[i];
    return sum;
}

// Record c and c + 1 become one with the pooled mean and deviation.
void MergePair(const TDoubleVector& Y, TMeanStddevVector& records, size_t c) {
    const TMeanStddev a = records[c], b = records[c + 1];
    double wA = ContentOf(Y, a), wB = ContentOf(Y, b);
    if (wA + wB <= 0.0) {
        wA = std::max(1, a.n2 - a.n1 + 1);
        wB = std::max(1, b.n2 - b.n1 + 1);
    }
    TMeanStddev& r = records[c];
    r.Mean = (wA * a.Mean + wB * b.Mean) / (wA + wB);
    const double pooled = wA * (a.Stddev * a.Stddev + (a.Mean - r.Mean) * (a.Mean - r.Mean)) +
                          wB * (b.Stddev * b.Stddev + (b.Mean - r.Mean) * (b.Mean - r.Mean));
    r.Stddev = std::sqrt(std::max(0.0, pooled / (wA + wB)));
    r.n2 = b.n2;
    records.erase(records.begin() + static_cast<std::ptrdiff_t>(c) + 1);
}

// Merges the closest overlapping neighbours (means closer than twice the sum
// of their deviations) until none overlap.
void MergeOverlapping(const TDoubleVector& Y, TMeanStddevVector& records) {
    while (records.size() >= 2) {
        size_t best = records.size();
        double bestDistance = 0.0;
        for (size_t c = 0; c + 1 < records.size(); ++c) {
            const double d = std::fabs(records[c + 1].Mean - records[c].Mean);
            const bool overlap = d < 2.0 * (records[c].Stddev + records[c + 1].Stddev);
            if (overlap && (best == records.size() || d < bestDistance)) {
                best = c;
                bestDistance = d;
            }
        }
        if (best == records.size()) return;
        MergePair(Y, records, best);
    }
}

// x as a bin index inside 1..m; a value that is not a number gives 1.
int32_t ToBin(double x, int32_t m) {
    if (std::isnan(x)) return 1;
    return static_cast<int32_t>(std::clamp(x, 1.0, static_cast<double>(m)));
}

// Every record gets the inclusive range mean -/+ 3 deviations inside 1..m,
// neighbours meeting at the floor of the midpoint of their means.
void ReRange(TMeanStddevVector& records, int32_t m) {
    const size_t n = records.size();
    TIntVector lo(n), hi(n);
    for (size_t c = 0; c < n; ++c) {
        const double spread = 3.0 * records[c].Stddev;
        lo[c] = ToBin(std::floor(records[c].Mean - spread), m);
        hi[c] = std::max(ToBin(std::ceil(records[c].Mean + spread), m), lo[c]);
    }
    records[0].n1 = lo[0];
    for (size_t c = 0; c + 1 < n; ++c) {
        int32_t e = std::clamp(ToBin(std::floor((records[c].Mean + records[c + 1].Mean) / 2.0), m),
                               lo[c], hi[c]);
        e = std::min(std::max(e, lo[c + 1] - 1), hi[c]);
        TMeanStddev& a = records[c];
        TMeanStddev& b = records[c + 1];
        a.n2 = e;
        b.n1 = std::max(e + 1, lo[c + 1]);
        if (a.n2 < a.n1) a.n2 = a.n1;
        if (b.n1 <= a.n2) b.n1 = a.n2 + 1;
        if (b.n1 > hi[c + 1]) b.n1 = std::min(b.n1, m);
    }
    records[n - 1].n2 = std::max(hi[n - 1], records[n - 1].n1);
}

}  // namespace

TMeanStddevVector HistogramKMeans(const TDoubleVector& Y, int32_t k, bool RefineResult) {
    const double W = CheckedWeight(Y, k);
    const int32_t m = static_cast<int32_t>(Y.size()) - 2;
    const auto occupied = std::count_if(Y.begin() + 1, Y.begin() + m + 1,
                                        [](double y) { return y > 0.0; });
    const int32_t K = std::min(k, static_cast<int32_t>(occupied));
    TIntVector b = StartBoundaries(Y, m, K, W);
    for (int32_t round = 0; round < MaxRounds; ++round)
        if (!MoveBoundaries(Y, b, Centres(Y, b))) break;
    TMeanStddevVector records = Records(Y, b);
    if (RefineResult && records.size() >= 2) {
        MergeOverlapping(Y, records);
        ReRange(records, m);
    }
    return records;
}

}  // namespace zentrel
