// Cutting the binary tree into labelled clusters, and the histogram of
// pairwise distances.

#include "analysis/clustering/Cluster.h"

#include "core/numerics/SimpleHisto.h"
#include "platform/Exceptions.h"

#include <algorithm>
#include <numeric>

namespace zentrel {

void THGSample::SetCluster(int32_t Klus) {
    // An explicit stack replaces recursion because a tree that adds one sample per merge is nearly
    // as deep as the number of samples.
    std::vector<THGSample*> pending{this};
    while (!pending.empty()) {
        THGSample* node = pending.back();
        pending.pop_back();
        node->Kluster = Klus;
        if (node->arm1) pending.push_back(node->arm1);
        if (node->arm2) pending.push_back(node->arm2);
    }
}

void THGSample::GetMemberList(TIntVector& IList, int32_t& ICount) const {
    std::vector<const THGSample*> pending{this};
    while (!pending.empty()) {
        const THGSample* node = pending.back();
        pending.pop_back();
        if (!node->arm1 && !node->arm2) {
            if (IList.size() <= size_t(ICount)) IList.resize(ICount + 1);
            IList[ICount++] = node->Index;
            continue;
        }
        // arm2 is pushed first so that arm1 is popped first and its leaves come out before those
        // of arm2.
        if (node->arm2) pending.push_back(node->arm2);
        if (node->arm1) pending.push_back(node->arm1);
    }
}

TIntVector THgCluster::CutAtStep(int32_t s, int32_t& kn) {
    if (s < -1 || s > SampleCount - 2)
        throw Exception(QStringLiteral("Cut step %1 lies outside -1 .. %2").arg(s).arg(SampleCount - 2));
    CutStep = s;
    for (THGSample& leaf : Samples) leaf.Kluster = -1;
    for (THGSample& node : Nodes) node.Kluster = -1;
    kn = 0;
    // The parts of a merge have lower steps than the merge itself, so going down from s, an
    // unlabelled node is the top of a new cluster and SetCluster labels everything below it.
    // Leaves still at -1 afterwards become clusters of one. The count is SampleCount - 1 - s: with
    // 5 samples, s = 1 gives 3 clusters and s = -1 gives 5.
    for (int32_t k = s; k >= 0; --k)
        if (Nodes[k].Kluster < 0) Nodes[k].SetCluster(kn++);
    for (THGSample& leaf : Samples)
        if (leaf.Kluster < 0) leaf.Kluster = kn++;
    ClusterCount = kn;

    // Rank the labels by cluster size, largest first; equal sizes keep
    // their order of making.
    TIntVector sizes(kn, 0);
    for (const THGSample& leaf : Samples) ++sizes[leaf.Kluster];
    TIntVector byRank(kn);
    std::iota(byRank.begin(), byRank.end(), 0);
    std::stable_sort(byRank.begin(), byRank.end(),
                     [&](int32_t l, int32_t r) { return sizes[l] > sizes[r]; });
    TIntVector rank(kn);
    // byRank lists old labels by rank, and rank is its inverse. Sizes {2, 1, 3} give byRank {2, 0,
    // 1} and rank {1, 2, 0}, so old label 2 becomes 0.
    for (int32_t r = 0; r < kn; ++r) rank[byRank[r]] = r;
    // Merges above the cut belong to no single cluster and keep -1, which must not be used as an
    // index.
    for (THGSample& node : Nodes)
        if (node.Kluster >= 0) node.Kluster = rank[node.Kluster];
    TIntVector labels(Samples.size());
    for (size_t i = 0; i < Samples.size(); ++i) labels[i] = Samples[i].Kluster = rank[Samples[i].Kluster];
    return labels;
}

TIntMatrix THgCluster::VectorToMatrix(const TIntVector& v, int32_t kn) const {
    // A negative kn gives no rows, and any label then raises the exception below.
    TIntMatrix result(std::max(kn, 0));
    for (size_t i = 0; i < v.size(); ++i) {
        if (v[i] < 0 || v[i] >= kn)
            throw Exception(QStringLiteral("Cluster label %1 of sample %2 lies outside 0 .. %3")
                                .arg(v[i])
                                .arg(i)
                                .arg(kn - 1));
        result[v[i]].push_back(static_cast<int32_t>(i));
    }
    return result;
}

TDoubleVector DistanceHistogram(const TDoubleMatrix& Mat, TDistanceFunction fn) {
    // Row i - 1 holds the pairs (i, j < i): no empty first row, whose lack of
    // values would pull the histogram's range down to 0.
    TDoubleMatrix triangle(Mat.size() > 1 ? Mat.size() - 1 : 0);
    // Three rows of Mat give triangle rows of lengths 1 and 2, holding the pairs (1, 0) and then
    // (2, 0), (2, 1).
    for (size_t i = 1; i < Mat.size(); ++i) {
        triangle[i - 1].resize(i);
        for (size_t j = 0; j < i; ++j) triangle[i - 1][j] = fn(Mat[i], Mat[j]);
    }
    return TSimplehistogram(triangle, 256).Yvalue;
}

}  // namespace zentrel
