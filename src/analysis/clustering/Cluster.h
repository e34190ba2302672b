#pragma once
// Agglomerative (hierarchical) clustering of the rows of a matrix: the binary
// merge tree with five linkages, the elbow curve of merge distances whose knee
// gives the default cut, cutting the tree into labelled clusters, and a
// histogram of the pairwise distances.
//
// The working distance matrix (one n x n block on huge pages, filled on all
// processors, released when the tree is built) is updated in place at every
// merge; the row minima are cached, so a merge costs a pass over the
// remaining clusters rather than a pass over the whole matrix. The pair
// merged at each step is the first smallest entry of the lower triangle in
// row-major order, the clusters ordered as they were made (leaves by row,
// then merge nodes).
//
// A further n-ary tree, stored in Tree and built by the caller, can be cut at
// a level; its operations work on that tree only.

#include "core/numerics/Metrics.h"
#include "platform/PointTypes.h"
#include "platform/numerics/LargeBuffer.h"
#include "platform/numerics/MatrixTypes.h"

#include <cstdint>
#include <vector>

namespace zentrel {

// The linkage: how far apart two clusters are.
enum TClusterDistance : uint8_t {
    cdCentroid,  // distance of the centroids
    cdMin,       // closest pair of members (single linkage)
    cdMax,       // farthest pair (complete linkage)
    cdMean,      // mean over all member pairs (average linkage)
    cdWard       // e^2 * nx * ny / (nx + ny), e the distance of the centroids
};

// One node of a tree: a leaf (one sample) or a merge of two parts.
struct THGSample {
    int32_t Index = 0;        // the sample's row (leaves); 0 in merge nodes
    int32_t MemberCount = 0;  // samples under the node
    int32_t Step = 0;         // merge step that made the node, 0 for leaves
    int32_t Level = 0;        // level in the n-ary tree
    int32_t Kluster = -1;     // label after a cut, -1 when none
    TDoubleVector Features;   // the row of a leaf; the centroid of a merge node
    THGSample* arm1 = nullptr;
    THGSample* arm2 = nullptr;
    double Distance = 0.0;          // linkage distance of the merge, 0 for leaves
    std::vector<THGSample*> List;  // children in the n-ary tree

    // Gives this node and every node under it (binary tree) the label Klus.
    void SetCluster(int32_t Klus);
    // Appends the Index of every leaf under this node (binary tree) at
    // IList[ICount], ICount counting on; IList grows as needed.
    void GetMemberList(TIntVector& IList, int32_t& ICount) const;
    // n-ary tree: a node whose Level is Lev passes label i to its child i,
    // any other passes Klus on; a node without children takes Klus.
    void SetClusterAtLevel(int32_t Lev, int32_t Klus);
    // n-ary tree: as GetMemberList, through List.
    void GetIndexList(TIntVector& IList, int32_t& ICount) const;
};

class THgCluster {
public:
    THgCluster() = default;
    // Nodes point into Samples and Nodes: the record moves, never copies.
    THgCluster(const THgCluster&) = delete;
    THgCluster& operator=(const THgCluster&) = delete;
    THgCluster(THgCluster&&) = default;
    THgCluster& operator=(THgCluster&&) = default;

    // Builds the tree of the rows of Mat and returns the default cut step
    // (also in CutStep): -1 for one row. DistanceFunction and ClusterMetric
    // must be set. The elbow curve is shown when a curve display is
    // registered. Raises Exception for a matrix without rows.
    int32_t HGCluster(const TDoubleMatrix& Mat);
    // Merges the two closest clusters until one is left; Tip is the root.
    void BuildClusterTree();
    // The linkage distance of two clusters of the binary tree, from their
    // leaf lists (direct form, without the working matrix).
    double ClusterDistance(const THGSample& x, const THGSample& y);

    // One label per sample after cutting below merge step s, labels ranked
    // by cluster size (largest 0; equal sizes by their order of making);
    // kn the number of clusters. Raises Exception for s outside
    // -1 .. SampleCount-2.
    TIntVector CutAtStep(int32_t s, int32_t& kn);
    int32_t StepCount() const { return static_cast<int32_t>(Nodes.size()); }
    // Row c lists in increasing order the i with v[i] = c. Raises Exception
    // for a label outside 0 .. kn-1.
    TIntMatrix VectorToMatrix(const TIntVector& v, int32_t kn) const;

    // n-ary tree in Tree (root Tree[0]): cuts at level Lev and returns the
    // label of every leaf, result[leaf.Index]; Count = largest label + 1.
    TIntVector GetClustersFromLevel(int32_t Lev);
    double Distance(const THGSample& Sample1, const THGSample& Sample2);
    double MeanDistance(const THGSample& Sample1, const THGSample& Sample2);

    THGSample* Tip = nullptr;
    std::vector<THGSample> Tree;
    std::vector<THGSample> Samples;
    std::vector<THGSample> Nodes;
    TIntVector ind1, ind2;
    // Distances of leaves by Index for the leaf-list distances, when the
    // caller fills it (an n-ary tree); when empty (HGCluster empties it), they
    // are computed from the Features of Samples.
    TDoubleMatrix Dist;
    std::vector<THGSample*> TempSamples;  // clusters not yet merged, in order
    int32_t SampleCount = 0;
    int32_t Count = 0;
    bool Mean_Distance = false;
    TDistanceFunction DistanceFunction = EuclideanDistance;
    TClusterDistance ClusterMetric = cdCentroid;
    int32_t CutStep = -1;
    int32_t ClusterCount = 0;
    TDoubleVector Elbow;

private:
    struct TPair {
        int32_t a = 0, b = 0;  // positions in TempSamples, a > b
        double d = 0.0;
    };
    void InitLeaves(const TDoubleMatrix& Mat);
    void InitWorkingMatrix(const TDoubleMatrix& Mat);
    double* WorkRow(int32_t slot) { return Work.data() + size_t(slot) * size_t(SampleCount); }
    const double* WorkRow(int32_t slot) const { return Work.data() + size_t(slot) * size_t(SampleCount); }
    double LeafDistance(int32_t i, int32_t j) const;
    double LinkedDistance(int32_t slotA, int32_t slotB, int32_t slotJ,
                          const THGSample& node, const THGSample& other);
    void MergeSamples(const TPair& pair);
    void FindRowMinimum(int32_t position);
    TPair SmallestPair() const;
    double LeafListDistance(const TIntVector& l1, int32_t n1, const TIntVector& l2,
                            int32_t n2) const;

    TLargeBuffer<double> Work;  // working distances, row `slot` at slot * SampleCount
    TIntVector TempSlots;       // slot in Work of each entry of TempSamples
    TDoubleVector RowMin;  // per slot: smallest entry left of the diagonal
    TIntVector RowArg;     // per slot: slot of that entry's column
};

// The knee of an elbow curve: the step farthest below the chord from the
// first to the last point (single-precision points, first among equals);
// the last step when no point lies below on balance; 0 for one step, -1
// for none.
int32_t KneeStep(const TDoubleVector& Elbow);

// Counts of the pairwise distances fn(Mat[i], Mat[j]), i > j, in 256 bins
// from their smallest to their largest value.
TDoubleVector DistanceHistogram(const TDoubleMatrix& Mat, TDistanceFunction fn);

}  // namespace zentrel
