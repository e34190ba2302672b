#include "core/numerics/myKMeansVectors.h"

#include <atomic>
#include <cmath>

#include "core/services/ErrorMessages.h"
#include "core/threads/ParallelFor.h"
#include "platform/Exceptions.h"
#include "platform/Random.h"
#include "platform/numerics/Matrices.h"

namespace zentrel {

namespace {

// One part of a split: its centre, member count and spread.
struct TPart {
    TSingleVector Centre;
    int32_t Count = 0;
    double Spread = 0.0;
};

// The mean of the samples whose membership equals Side; zeros without any.
TSingleVector Mean(const TSingleMatrix& Mat, const std::vector<uint8_t>& Member, bool Side) {
    const size_t features = Mat[0].size();
    TDoubleVector sum(features, 0.0);
    size_t n = 0;
    for (size_t i = 0; i < Mat.size(); ++i) {
        if (static_cast<bool>(Member[i]) != Side) continue;
        ++n;
        for (size_t f = 0; f < features; ++f) sum[f] += Mat[i][f];
    }
    TSingleVector centre(features, 0.0f);
    if (n > 0) {
        for (size_t f = 0; f < features; ++f) centre[f] = static_cast<float>(sum[f] / static_cast<double>(n));
    }
    return centre;
}

TPart Part(const TSingleMatrix& Mat, const std::vector<uint8_t>& Member, bool Side, TSingleVector Centre) {
    TPart part{std::move(Centre), 0, 0.0};
    double sum = 0.0;
    for (size_t i = 0; i < Mat.size(); ++i) {
        if (static_cast<bool>(Member[i]) != Side) continue;
        ++part.Count;
        sum += SquaredDistance(Mat[i], part.Centre);
    }
    part.Spread = part.Count > 1 ? std::sqrt(sum / (part.Count - 1)) : sum;
    return part;
}

// A sample drawn at random, and a second one drawn with a chance in
// proportion to its squared distance from the first (as k-means++ seeds):
// with repeated rows two draws by index could give equal centres, and one
// cluster stayed empty; samples equal to the first are never drawn. False,
// with C1 the common sample, when all samples are equal.
bool StartCentres(const TSingleMatrix& Mat, TSingleVector& C1, TSingleVector& C2) {
    C1 = Mat[static_cast<size_t>(RandomInt(static_cast<int>(Mat.size())))];
    std::vector<double> reach(Mat.size());
    double total = 0.0;
    for (size_t k = 0; k < Mat.size(); ++k) total = reach[k] = total + SquaredDistance(Mat[k], C1);
    if (!(total > 0.0)) return false;
    const double u = RandomDouble() * total;
    size_t j = 0;
    while (j + 1 < Mat.size() && !(reach[j] > u)) ++j;
    C2 = Mat[j];
    return true;
}

// Moves every sample to its nearer centre (the first on a tie); true when
// any membership changed.
bool Assign(const TSingleMatrix& Mat, const TSingleVector& C1, const TSingleVector& C2,
            std::vector<uint8_t>& Member, int Threads) {
    std::atomic<bool> changed{false};
    ParallelFor(static_cast<int>(Mat.size()), Threads, [&](int i) {
        const auto& sample = Mat[static_cast<size_t>(i)];
        const uint8_t second = SquaredDistance(sample, C1) > SquaredDistance(sample, C2) ? 1 : 0;
        if (second != Member[static_cast<size_t>(i)]) {
            Member[static_cast<size_t>(i)] = second;
            changed.store(true, std::memory_order_relaxed);
        }
    });
    return changed.load();
}

TSingleMatrix Rows(const TSingleMatrix& Mat, const TIntVector& IDs, int32_t cluster, TIntVector& Index) {
    TSingleMatrix rows;
    Index.clear();
    for (size_t i = 0; i < IDs.size(); ++i) {
        if (IDs[i] != cluster) continue;
        rows.push_back(Mat[i]);
        Index.push_back(static_cast<int32_t>(i));
    }
    return rows;
}

// The cluster with the largest positive spread, the first on ties; -1 when
// every spread is 0.
int32_t WidestCluster(const TDoubleVector& Spreads) {
    int32_t widest = -1;
    double best = 0.0;
    for (size_t c = 0; c < Spreads.size(); ++c) {
        if (Spreads[c] > best) {
            best = Spreads[c];
            widest = static_cast<int32_t>(c);
        }
    }
    return widest;
}

}  // namespace

float SquaredDistance(const TSingleVector& A, const TSingleVector& B) {
    const size_t n = CoveredLength(A, B, "SquaredDistance");
    double sum = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const double d = static_cast<double>(A[i]) - static_cast<double>(B[i]);
        sum += d * d;
    }
    return static_cast<float>(sum);
}

TBoolVector BypolarKMeans(const TSingleMatrix& Mat, TSingleVector& C1, TSingleVector& C2, int32_t& n1,
                          int32_t& n2, double& s1, double& s2, int Threads, int32_t MaxPasses) {
    const size_t n = Mat.size();
    if (n < 2) throw Exception(QStringLiteral("Bypolar K_Means Number of Samples is less then 2!"));
    CheckRectangular(Mat, "BypolarKMeans");
    std::vector<uint8_t> member(n, 0);
    if (n == 2) {
        member[1] = 1;
        C1 = Mat[0];
        C2 = Mat[1];
    } else if (!StartCentres(Mat, C1, C2)) {
        C2.assign(C1.size(), 0.0f);  // all samples equal: one cluster, the second empty
    } else {
        int32_t passes = 0;
        bool changed = true;
        while (changed && passes < MaxPasses) {
            changed = Assign(Mat, C1, C2, member, Threads);
            C1 = Mean(Mat, member, false);
            C2 = Mean(Mat, member, true);
            ++passes;
        }
        if (changed) {
            ShowWarning(QStringLiteral("Bypolar K_Means stopped after %1 passes: memberships still change")
                            .arg(passes));
        }
    }
    const TPart first = Part(Mat, member, false, C1);
    const TPart second = Part(Mat, member, true, C2);
    n1 = first.Count;
    n2 = second.Count;
    s1 = first.Spread;
    s2 = second.Spread;
    return TBoolVector(member.begin(), member.end());
}

TKmeansResult BisectingKMeans(const TSingleMatrix& Mat, int32_t k) {
    Assert(k > 1, QStringLiteral("Number of Clusters Must be more then 1"));
    TKmeansResult result;
    TSingleVector C1, C2;
    int32_t n1 = 0, n2 = 0;
    double s1 = 0.0, s2 = 0.0;
    const TBoolVector split = BypolarKMeans(Mat, C1, C2, n1, n2, s1, s2);
    for (const bool second : split) result.IDs.push_back(second ? 1 : 0);
    result.K = {C1, C2};
    result.Counts = {n1, n2};
    TDoubleVector spreads{s1, s2};
    int32_t c = 1;
    while (c < k - 1) {
        const int32_t t = WidestCluster(spreads);
        if (t < 0) break;
        TIntVector index;
        const TBoolVector part = BypolarKMeans(Rows(Mat, result.IDs, t, index), C1, C2, n1, n2, s1, s2);
        ++c;
        result.K[static_cast<size_t>(t)] = C1;
        result.Counts[static_cast<size_t>(t)] = n1;
        spreads[static_cast<size_t>(t)] = s1;
        result.K.push_back(C2);
        result.Counts.push_back(n2);
        spreads.push_back(s2);
        for (size_t i = 0; i < index.size(); ++i) {
            if (part[i]) result.IDs[static_cast<size_t>(index[i])] = c;
        }
    }
    return result;
}

}  // namespace zentrel
