/*
 * Checks the split of sample rows into two clusters and the clustering into k groups, on small
 * sets whose centres and spreads can be worked out by hand. Which group comes out first can depend
 * on the random start, so the tests set the global seed and either swap a mirrored result or look
 * clusters up through a member's id. One test compares runs on different thread counts, and the
 * last reads the log to see that the cap on passes was reached.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QTemporaryDir>
#include <cmath>

#include "core/numerics/myKMeansVectors.h"
#include "core/services/Syslogger.h"
#include "platform/Exceptions.h"
#include "platform/Random.h"

using namespace zentrel;

namespace {

// One result of BypolarKMeans. Member is false for a sample in the first cluster and true for the
// second; C1, n1 and s1 are the centre, size and spread of the first, C2, n2 and s2 those of the
// second.
struct TSplit {
    TBoolVector Member;
    TSingleVector C1, C2;
    int32_t n1 = 0, n2 = 0;
    double s1 = 0, s2 = 0;
};

TSplit Split(const TSingleMatrix& Mat, int Threads = 0, int32_t MaxPasses = KMeansMaxPasses) {
    TSplit r;
    r.Member = BypolarKMeans(Mat, r.C1, r.C2, r.n1, r.n2, r.s1, r.s2, Threads, MaxPasses);
    return r;
}

// The two samples of a pair differ by 1 in the second coordinate only, so the centre of a pair is
// its first sample plus 0.5 there, as in (10, 10.5).
const TSingleMatrix kTwoPairs{{0, 0}, {0, 1}, {10, 10}, {10, 11}};
const TSingleMatrix kThreePairs{{0, 0}, {0, 1}, {10, 10}, {10, 11}, {20, 0}, {20, 1}};

}  // namespace

// The length of the first vector rules: 3 * 3 + 4 * 4 = 25, and the 9 has no partner and is
// ignored. The second vector may be longer but not shorter.
TEST(KMeansVectors, SquaredDistanceCountsTheFirstVectorOnly) {
    EXPECT_EQ(SquaredDistance({1, 2}, {4, 6, 9}), 25.0f);
    EXPECT_EQ(SquaredDistance({}, {1}), 0.0f);
    EXPECT_THROW(SquaredDistance({1, 2, 3}, {1, 2}), Exception);
}

// No seed is set, so the order of the two clusters must not hang on a random draw here: sample 0
// is expected in the first.
TEST(KMeansVectors, TwoSamplesAreOneClusterEach) {
    const TSplit r = Split({{1, 2}, {3, 5}});
    EXPECT_EQ(r.Member, (TBoolVector{false, true}));
    EXPECT_EQ(r.C1, (TSingleVector{1, 2}));
    EXPECT_EQ(r.C2, (TSingleVector{3, 5}));
    EXPECT_EQ(r.n1, 1);
    EXPECT_EQ(r.n2, 1);
    EXPECT_EQ(r.s1, 0.0);
    EXPECT_EQ(r.s2, 0.0);
}

TEST(KMeansVectors, TwoGroupsSplitTheSameWayWhateverTheStart) {
    for (uint32_t seed = 1; seed <= 50; ++seed) {
        SetRandomSeed(seed);
        TSplit r = Split(kTwoPairs);
        if (r.Member[0]) {  // mirrored: bring the first group to the front
            r.Member.flip();
            std::swap(r.C1, r.C2);
            // The counts need no swap, as both groups hold two samples.
            std::swap(r.s1, r.s2);
        }
        EXPECT_EQ(r.Member, (TBoolVector{false, false, true, true})) << "seed " << seed;
        EXPECT_EQ(r.C1, (TSingleVector{0, 0.5f})) << "seed " << seed;
        EXPECT_EQ(r.C2, (TSingleVector{10, 10.5f})) << "seed " << seed;
        EXPECT_EQ(r.n1, 2);
        EXPECT_EQ(r.n2, 2);
        // Both samples lie 0.5 from the centre, so the squares add up to 0.25 + 0.25 = 0.5 and the
        // spread is the root of that sum. Dividing by the two samples before the root would give
        // 0.5 instead.
        EXPECT_DOUBLE_EQ(r.s1, std::sqrt(0.5)) << "seed " << seed;
        EXPECT_DOUBLE_EQ(r.s2, std::sqrt(0.5)) << "seed " << seed;
    }
}

// Repeated rows: the second start is drawn among the samples that differ
// from the first, so both groups always get their centre.
TEST(KMeansVectors, DuplicateSamplesSplitIntoTheirTwoGroups) {
    TSingleMatrix mat(8, TSingleVector{0, 0});
    mat.push_back({10, 10});
    mat.push_back({10, 10});
    for (uint32_t seed = 1; seed <= 200; ++seed) {
        SetRandomSeed(seed);
        TSplit r = Split(mat);
        if (r.Member[0]) {
            r.Member.flip();
            std::swap(r.C1, r.C2);
            // The sizes differ here, 8 and 2, so they must follow the swap; the spreads are both
            // expected to be 0 and can stay.
            std::swap(r.n1, r.n2);
        }
        ASSERT_EQ(r.n1, 8) << "seed " << seed;
        ASSERT_EQ(r.n2, 2) << "seed " << seed;
        EXPECT_EQ(r.C1, (TSingleVector{0, 0})) << "seed " << seed;
        EXPECT_EQ(r.C2, (TSingleVector{10, 10})) << "seed " << seed;
        EXPECT_EQ(r.s1, 0.0);
        EXPECT_EQ(r.s2, 0.0);
    }
}

// With no sample that differs from the first, the second cluster stays empty. Its centre is then a
// zero vector of full length, not an empty one.
TEST(KMeansVectors, AllSamplesEqualAreOneCluster) {
    const TSplit r = Split(TSingleMatrix(5, TSingleVector{3, 4}));
    EXPECT_EQ(r.Member, TBoolVector(5, false));
    EXPECT_EQ(r.n1, 5);
    EXPECT_EQ(r.n2, 0);
    EXPECT_EQ(r.C1, (TSingleVector{3, 4}));
    EXPECT_EQ(r.C2, (TSingleVector{0, 0}));
    EXPECT_EQ(r.s1, 0.0);
}

TEST(KMeansVectors, ASampleAsFarFromBothCentresStaysInTheFirst) {
    // Identical samples: both starting centres are the same point, so every
    // sample is as far from one as from the other.
    SetRandomSeed(7);
    const TSplit r = Split({{3, 4}, {3, 4}, {3, 4}});
    EXPECT_EQ(r.Member, (TBoolVector{false, false, false}));
    EXPECT_EQ(r.n1, 3);
    EXPECT_EQ(r.n2, 0);
    EXPECT_EQ(r.C1, (TSingleVector{3, 4}));
    EXPECT_EQ(r.C2, (TSingleVector{0, 0}));  // a centre without members
    EXPECT_EQ(r.s1, 0.0);
    EXPECT_EQ(r.s2, 0.0);
}

TEST(KMeansVectors, TheSplitDoesNotDependOnTheNumberOfThreads) {
    SetRandomSeed(11);
    TSingleMatrix Mat;
    for (int i = 0; i < 3000; ++i) {
        // The elements of a braced list are evaluated left to right, so the three draws of a row
        // come in a fixed order and the seed fixes the data.
        Mat.push_back({static_cast<float>(RandomGauss(i % 3 * 4.0, 1.5)), static_cast<float>(RandomGauss(0, 2)),
                       static_cast<float>(RandomGauss(i % 2, 1))});
    }
    SetRandomSeed(5);
    const TSplit one = Split(Mat, 1);
    for (int threads : {2, 3, 8}) {
        // Set again before each run, so that it draws the same starting centres as the
        // single-threaded one; otherwise a different start could pass for an effect of the
        // threads.
        SetRandomSeed(5);
        const TSplit many = Split(Mat, threads);
        EXPECT_EQ(many.Member, one.Member) << threads;
        // Compared exactly and not within a tolerance: the float results must not change with the
        // way the rows are shared out among threads.
        EXPECT_EQ(many.C1, one.C1) << threads;
        EXPECT_EQ(many.C2, one.C2) << threads;
        EXPECT_EQ(many.s1, one.s1) << threads;
    }
}

TEST(KMeansVectors, BisectingReachesKClusters) {
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        SetRandomSeed(seed);
        const TKmeansResult r = BisectingKMeans(kThreePairs, 3);
        ASSERT_EQ(r.K.size(), 3u) << "seed " << seed;
        EXPECT_EQ(r.Counts, (TIntVector{2, 2, 2})) << "seed " << seed;
        for (size_t pair = 0; pair < 3; ++pair) {
            // The numbering of the clusters may change with the seed, so the id is taken from the
            // pair's first sample and used to find the centre in K.
            const int32_t id = r.IDs[2 * pair];
            EXPECT_EQ(r.IDs[2 * pair + 1], id) << "seed " << seed;
            const TSingleVector centre{kThreePairs[2 * pair][0], kThreePairs[2 * pair][1] + 0.5f};
            EXPECT_EQ(r.K[static_cast<size_t>(id)], centre) << "seed " << seed;
        }
    }
    SetRandomSeed(3);
    const TKmeansResult two = BisectingKMeans(kTwoPairs, 2);
    EXPECT_EQ(two.Counts, (TIntVector{2, 2}));
    EXPECT_EQ(two.IDs[0], two.IDs[1]);
    EXPECT_NE(two.IDs[0], two.IDs[2]);
}

// Fewer clusters than asked for is a valid result. Splitting four equal rows leaves sizes 4 and 0,
// neither part has a spread to divide, and the work ends at two clusters although k is 4. Code
// that uses the result must go by the size of K.
TEST(KMeansVectors, BisectingStopsWhenNoClusterHasASpread) {
    SetRandomSeed(2);
    const TKmeansResult r = BisectingKMeans({{1, 1}, {1, 1}, {1, 1}, {1, 1}}, 4);
    EXPECT_EQ(r.K.size(), 2u);
    EXPECT_EQ(r.Counts, (TIntVector{4, 0}));
    EXPECT_EQ(r.IDs, (TIntVector{0, 0, 0, 0}));
}

// The texts are compared letter for letter, spelling included, so a change of wording in the
// library has to be made here too.
TEST(KMeansVectors, ErrorTexts) {
    const struct {
        const char* what;
        TSingleMatrix Mat;
        int32_t k;
        QString text;
    } cases[] = {
        {"one sample", {{1, 2}}, 2, "Bypolar K_Means Number of Samples is less then 2!"},
        {"no sample", {}, 2, "Bypolar K_Means Number of Samples is less then 2!"},
        {"k of 1", kTwoPairs, 1, "Number of Clusters Must be more then 1"},
        {"k of 0", kTwoPairs, 0, "Number of Clusters Must be more then 1"},
    };
    for (const auto& c : cases) {
        try {
            BisectingKMeans(c.Mat, c.k);
            ADD_FAILURE() << c.what << ": no error";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), c.text) << c.what;
        }
    }
    EXPECT_THROW(BisectingKMeans(kTwoPairs, 1), EAssertionFailed);
    EXPECT_THROW(Split({{1, 2}, {3}, {4, 5}}), Exception);  // rows of different lengths
}

// The passes had no cap, so a split that keeps changing never ended; it now
// stops after the cap and says so in the log.
TEST(KMeansVectors, RegressionPassesStopAtTheCapAndAreLogged) {
    QTemporaryDir dir;
    QStringList logged;
    StartSyslogger(dir.path(), [] { return QDateTime(QDate(2025, 1, 2), QTime(9, 0)); });
    Syslog().SetOnLog([&](const QString& line) { logged << line; });
    // The first pass always moves the second starting sample into the second
    // cluster, so one pass never settles; a run under the normal cap does.
    SetRandomSeed(1);
    const TSingleMatrix Mat{{0, 0}, {0.1f, 0}, {0.2f, 0}, {9, 0}, {9.1f, 0}, {9.2f, 0}};
    Split(Mat);
    EXPECT_TRUE(logged.isEmpty());
    // One pass and the default thread setting. The generator is not seeded again, so this run may
    // start from other samples than the one before.
    Split(Mat, 0, 1);
    // Stopped before the ASSERT, which leaves the test at once on failure and would skip the stop.
    StopSyslogger();
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged[0].contains("Warning: Bypolar K_Means stopped after 1 passes")) << logged[0].toStdString();
}
