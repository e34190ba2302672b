// Sub-spaces, normalisation and k-means of the samples-by-features matrix.
#include <gtest/gtest.h>

#include <cmath>

#include "fcs/DataMatrix.h"
#include "platform/Random.h"

using namespace zentrel;

namespace {

// Samples (rows) stored in the chosen orientation.
TNSingleMatrix FromRows(const TSingleMatrix& rows, bool transposed) {
    TNSingleMatrix m;
    // The column count comes from the first row, so `rows` must not be empty and its rows should
    // be equally long.
    m.SetSize(static_cast<int>(rows.size()), static_cast<int>(rows.front().size()), transposed);
    for (size_t i = 0; i < rows.size(); ++i)
        for (size_t j = 0; j < rows[i].size(); ++j) m.SetCell(int(i), int(j), rows[i][j]);
    return m;
}

// Two groups of points around (0, 0) and (10, 10).
TSingleMatrix TwoGroups(int perGroup) {
    TSingleMatrix rows;
    // The groups alternate: even rows lie near (0, 0), odd rows near (10, 10), so a sample's group
    // is its index modulo 2.
    for (int i = 0; i < perGroup; ++i) {
        const float d = 0.1f * float(i % 5);
        rows.push_back({d, -d});
        rows.push_back({10 + d, 10 - d});
    }
    return rows;
}

TEST(DataMatrixClusters, SubSpaceKeepsExistingFeaturesAndSamples) {
    TNSingleMatrix m = FromRows({{1, 2, 3}, {4, 5, 6}}, true);
    // Features 5 and -1 don't exist and are dropped, and an empty sample list selects every
    // sample.
    EXPECT_EQ(m.SubSpace({5, 0, -1}, {}), (TSingleMatrix{{1}, {4}}));
    EXPECT_EQ(m.Inds, (TIntVector{0}));
    // Columns follow the requested order, so row {4, 5, 6} gives {6, 5}; sample 7 is skipped.
    EXPECT_EQ(m.SubSpace({2, 1}, {1, 7}), (TSingleMatrix{{6, 5}}));
}

TEST(DataMatrixClusters, NormalizeGivesZScoresInBothOrientations) {
    for (bool transposed : {false, true}) {
        TNSingleMatrix m = FromRows({{1, 10}, {2, 10}, {3, 10}}, transposed);
        m.Normalize();
        // Column 0 has mean 2 and deviation 1, so 1 becomes (1 - 2) / 1 = -1.
        EXPECT_FLOAT_EQ(m.GetCell(0, 0), -1);
        EXPECT_FLOAT_EQ(m.GetCell(2, 0), 1);
        EXPECT_FLOAT_EQ(m.GetCell(1, 1), 10);  // no spread: unchanged
        TNSingleMatrix n = FromRows({{1, 4}, {3, 8}}, transposed);
        TDoubleVector offset, norm;
        n.Normalize({1}, offset, norm);
        EXPECT_FLOAT_EQ(n.GetCell(0, 0), 1);  // not listed
        // The offsets follow the list of features: entry 0 belongs to feature 1, whose mean is (4
        // + 8) / 2.
        EXPECT_NEAR(offset[0], 6, 1e-9);
        // The deviation divides by n - 1: sqrt((4 + 4) / 1) = 2.828, and (8 - 6) / 2.828 = 0.707.
        EXPECT_NEAR(n.GetCell(1, 1), 1 / std::sqrt(2.0), 1e-6);
    }
}

TEST(DataMatrixClusters, ClusterOfOutsideIsMinusOne) {
    TNSingleMatrix m = FromRows({{1}, {2}}, false);
    EXPECT_EQ(m.ClusterOf(-1), -1);
    EXPECT_EQ(m.ClusterOf(0), -1);  // not clustered yet
    m.K_means(2);
    EXPECT_EQ(m.ClusterOf(1), 1);
    EXPECT_EQ(m.ClusterOf(2), -1);
}

TEST(DataMatrixClusters, KEqualToSamplesMakesEverySampleACentre) {
    for (bool transposed : {false, true}) {
        TNSingleMatrix m = FromRows({{1, 2}, {3, 4}, {5, 6}}, transposed);
        m.K_means(3);
        EXPECT_EQ(m.Clusters().K, (TSingleMatrix{{1, 2}, {3, 4}, {5, 6}}));
        EXPECT_EQ(m.Clusters().IDs, (TIntVector{0, 1, 2}));
        // Asking for more clusters than samples still gives one cluster per sample.
        m.BTree_K_means(5);
        EXPECT_EQ(m.Clusters().IDs, (TIntVector{0, 1, 2}));
    }
}

TEST(DataMatrixClusters, KMeansFindsTwoGroupsEquallyOnOneAndAllThreads) {
    SetRandomSeed(7);
    TNSingleMatrix one = FromRows(TwoGroups(500), true);
    TNSingleMatrix all = one;
    // Both runs get the same start centres, so their results can be compared exactly and cluster 0
    // is the group near the origin.
    one.K_means(TSingleMatrix{{0, 0}, {1, 1}}, 1);
    all.K_means(TSingleMatrix{{0, 0}, {1, 1}}, 0);
    EXPECT_EQ(one.Clusters().IDs, all.Clusters().IDs);
    EXPECT_EQ(one.Clusters().K, all.Clusters().K);
    for (int i = 0; i < one.SampleCount(); ++i) EXPECT_EQ(one.ClusterOf(i), i % 2);
    // The offsets 0 to 0.4 average 0.2, which puts the centre's first coordinate at 10.2.
    EXPECT_NEAR(one.Clusters().K[1][0], 10.2, 1e-5);
    one.K_means(2);
    // Without given start centres either group may be number 0, so only the difference is checked.
    EXPECT_NE(one.ClusterOf(0), one.ClusterOf(1));
}

TEST(DataMatrixClusters, EmptiedClusterKeepsItsCentre) {
    TNSingleMatrix m = FromRows({{0}, {1}, {10}, {11}}, false);
    // No sample is nearest to 100, while 0 and 1 share the first centre, which moves to their mean
    // 0.5.
    m.K_means(TSingleMatrix{{0}, {100}, {10}}, 0);
    EXPECT_EQ(m.Clusters().K[1], (TSingleVector{100}));
    EXPECT_EQ(m.Clusters().IDs, (TIntVector{0, 0, 2, 2}));
    EXPECT_FLOAT_EQ(m.Clusters().K[0][0], 0.5f);
}

TEST(DataMatrixClusters, KMeansStopsAfterItsPassBound) {
    TNSingleMatrix m = FromRows(TwoGroups(10), false);
    m.K_means(TSingleMatrix{{0, 0}, {1, 1}}, 0, 1);
    // Even when cut off after one pass, all 2 * 10 samples have an ID.
    EXPECT_EQ(m.Clusters().IDs.size(), 20u);
}

TEST(DataMatrixClusters, PaintAndMapCentres) {
    TNSingleMatrix m = FromRows({{1}, {2}, {3}}, false);
    m.K_means(3);
    m.PaintClusters();
    EXPECT_EQ(m.Colors[0] >> 24, 0xFFu);
    EXPECT_NE(m.Colors[0], m.Colors[1]);
    // The argument has one row per feature and one column per sample; the result has one row per
    // cluster.
    const TSingleMatrix mapped = m.ClusterCentersMapped({{10, 20, 30}, {-1, -2, -3}});
    EXPECT_EQ(mapped, (TSingleMatrix{{10, -1}, {20, -2}, {30, -3}}));
    TNSingleMatrix copy = m;
    EXPECT_EQ(copy.Clusters().IDs, m.Clusters().IDs);
}

TEST(DataMatrixClusters, BisectingGivesAClusterToEverySample) {
    SetRandomSeed(3);
    TNSingleMatrix m = FromRows(TwoGroups(50), true);
    m.BTree_K_means(2);
    // A fatal check, since the loop below relies on every sample having an ID.
    ASSERT_EQ(m.Clusters().IDs.size(), 100u);
    for (int i = 0; i < m.SampleCount(); ++i) EXPECT_TRUE(m.ClusterOf(i) == 0 || m.ClusterOf(i) == 1);
    EXPECT_EQ(m.Clusters().K.size(), 2u);
}

}  // namespace
