// Operations on an n-ary tree held in THgCluster::Tree: cutting at a level
// and distances between its nodes.

#include "analysis/clustering/Cluster.h"

#include <algorithm>
#include <limits>

namespace zentrel {

// Only leaves store a label. Klus travels down unchanged until a node whose Level equals Lev,
// where each child branch gets its position in List instead, so the third child's leaves become
// cluster 2.
void THGSample::SetClusterAtLevel(int32_t Lev, int32_t Klus) {
    if (List.empty()) {
        Kluster = Klus;
        return;
    }
    for (size_t i = 0; i < List.size(); ++i)
        List[i]->SetClusterAtLevel(Lev, Level == Lev ? static_cast<int32_t>(i) : Klus);
}

void THGSample::GetIndexList(TIntVector& IList, int32_t& ICount) const {
    if (List.empty()) {
        // The list grows but never shrinks, so a reused buffer may hold stale entries past ICount;
        // callers must go by the count, not by size().
        if (IList.size() <= size_t(ICount)) IList.resize(ICount + 1);
        IList[ICount++] = Index;
        return;
    }
    for (const THGSample* child : List) child->GetIndexList(IList, ICount);
}

// Labels start at 0 from the root, so when no node has level Lev all its leaves form cluster 0.
// The result is indexed by leaf Index and gaps stay -1: leaves 0 and 2 give three entries with -1
// in the middle.
TIntVector THgCluster::GetClustersFromLevel(int32_t Lev) {
    Count = 0;
    if (Tree.empty()) return {};
    Tree[0].SetClusterAtLevel(Lev, 0);
    TIntVector leaves;
    int32_t n = 0;
    Tree[0].GetIndexList(leaves, n);
    const int32_t size = n > 0 ? *std::max_element(leaves.begin(), leaves.begin() + n) + 1 : 0;
    TIntVector result(size, -1);
    for (const THGSample& node : Tree)
        if (node.List.empty() && node.Index >= 0 && node.Index < size) {
            result[node.Index] = node.Kluster;
            Count = std::max(Count, node.Kluster + 1);
        }
    return result;
}

double THgCluster::MeanDistance(const THGSample& Sample1, const THGSample& Sample2) {
    if (ClusterMetric == cdCentroid) return 0.0;
    int32_t n1 = 0, n2 = 0;
    Sample1.GetIndexList(ind1, n1);
    Sample2.GetIndexList(ind2, n2);
    if (ClusterMetric == cdWard) {
        const double e = DistanceFunction(Sample1.Features, Sample2.Features);
        // Ward's merge cost: e = 2 with 1 and 3 leaves gives 4 * 3 / 4 = 3. Each node yields at
        // least one leaf, so the divisor is not 0.
        return e * e * n1 * n2 / double(n1 + n2);
    }
    return LeafListDistance(ind1, n1, ind2, n2);
}

double THgCluster::Distance(const THGSample& Sample1, const THGSample& Sample2) {
    if (Mean_Distance) return MeanDistance(Sample1, Sample2);
    // Leaf indices identify a pair only when both nodes are leaves; otherwise the feature vectors
    // are compared.
    if (!Sample1.List.empty() || !Sample2.List.empty())
        return DistanceFunction(Sample1.Features, Sample2.Features);
    return LeafDistance(Sample1.Index, Sample2.Index);
}

}  // namespace zentrel
