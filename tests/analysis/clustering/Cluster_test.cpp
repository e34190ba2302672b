/*
 * Checks the merge tree of the hierarchical clustering, the cutting of it into labels, the choice
 * of the cut step, the histogram of pair distances and an n-ary tree linked by hand. Most tests
 * set a distance function and a linkage, run HGCluster, then read the merges in order from Nodes
 * and turn a step into labels with CutAtStep. Small inputs have results worked out by hand; a set
 * of 60 points is compared with SciPy merges read from CSV files.
 */
#include "analysis/clustering/Cluster.h"

#include "ClusteringFixtures.h"
#include "CurveRecorder.h"
#include "platform/Exceptions.h"

#include <gtest/gtest.h>
#include <cmath>
#include <set>

using namespace zentrel;

namespace {

// The distance function and the linkage must be set before HGCluster, which builds the whole tree
// with them.
THgCluster Built(const TDoubleMatrix& Mat, TClusterDistance metric) {
    THgCluster hg;
    hg.DistanceFunction = EuclideanDistance;
    hg.ClusterMetric = metric;
    hg.HGCluster(Mat);
    return hg;
}

// The id of a tree node as SciPy numbers them: leaves by row, merge k as n + k.
int32_t NodeId(const THgCluster& hg, const THGSample* node) {
    // A null arm1 marks a leaf. With 60 samples the leaves are 0 to 59 and the first merge is 60.
    return node->arm1 ? hg.SampleCount + node->Step : node->Index;
}

}  // namespace

TEST(HGCluster, ThreePointsOnALineMergeTheCloseOnesFirst) {
    test::TCurveRecorder recorder;
    THgCluster hg;
    hg.DistanceFunction = EuclideanDistance;
    hg.ClusterMetric = cdMin;
    EXPECT_EQ(hg.HGCluster({{0}, {1}, {10}}), 1) << "both curve points lie on the chord";
    EXPECT_EQ(hg.CutStep, 1);
    ASSERT_EQ(hg.StepCount(), 2);
    // The closest pair is found in the lower triangle as row 1, column 0, so the later sample
    // becomes arm1.
    EXPECT_EQ(hg.Nodes[0].arm1, &hg.Samples[1]);
    EXPECT_EQ(hg.Nodes[0].arm2, &hg.Samples[0]);
    EXPECT_EQ(hg.Nodes[0].Distance, 1.0);
    // Single linkage takes the nearer member: min(10 - 0, 10 - 1) = 9.
    EXPECT_EQ(hg.Nodes[1].Distance, 9.0);
    // The features of a merge are the mean over its leaves, (0 + 1 + 10) / 3, not the midpoint of
    // its two arms, which would be 5.25.
    EXPECT_EQ(hg.Nodes[1].Features, TDoubleVector{11.0 / 3});
    EXPECT_EQ(hg.Tip, &hg.Nodes[1]);
    EXPECT_EQ(hg.Elbow, (TDoubleVector{1, 9}));
    ASSERT_EQ(recorder.Curves.size(), 1u);
    EXPECT_EQ(recorder.Curves[0], hg.Elbow);
    EXPECT_TRUE(recorder.Captions[0].isEmpty());

    int32_t kn = 0;
    // A cut at step 0 applies merge 0 only, leaving {0, 1} and {10}; the larger cluster gets label
    // 0.
    EXPECT_EQ(hg.CutAtStep(0, kn), (TIntVector{0, 0, 1}));
    EXPECT_EQ(kn, 2);
    EXPECT_EQ(hg.ClusterCount, 2);
}

TEST(HGCluster, WardOfTwoSamplesTwoApartIsTwo) {
    THgCluster hg = Built({{0, 0}, {2, 0}}, cdWard);
    // A leaf pair enters Ward linkage as e * e / 2, here 2 * 2 / 2 = 2.
    EXPECT_EQ(hg.Nodes[0].Distance, 2.0);
    EXPECT_EQ(hg.ClusterDistance(hg.Samples[0], hg.Samples[1]), 2.0);
    EXPECT_EQ(hg.CutStep, 0) << "two samples cut at their only merge";
}

TEST(HGCluster, OneRowHasNoMergeAndTwoRowsCutAtTheirMerge) {
    THgCluster one = Built({{5, 5}}, cdMean);
    // Step -1 stands for the state before any merge, so it is a valid cut even for a tree without
    // merges.
    EXPECT_EQ(one.CutStep, -1);
    EXPECT_EQ(one.StepCount(), 0);
    EXPECT_EQ(one.Tip, &one.Samples[0]);
    int32_t kn = 0;
    EXPECT_EQ(one.CutAtStep(-1, kn), TIntVector{0});
    EXPECT_EQ(kn, 1);
    EXPECT_EQ(Built({{0}, {3}}, cdMean).CutStep, 0);
}

TEST(HGCluster, NoRowsCutStepsOutsideTheTreeAndStrayLabelsRaise) {
    THgCluster hg;
    EXPECT_THROW(hg.HGCluster({}), Exception);
    hg = Built({{0}, {1}, {3}, {7}}, cdMax);
    int32_t kn = 0;
    // Four samples make merges 0 to 2, so the valid cuts run from -1 to 2, and the steps just
    // outside both ends must raise.
    EXPECT_THROW(hg.CutAtStep(-2, kn), Exception);
    EXPECT_THROW(hg.CutAtStep(3, kn), Exception);
    EXPECT_NO_THROW(hg.CutAtStep(2, kn));
    // With two clusters only the labels 0 and 1 are valid; 2 and -1 would index past the member
    // lists.
    EXPECT_THROW(hg.VectorToMatrix({0, 1, 2}, 2), Exception);
    EXPECT_THROW(hg.VectorToMatrix({0, -1}, 2), Exception);
}

TEST(HGCluster, CutAtTheEndsGivesOneClusterPerSampleOrOneCluster) {
    THgCluster hg = Built({{0}, {1}, {3}, {7}, {15}}, cdMean);
    int32_t kn = 0;
    EXPECT_EQ(hg.CutAtStep(-1, kn), (TIntVector{0, 1, 2, 3, 4})) << "equal sizes keep their order";
    EXPECT_EQ(kn, 5);
    EXPECT_EQ(hg.CutAtStep(3, kn), (TIntVector{0, 0, 0, 0, 0}));
    EXPECT_EQ(kn, 1);
}

TEST(HGCluster, LabelsAreRankedBySizeAndEqualSizesByOrderOfMaking) {
    // Merges: {0,1} at 1, {20,21} at 1, {40,41.2} at 1.2, then 22.5 joins
    // {20,21} at 1.5. Cutting below step 3 labels from the last merge down.
    THgCluster hg = Built({{0}, {1}, {20}, {21}, {22.5}, {40}, {41.2}}, cdMin);
    int32_t kn = 0;
    const TIntVector labels = hg.CutAtStep(3, kn);
    EXPECT_EQ(kn, 3);
    // The cut leaves {20, 21, 22.5} with three members and two pairs. The pair {40, 41.2}, made at
    // step 2, is met before {0, 1}, made at step 0, so it gets label 1 and the older pair label 2.
    EXPECT_EQ(labels, (TIntVector{2, 2, 0, 0, 0, 1, 1}));
    EXPECT_EQ(hg.Nodes[3].Kluster, 0) << "labelled nodes are ranked too";
    EXPECT_EQ(hg.Nodes[2].Kluster, 1);
    EXPECT_EQ(hg.Nodes[0].Kluster, 2);
}

TEST(HGCluster, VectorToMatrixListsTheMembersOfEachLabelInOrder) {
    THgCluster hg;
    EXPECT_EQ(hg.VectorToMatrix({1, 0, 1, 2, 0}, 3), (TIntMatrix{{1, 4}, {0, 2}, {3}}));
    // A label without members keeps its place as an empty list, so the row number stays equal to
    // the label.
    EXPECT_EQ(hg.VectorToMatrix({0, 0}, 2), (TIntMatrix{{0, 1}, {}}));
}

TEST(KneeStep, FindsTheStepFarthestBelowTheChord) {
    // The chord runs from 1 at step 0 to 5 at step 3. At step 2 it stands at 3.67, which is 2.47
    // above the curve; at step 1 the gap is only 2.33 - 1.1 = 1.23.
    EXPECT_EQ(KneeStep({1, 1.1, 1.2, 5}), 2);
    EXPECT_EQ(KneeStep({1, 2, 3, 4, 5}), 4) << "a straight curve cuts at the last step";
    EXPECT_EQ(KneeStep({1, 4, 4.5, 5}), 3) << "a curve above its chord cuts at the last step";
    EXPECT_EQ(KneeStep({7}), 0);
    EXPECT_EQ(KneeStep({}), -1);
}

// Ward heights are half the square of SciPy's: leaf pairs enter the working
// matrix as e^2/2, on the scale of every later Ward value.
TEST(HGCluster, MergesAndHeightsEqualSciPysLinkageWardLeafPairsOnWardsScale) {
    const TDoubleMatrix points = test::ReadCsvMatrix("points60.csv");
    // ReadCsvMatrix gives no rows when the file can't be opened, so the size is asserted before
    // any row is indexed.
    ASSERT_EQ(points.size(), 60u);
    const struct {
        TClusterDistance metric;
        const char* method;
    } linkages[] = {{cdMin, "single"},     {cdMax, "complete"}, {cdMean, "average"},
                    {cdCentroid, "centroid"}, {cdWard, "ward"}};
    for (const auto& l : linkages) {
        const TDoubleMatrix Z = test::ReadCsvMatrix(QStringLiteral("points60_%1.csv").arg(l.method));
        ASSERT_EQ(Z.size(), 59u) << l.method;
        THgCluster hg = Built(points, l.metric);
        for (int32_t k = 0; k < 59; ++k) {
            const THGSample& node = hg.Nodes[k];
            // Sets compare the two merged ids without regard to which of them is arm1.
            const std::set<int32_t> ours{NodeId(hg, node.arm1), NodeId(hg, node.arm2)};
            const std::set<int32_t> theirs{int32_t(Z[k][0]), int32_t(Z[k][1])};
            EXPECT_EQ(ours, theirs) << l.method << " step " << k;
            // For two leaves 3 apart SciPy's Ward height is 3, while the tree holds 3 * 3 / 2 =
            // 4.5.
            const double height = l.metric == cdWard ? Z[k][2] * Z[k][2] / 2 : Z[k][2];
            // The tolerance is relative for heights above 1 and absolute below, so small heights
            // don't demand more precision than doubles give.
            EXPECT_NEAR(node.Distance, height, 1e-12 * std::max(1.0, height)) << l.method << " step " << k;
            EXPECT_EQ(node.MemberCount, int32_t(Z[k][3])) << l.method << " step " << k;
        }
    }
}

TEST(HGCluster, DirectLinkageDistancesAgreeWithTheMergedOnes) {
    const TDoubleMatrix points = test::ReadCsvMatrix("points60.csv");
    for (TClusterDistance metric : {cdCentroid, cdMin, cdMax, cdMean, cdWard}) {
        THgCluster hg = Built(points, metric);
        for (int32_t k = 0; k < hg.StepCount(); ++k) {
            const THGSample& node = hg.Nodes[k];
            // The heights in the tree come from distances updated merge by merge. Computing the
            // linkage afresh between the two arms must give the same value for each linkage, apart
            // from rounding.
            EXPECT_NEAR(hg.ClusterDistance(*node.arm1, *node.arm2), node.Distance,
                        1e-12 * std::max(1.0, node.Distance))
                << int(metric) << " step " << k;
        }
    }
}

TEST(THGSample, MemberListsAndLabelsReachEveryLeafUnderANode) {
    THgCluster hg = Built({{0}, {1}, {10}, {11}}, cdMin);
    TIntVector list;
    int32_t count = 0;
    hg.Tip->GetMemberList(list, count);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(std::set<int32_t>(list.begin(), list.end()), (std::set<int32_t>{0, 1, 2, 3}));
    // Both close pairs are 1 apart; rows 1 and 0 come first in the lower triangle and form merge
    // 0. Labelling it must therefore leave sample 2 at -1, the value of an unlabelled sample.
    hg.Nodes[0].SetCluster(7);
    EXPECT_EQ(hg.Samples[0].Kluster, 7);
    EXPECT_EQ(hg.Samples[1].Kluster, 7);
    EXPECT_EQ(hg.Samples[2].Kluster, -1);
}

TEST(DistanceHistogram, CountsEveryPairOnceIn256Bins) {
    const TDoubleVector counts = DistanceHistogram({{0}, {1}, {3}, {10}}, EuclideanDistance);
    ASSERT_EQ(counts.size(), 256u);
    double total = 0;
    for (double c : counts) total += c;
    // The four points make 4 * 3 / 2 = 6 pairs, with distances 1, 2, 3, 7, 9 and 10. A bin is only
    // about 9 / 256 = 0.035 wide, so the first and last bins hold one pair each.
    EXPECT_EQ(total, 6.0);
    EXPECT_EQ(counts.front(), 1.0) << "the smallest distance, 1";
    EXPECT_EQ(counts.back(), 1.0) << "the largest distance, 10";
}

// A hand-built n-ary tree: root (level 0) with children A (level 1: leaves
// 0, 1) and B (level 1: leaf 2, and C (level 2: leaves 3, 4)).
class NaryTree : public ::testing::Test {
protected:
    THgCluster hg;
    void SetUp() override {
        // The child lists below hold pointers into Tree, so it gets its full size first; growing
        // it later would leave them dangling.
        hg.Tree.resize(9);
        auto& T = hg.Tree;
        // Entries 0 to 3 are the inner nodes and entry 4 + i is leaf i, with the feature i * i: 0,
        // 1, 4, 9, 16.
        for (int i = 0; i < 5; ++i) {
            T[4 + i].Index = i;
            T[4 + i].Features = {double(i * i)};
            // Every leaf gets level 3 wherever it hangs, so a cut at level 0, 1 or 2 matches inner
            // nodes only.
            T[4 + i].Level = 3;
        }
        T[0].Level = 0;
        T[1].Level = 1;
        T[2].Level = 1;
        T[3].Level = 2;
        T[0].List = {&T[1], &T[2]};
        T[1].List = {&T[4], &T[5]};
        T[2].List = {&T[6], &T[3]};
        T[3].List = {&T[7], &T[8]};
        T[1].Features = {0.5};
        // This is deliberately not the mean of the leaves under B, which is 29 / 3, so a distance
        // of 6.0 - 0.5 = 5.5 shows that the features of the node itself were used.
        T[2].Features = {6.0};
        hg.Dist.assign(5, TDoubleVector(5));
        for (int i = 0; i < 5; ++i)
            for (int j = 0; j < 5; ++j) hg.Dist[i][j] = std::abs(i * i - j * j);
        hg.DistanceFunction = EuclideanDistance;
    }
};

TEST_F(NaryTree, CuttingAtALevelNumbersTheChildrenOfItsNodes) {
    EXPECT_EQ(hg.GetClustersFromLevel(0), (TIntVector{0, 0, 1, 1, 1}));
    EXPECT_EQ(hg.Count, 2);
    // The numbering starts again at 0 under each node of the level: A gives 0 and 1 to its leaves,
    // B gives 0 to leaf 2 and 1 to everything under C.
    EXPECT_EQ(hg.GetClustersFromLevel(1), (TIntVector{0, 1, 0, 1, 1}));
    // C is the only node of level 2, so it numbers leaves 3 and 4, and the other leaves stay at 0.
    EXPECT_EQ(hg.GetClustersFromLevel(2), (TIntVector{0, 0, 0, 0, 1}));
    EXPECT_EQ(hg.Count, 2);
}

TEST_F(NaryTree, IndexListsAndDistancesFollowTheChildren) {
    TIntVector list;
    int32_t count = 0;
    hg.Tree[2].GetIndexList(list, count);
    EXPECT_EQ(count, 3);
    // The member number is count, so only that many entries of list are compared.
    EXPECT_EQ(TIntVector(list.begin(), list.begin() + count), (TIntVector{2, 3, 4}));
    // A = {0, 1}, B = {2, 3, 4}: distances 4, 9, 16, 3, 8, 15.
    hg.ClusterMetric = cdMin;
    EXPECT_EQ(hg.MeanDistance(hg.Tree[1], hg.Tree[2]), 3.0);
    hg.ClusterMetric = cdMax;
    EXPECT_EQ(hg.MeanDistance(hg.Tree[1], hg.Tree[2]), 16.0);
    hg.ClusterMetric = cdMean;
    EXPECT_EQ(hg.MeanDistance(hg.Tree[1], hg.Tree[2]), 55.0 / 6);
    hg.ClusterMetric = cdWard;
    // Ward uses the node features and the leaf counts 2 and 3: 5.5 * 5.5 * (2 * 3) / (2 + 3) =
    // 36.3.
    EXPECT_DOUBLE_EQ(hg.MeanDistance(hg.Tree[1], hg.Tree[2]), 5.5 * 5.5 * 6 / 5);
    hg.ClusterMetric = cdCentroid;
    EXPECT_EQ(hg.MeanDistance(hg.Tree[1], hg.Tree[2]), 0.0);

    EXPECT_EQ(hg.Distance(hg.Tree[1], hg.Tree[2]), 5.5) << "features of inner nodes";
    EXPECT_EQ(hg.Distance(hg.Tree[4], hg.Tree[8]), 16.0) << "Dist of two leaves";
    // With this switch on, two inner nodes are compared through the linkage of their leaves, so
    // the result becomes the largest leaf distance, 16, instead of 5.5.
    hg.Mean_Distance = true;
    hg.ClusterMetric = cdMax;
    EXPECT_EQ(hg.Distance(hg.Tree[1], hg.Tree[2]), 16.0);
}
