/*
 * Clusters rows by cutting a single-linkage hierarchy at an automatically chosen distance.
 * RCutCluster fills the triangle of pairwise distances and reduces it to sorted spanning tree
 * weights, from which the cluster count at any threshold is one binary search. Only the threshold
 * finally chosen goes through GroupByThreshold, the costly step that produces the actual members
 * and labels.
 */
#include "analysis/clustering/Rclustering.h"

#include "analysis/clustering/CurveDisplay.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zentrel {

TLowTriangleMatrix::TLowTriangleMatrix(int32_t rows) : Rows(rows), Cols(rows) {
    Mat.resize(std::max(rows - 1, 0));
    for (int32_t k = 0; k + 1 < rows; ++k) Mat[k].assign(k + 1, 0.0f);
}

float TLowTriangleMatrix::GetCell(int32_t i, int32_t j) const {
    if (i == j) return 0.0f;
    // The larger index picks the row, shifted by one because row 0 has no cells: (1, 3) and (3, 1)
    // both read Mat[2][1].
    return i > j ? Mat[i - 1][j] : Mat[j - 1][i];
}

void TLowTriangleMatrix::SetCell(int32_t i, int32_t j, float Value) {
    if (i == j) return;
    (i > j ? Mat[i - 1][j] : Mat[j - 1][i]) = Value;
}

int32_t TClusterList::AverageMemberCount() const {
    if (empty()) return 0;
    double members = 0.0;
    for (const TIntVector& cluster : *this) members += cluster.size();
    return static_cast<int32_t>(std::nearbyint(members / size()));
}

int32_t TClusterList::ClustersWithAtleast(int32_t members) const {
    return static_cast<int32_t>(std::count_if(begin(), end(), [members](const TIntVector& c) {
        // The size is widened to a signed type so that a negative members value matches every
        // cluster instead of wrapping to a huge number.
        return int64_t(c.size()) >= members;
    }));
}

std::unique_ptr<TClusterList> GroupByThreshold(const TLowTriangleMatrix& M, float threshold) {
    auto result = std::make_unique<TClusterList>();
    const int32_t n = M.Rows;
    std::vector<bool> visited(n, false);
    for (int32_t i = 0; i < n; ++i) {
        if (visited[i]) continue;
        TIntVector cluster{i};
        visited[i] = true;
        // The cluster doubles as a work queue: members appended below are scanned later in this
        // same loop, which follows chains to their end. The size must therefore be read afresh
        // each round.
        for (size_t scan = 0; scan < cluster.size(); ++scan) {
            const int32_t m = cluster[scan];
            for (int32_t j = 0; j < n; ++j)
                if (!visited[j] && M.GetCell(m, j) <= threshold) {
                    cluster.push_back(j);
                    visited[j] = true;
                }
        }
        result->push_back(std::move(cluster));
    }
    return result;
}

namespace {

constexpr int32_t CurvePoints = 256;
constexpr int32_t Thresholds = 254;

// The edge weights of a minimum spanning tree of M (Prim), sorted. A pair
// whose distance is not a number counts as infinitely far. The groups at
// any threshold t are the components of the tree's edges of weight <= t, so
// their number is n minus the count of those edges.
std::vector<float> SpanningTreeWeights(const TLowTriangleMatrix& M) {
    const int32_t n = M.Rows;
    const float far = std::numeric_limits<float>::infinity();
    auto weight = [&](int32_t i, int32_t j) {
        const float w = M.GetCell(i, j);
        return std::isnan(w) ? far : w;
    };
    std::vector<float> key(n, far), weights;
    std::vector<bool> inTree(n, false);
    int32_t current = 0;
    // Needs at least one row; RCutCluster returns earlier for fewer than two.
    inTree[0] = true;
    for (int32_t added = 1; added < n; ++added) {
        int32_t next = -1;
        for (int32_t j = 0; j < n; ++j) {
            if (inTree[j]) continue;
            key[j] = std::min(key[j], weight(current, j));
            // The first candidate is taken even at infinite distance, so the tree always gets n -
            // 1 edges.
            if (next < 0 || key[j] < key[next]) next = j;
        }
        weights.push_back(key[next]);
        inTree[next] = true;
        current = next;
    }
    std::sort(weights.begin(), weights.end());
    return weights;
}

float ThresholdAt(int32_t j, float lo, float hi) {
    return static_cast<float>(lo + j * (double(hi) - lo) / 255.0);
}

}  // namespace

void RCutCluster(TIntVector& labels, const TDoubleMatrix& Mat, TDistanceFunction fn, int32_t& kn) {
    const int32_t n = static_cast<int32_t>(Mat.size());
    kn = 0;
    labels.assign(n, 0);
    if (n < 2) return;
    TLowTriangleMatrix M(n);
    // NaN distances leave both limits unchanged, because comparisons with NaN are false.
    float lo = std::numeric_limits<float>::infinity(), hi = -lo;
    for (int32_t i = 1; i < n; ++i)
        for (int32_t j = 0; j < i; ++j) {
            const float d = static_cast<float>(fn(Mat[i], Mat[j]));
            M.SetCell(i, j, d);
            lo = std::min(lo, d);
            hi = std::max(hi, d);
        }

    const std::vector<float> weights = SpanningTreeWeights(M);
    TIntVector counts(CurvePoints, 0);
    for (int32_t j = 1; j <= Thresholds; ++j) {
        const float t = ThresholdAt(j, lo, hi);
        // upper_bound counts the weights up to and including t. With n = 4, weights 1, 2, 10 and t
        // = 3, two edges join and 2 clusters remain.
        const auto joined = std::upper_bound(weights.begin(), weights.end(), t) - weights.begin();
        counts[j] = n - static_cast<int32_t>(joined);
        // Larger thresholds cannot split the single cluster again, so the rest of the curve stays
        // 0. That final fall from 1 to 0 cannot displace an earlier drop, since reaching 1 from a
        // higher count already took a drop of at least 1.
        if (counts[j] == 1) break;
    }
    int32_t best = 2, drop = counts[1] - counts[2];
    // Only a strictly larger drop replaces the current one, so the lowest threshold wins a tie.
    // Counts 9, 8, 3, 3 from j = 1 give a drop of 5 between 2 and 3, hence best = 3.
    for (int32_t j = 2; j < Thresholds; ++j)
        if (counts[j] - counts[j + 1] > drop) {
            drop = counts[j] - counts[j + 1];
            best = j + 1;
        }

    const std::unique_ptr<TClusterList> clusters = GroupByThreshold(M, ThresholdAt(best, lo, hi));
    kn = static_cast<int32_t>(clusters->size());
    for (int32_t c = 0; c < kn; ++c)
        for (int32_t member : (*clusters)[c]) labels[member] = c;
    if (TCurveDisplay* display = CurveDisplay()) display->ShowCurve(counts, QString());
}

}  // namespace zentrel
