/*
 * Checks RunKMeans for its status codes, outputs and log lines, and the seeding step on its own.
 * The starting centres are drawn at random, so the tests whose result depends on the draws set the
 * seed before the run. Cluster numbers follow from those draws; results are therefore compared as
 * partitions, and the quality of a run by its sum of squared distances.
 */
#include "analysis/clustering/kmeans.h"

#include "ClusteringFixtures.h"
#include "core/services/Syslogger.h"
#include "platform/Random.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cmath>
#include <limits>

using namespace zentrel;

namespace {

// XYC[i] picks a row of C, so the centres must come untransposed, one row per cluster.
double SumOfSquares(const TDoubleMatrix& XY, const TDoubleMatrix& C, const TIntVector& XYC) {
    double e = 0.0;
    for (size_t i = 0; i < XY.size(); ++i)
        for (size_t j = 0; j < XY[i].size(); ++j) e += std::pow(XY[i][j] - C[XYC[i]][j], 2);
    return e;
}

// One run on all rows and columns of XY, centres as rows.
struct TKMeansRun {
    int32_t Info = 0;
    TDoubleMatrix C;
    TIntVector XYC;
    // The seed is set before the run, so equal arguments repeat the same draws. The number of
    // variables is read from the first row, so XY must not be empty.
    TKMeansRun(const TDoubleMatrix& XY, int32_t K, int32_t Restarts, uint32_t seed) {
        SetRandomSeed(seed);
        RunKMeans(XY, int32_t(XY.size()), int32_t(XY[0].size()), K, Restarts, Info, C, XYC, false);
    }
};

}  // namespace

TEST(RunKMeans, AsManyClustersAsPointsGivesEachPointItsOwnClusterAndSumZero) {
    const TDoubleMatrix XY{{0, 0}, {1, 5}, {4, 2}, {9, 9}};
    const TKMeansRun run(XY, 4, 1, 7);
    ASSERT_EQ(run.Info, KMeansDone);
    ASSERT_EQ(run.C.size(), 4u);
    EXPECT_TRUE(test::SamePartition(run.XYC, {0, 1, 2, 3}));
    // Each centre is the mean of one point and so equals it, which makes the sum exactly 0 without
    // a tolerance.
    EXPECT_EQ(SumOfSquares(XY, run.C, run.XYC), 0.0);
}

TEST(RunKMeans, BadArgumentsGiveMinusOneAndLeaveTheOutputsUntouched) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        TDoubleMatrix XY;
        int32_t NPoints, NVars, K, Restarts;
    } cases[] = {
        {"fewer points than clusters", {{0}, {1}}, 2, 1, 3, 1},
        {"no variables", {{0}, {1}}, 2, 0, 1, 1},
        {"no clusters", {{0}, {1}}, 2, 1, 0, 1},
        {"no restarts", {{0}, {1}}, 2, 1, 1, 0},
        {"not a number", {{0, 0}, {1, nan}, {2, 2}}, 3, 2, 2, 1},
        {"infinity", {{inf, 0}, {1, 1}, {2, 2}}, 3, 2, 2, 1},
    };
    // Each case breaks one condition: at least K points, at least one variable, cluster and
    // restart, and only finite values. The values 5 and 42 set beforehand reveal any output
    // written before the refusal.
    for (const Case& c : cases) {
        int32_t Info = 5;
        TDoubleMatrix C{{42}};
        TIntVector XYC{42};
        RunKMeans(c.XY, c.NPoints, c.NVars, c.K, c.Restarts, Info, C, XYC, false);
        EXPECT_EQ(Info, KMeansBadArguments) << c.name;
        EXPECT_EQ(C, TDoubleMatrix{{42}}) << c.name;
        EXPECT_EQ(XYC, TIntVector{42}) << c.name;
    }
}

TEST(RunKMeans, RowThatIsNotFiniteIsLoggedByNumber) {
    QTemporaryDir dir;
    StartSyslogger(dir.path());
    QStringList logged;
    Syslog().SetOnLog([&](const QString& line) { logged << line; });
    int32_t Info = 0;
    TDoubleMatrix C;
    TIntVector XYC;
    RunKMeans({{0, 0}, {1, 1}, {2, std::numeric_limits<double>::quiet_NaN()}}, 3, 2, 2, 1, Info, C,
              XYC, false);
    // The logger is stopped before the first ASSERT, which returns at once on failure and would
    // leave a callback that refers to the local list.
    StopSyslogger();
    EXPECT_EQ(Info, KMeansBadArguments);
    ASSERT_EQ(logged.size(), 1);
    // Rows are counted from 0, so the third row is named as row 2.
    EXPECT_TRUE(logged[0].contains("row 2")) << logged[0].toStdString();
}

TEST(RunKMeans, ThreeEqualPointsCannotSeedTwoClusters) {
    SetRandomSeed(1);
    int32_t Info = 0;
    TDoubleMatrix C{{42}};
    TIntVector XYC;
    RunKMeans({{3, 3}, {3, 3}, {3, 3}}, 3, 2, 2, 3, Info, C, XYC, false);
    // Further centres are drawn in proportion to the squared distance from those already chosen.
    // Here all these distances are 0, so no second centre can be drawn in any restart.
    EXPECT_EQ(Info, KMeansSeedingImpossible);
    EXPECT_EQ(C, TDoubleMatrix{{42}});
    // Unlike a refusal for bad arguments, this failure comes after XYC was sized to the points,
    // while C is still untouched.
    EXPECT_EQ(XYC.size(), 3u);
}

TEST(RunKMeans, TwoSeparatedGroupsAreFoundWhateverTheDrawsAndCentresComeTransposed) {
    TDoubleMatrix XY;
    TIntVector truth;
    // The two groups alternate row by row, so the true labels run 0, 1, 0, 1.
    for (int i = 0; i < 10; ++i) {
        XY.push_back({0.1 * i, 0.05 * (i % 3), 1.0});
        XY.push_back({50.0 + 0.1 * i, 40.0, 1.0 - 0.01 * i});
        truth.insert(truth.end(), {0, 1});
    }
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        SetRandomSeed(seed);
        int32_t Info = 0;
        TDoubleMatrix C;
        TIntVector XYC;
        RunKMeans(XY, 20, 3, 2, 5, Info, C, XYC, true);
        ASSERT_EQ(Info, KMeansDone) << seed;
        EXPECT_TRUE(test::SamePartition(XYC, truth)) << seed;
        ASSERT_EQ(C.size(), 3u) << "NVars rows";
        EXPECT_EQ(C[0].size(), 2u) << "K columns";
        // Row 1 of XY belongs to the second group, whose variable 1 is 40 throughout; the
        // transposed C is indexed by variable, then by cluster.
        EXPECT_NEAR(C[1][XYC[1]], 40.0, 1e-12) << "group 2's centre in column of its label";
    }
}

TEST(RunKMeans, ThreeBlobsGiveScikitLearnsPartitionAndSum) {
    const TDoubleMatrix XY = test::ReadCsvMatrix("blobs.csv");
    ASSERT_EQ(XY.size(), 300u);
    const TIntVector expected = test::ToLabels(test::ReadCsvMatrix("blobs_kmeans_labels.csv")[0]);
    const double inertia = test::ReadCsvMatrix("blobs_kmeans_inertia.csv")[0][0];
    const TKMeansRun run(XY, 3, 10, 39);
    ASSERT_EQ(run.Info, KMeansDone);
    ASSERT_EQ(run.C.size(), 3u);
    EXPECT_EQ(run.C[0].size(), 2u);
    EXPECT_TRUE(test::SamePartition(run.XYC, expected));
    // The tolerance scales with the reference sum, since the order of additions may differ between
    // the two programs.
    EXPECT_NEAR(SumOfSquares(XY, run.C, run.XYC), inertia, 1e-9 * inertia);
}

TEST(SeedCentersPlusPlus, SeedsOnlyCentresThatAreNotBusyAndLeavesBusyUnchanged) {
    SetRandomSeed(3);
    const TDoubleMatrix XY{{0}, {10}, {20}};
    // Centre 0 is given and the -1 rows are placeholders. The squared distances to it are 100, 0
    // and 100, so the first draw takes 0 or 20 and the second takes the other one.
    TDoubleMatrix Centers{{10}, {-1}, {-1}};
    TBoolVector busy{true, false, false};
    TDoubleVector D2(3), P(3), Tmp(1);
    ASSERT_TRUE(SeedCentersPlusPlus(XY, 3, 1, Centers, busy, 3, D2, P, Tmp));
    EXPECT_EQ(busy, (TBoolVector{true, false, false}));
    EXPECT_EQ(Centers[0], TDoubleVector{10});
    // The busy point has distance 0 and is never drawn again.
    EXPECT_NE(Centers[1], TDoubleVector{10});
    EXPECT_NE(Centers[2], Centers[1]);
}

// Re-seeding an empty cluster against centres that still hold member sums
// sends every point to the new centre and empties the others, again and
// again; the pass ends after a bound, logs it, and the restart still
// delivers a full assignment.
TEST(RunKMeans, ReseedingCycleStopsAfterABoundAndIsLogged) {
    const TDoubleMatrix XY = test::ReadCsvMatrix("kmeans_reseed_cycle.csv");
    ASSERT_EQ(XY.size(), 60u);
    QTemporaryDir dir;
    StartSyslogger(dir.path());
    QStringList logged;
    Syslog().SetOnLog([&](const QString& line) { logged << line; });
    // The cycle arises from this file together with 8 clusters, one restart and this seed;
    // changing one of them, or the order of random draws, can make the run miss it and log
    // nothing.
    const TKMeansRun run(XY, 8, 1, 335);
    StopSyslogger();
    EXPECT_EQ(run.Info, KMeansDone);
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged[0].contains("re-seedings of empty clusters")) << logged[0].toStdString();
    ASSERT_EQ(run.XYC.size(), 60u);
    // Even after the pass was ended early, each point must carry a valid cluster number.
    for (int32_t c : run.XYC) EXPECT_TRUE(c >= 0 && c < 8);
}
