/*
 * Checks the triangular distance matrix, the member counts of a cluster list, the grouping of rows
 * linked by distances within a threshold, and the cut that picks such a threshold itself.
 * GroupByThreshold works on a filled TLowTriangleMatrix, while RCutCluster takes the points and
 * shows its cluster counts as a curve, which a recorder catches. The groups are also compared with
 * SciPy's by partition.
 */
#include "analysis/clustering/Rclustering.h"

#include "ClusteringFixtures.h"
#include "CurveRecorder.h"

#include <gtest/gtest.h>

using namespace zentrel;

namespace {

TLowTriangleMatrix LineDistances(const TDoubleVector& x) {
    TLowTriangleMatrix M(static_cast<int32_t>(x.size()));
    for (size_t i = 0; i < x.size(); ++i)
        for (size_t j = 0; j < i; ++j) M.SetCell(int32_t(i), int32_t(j), float(std::abs(x[i] - x[j])));
    return M;
}

// Turns member lists into one label per row. A row that no cluster lists keeps -1, which would
// show up as a difference between the partitions.
TIntVector LabelsOf(const TClusterList& clusters, size_t n) {
    TIntVector labels(n, -1);
    for (size_t c = 0; c < clusters.size(); ++c)
        for (int32_t m : clusters[c]) labels[m] = int32_t(c);
    return labels;
}

}  // namespace

TEST(TLowTriangleMatrix, KeepsOneSymmetricCellPerPairAndAZeroDiagonal) {
    TLowTriangleMatrix M(4);
    // Row 0 has no cells below the diagonal and isn't stored, so row i lies in Mat[i - 1] with i
    // cells; the pair (3, 1) is Mat[2][1].
    ASSERT_EQ(M.Mat.size(), 3u);
    EXPECT_EQ(M.Mat[2].size(), 3u);
    M.SetCell(1, 3, 2.5f);
    // Writing to the diagonal has no effect, and reading it gives 0.
    M.SetCell(2, 2, 9.0f);
    EXPECT_EQ(M.GetCell(3, 1), 2.5f);
    EXPECT_EQ(M.GetCell(1, 3), 2.5f);
    EXPECT_EQ(M.Mat[2][1], 2.5f);
    EXPECT_EQ(M.GetCell(2, 2), 0.0f);
    EXPECT_EQ(TLowTriangleMatrix(1).Mat.size(), 0u);
}

TEST(TClusterList, CountsMembers) {
    TClusterList list;
    EXPECT_EQ(list.AverageMemberCount(), 0);
    list.push_back({0, 1, 2});
    list.push_back({3});
    EXPECT_EQ(list.AverageMemberCount(), 2);
    list.push_back({4, 5});
    list.push_back({6, 7, 8, 9});
    EXPECT_EQ(list.AverageMemberCount(), 2) << "2.5 rounds to even";
    EXPECT_EQ(list.ClustersWithAtleast(2), 3);
    EXPECT_EQ(list.ClustersWithAtleast(4), 1);
}

TEST(GroupByThreshold, ChainsWithinTheThresholdFormOneCluster) {
    // Row 5 lies at 4 and continues the chain 0, 1, 2, 3, while row 4 at 10 is 6 away from its
    // nearest neighbour. Neighbours exactly 1 apart join, so the threshold is inclusive.
    const TLowTriangleMatrix M = LineDistances({0, 1, 2, 3, 10, 4});
    const auto clusters = GroupByThreshold(M, 1.0f);
    ASSERT_EQ(clusters->size(), 2u);
    EXPECT_EQ((*clusters)[0], (TIntVector{0, 1, 2, 3, 5})) << "members in the order reached";
    EXPECT_EQ((*clusters)[1], TIntVector{4});
    EXPECT_EQ(GroupByThreshold(M, 0.5f)->size(), 6u) << "below every distance";
    EXPECT_EQ(GroupByThreshold(M, 10.0f)->size(), 1u) << "at the largest distance";
}

TEST(RCutCluster, OneRowAndTwoRows) {
    TIntVector labels{7, 7};
    int32_t kn = 5;
    // The labels come in with two entries and must be resized to the single row; kn is 0 in this
    // case.
    RCutCluster(labels, {{3}}, EuclideanDistance, kn);
    EXPECT_EQ(labels, TIntVector{0});
    EXPECT_EQ(kn, 0);
    RCutCluster(labels, {{3}, {4}}, EuclideanDistance, kn);
    EXPECT_EQ(labels, (TIntVector{0, 0}));
    EXPECT_EQ(kn, 1);
}

TEST(RCutCluster, TheLargestDropMayJoinEverything) {
    test::TCurveRecorder recorder;
    TIntVector labels;
    int32_t kn = 0;
    RCutCluster(labels, {{0}, {1}, {100}, {101}}, EuclideanDistance, kn);
    EXPECT_EQ(kn, 1);
    EXPECT_EQ(labels, (TIntVector{0, 0, 0, 0}));
    ASSERT_EQ(recorder.Curves.size(), 1u);
    const TDoubleVector& counts = recorder.Curves[0];
    ASSERT_EQ(counts.size(), 256u);
    EXPECT_EQ(counts[0], 0);
    // The count stays at 2 until the threshold spans the gap of 99 between 1 and 100, which
    // happens at index 250. This is the only drop, so the cut takes the single cluster it leads
    // to.
    for (int j = 1; j <= 249; ++j) EXPECT_EQ(counts[j], 2) << j;
    EXPECT_EQ(counts[250], 1);
    EXPECT_EQ(counts[251], 0) << "the scan stops at one cluster";
    EXPECT_TRUE(recorder.Captions[0].isEmpty());
}

TEST(RCutCluster, KeepsTheGroupsBeforeTheLargestDrop) {
    // The count is 4 at the first threshold and 3 at the second; every
    // later drop is also 1, and the first of equal drops wins.
    TIntVector labels;
    int32_t kn = 0;
    RCutCluster(labels, {{0}, {0.5}, {50}, {50.5}, {52}, {200}}, EuclideanDistance, kn);
    EXPECT_EQ(kn, 3);
    // The first drop comes when the gap of 1.5 between 50.5 and 52 closes, and the groups right
    // after it are returned.
    EXPECT_EQ(labels, (TIntVector{0, 0, 1, 1, 1, 2}));
}

TEST(GroupByThreshold, GroupsEqualSciPysSingleLinkageFclusterByDistance) {
    const TDoubleMatrix points = test::ReadCsvMatrix("groups40.csv");
    const TDoubleVector thresholds = test::ReadCsvMatrix("groups40_thresholds.csv")[0];
    const TDoubleMatrix expected = test::ReadCsvMatrix("groups40_fcluster.csv");
    ASSERT_EQ(points.size(), 40u);
    ASSERT_EQ(expected.size(), thresholds.size());
    TLowTriangleMatrix M(40);
    for (int i = 0; i < 40; ++i)
        for (int j = 0; j < i; ++j) M.SetCell(i, j, float(EuclideanDistance(points[i], points[j])));
    for (size_t t = 0; t < thresholds.size(); ++t) {
        // Thresholds are rounded to float like the matrix cells, so one that equals a distance
        // still includes it.
        const auto clusters = GroupByThreshold(M, float(thresholds[t]));
        // SciPy numbers its flat clusters from 1, so only the partitions can be compared.
        EXPECT_TRUE(test::SamePartition(LabelsOf(*clusters, 40), test::ToLabels(expected[t])))
            << "threshold " << thresholds[t];
    }
}
