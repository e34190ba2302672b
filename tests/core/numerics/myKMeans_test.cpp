// One-dimensional k-means on small histograms whose clusters are worked out by hand.

#include "core/numerics/myKMeans.h"
#include "platform/Exceptions.h"

#include <gtest/gtest.h>

namespace zentrel {
namespace {

// Mean and stddev are in units of bins; n1 and n2 are the first and last bin of the cluster's
// range, both included.
struct Expected {
    double mean, stddev;
    int32_t n1, n2;
};

void ExpectClusters(const TMeanStddevVector& got, const std::vector<Expected>& want,
                    const char* what) {
    // An ASSERT, because it returns before the loop could index past the end of a shorter result.
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t c = 0; c < want.size(); ++c) {
        EXPECT_NEAR(got[c].Mean, want[c].mean, 1e-3) << what << " cluster " << c;
        EXPECT_NEAR(got[c].Stddev, want[c].stddev, 1e-3) << what << " cluster " << c;
        EXPECT_EQ(got[c].n1, want[c].n1) << what << " cluster " << c;
        EXPECT_EQ(got[c].n2, want[c].n2) << what << " cluster " << c;
    }
}

// Without refinement, bin 2 stands alone and bins 3, 6 and 7 average 16 / 3. The merge weighs
// these means by the contents of the ranges 1 to 3 and 3 to 8, which are 10 and 15: (10 * 2 + 15 *
// 16 / 3) / 25 = 4.
const TDoubleVector Pairs = {9, 0, 5, 5, 0, 0, 5, 5, 0, 9};
// Bins 1 and 2 give (2 + 8) / 6 = 5 / 3. Three deviations above that is 3.08, hence the refined
// end at bin 4; the second range then starts at 5.
const TDoubleVector Tents = {0, 2, 4, 2, 0, 0, 0, 0, 0, 2, 4, 2, 0};

TEST(HistogramKMeansTest, WorkedExamplesWithAndWithoutRefinement) {
    const struct {
        const TDoubleVector& y;
        bool refine;
        std::vector<Expected> want;
        const char* what;
    } cases[] = {
        {Pairs, false, {{2.0, 0.0, 1, 3}, {16.0 / 3, 1.6997, 3, 8}},
         "end bins ignored; the boundary stays on bin 3, left of the empty midpoint"},
        {Pairs, true, {{4.0, 2.0976, 1, 8}}, "overlapping clusters merge, bin 3 counted in both"},
        {Tents, false, {{5.0 / 3, 0.4714, 1, 3}, {8.6, 2.8705, 3, 11}}, "two tents"},
        {Tents, true, {{5.0 / 3, 0.4714, 1, 4}, {8.6, 2.8705, 5, 11}},
         "separate clusters keep their means and get three-deviation ranges"},
    };
    for (const auto& c : cases) ExpectClusters(HistogramKMeans(c.y, 2, c.refine), c.want, c.what);
}

TEST(HistogramKMeansTest, KAboveTheOccupiedBinsGivesFewerClusters) {
    const TDoubleVector y = {0, 3, 3, 0, 0, 3, 0};
    ExpectClusters(HistogramKMeans(y, 5, false), {{1, 0, 1, 2}, {2, 0, 2, 4}, {5, 0, 4, 5}},
                   "three occupied inner bins, three clusters; the empty bins 3 and 4 "
                   "move to the middle cluster after one round");
    // Bins 1, 2 and 5 weigh the same, so the mean is 8 / 3.
    ExpectClusters(HistogramKMeans(y, 1, true), {{8.0 / 3, 1.6997, 1, 5}},
                   "one cluster: nothing to refine");
}

// The end bins do not count, so {5, 0, 0, 5} has no weight. {0, -1, -2, 0} has weight -3 and
// passes that check, but has no bin above zero.
TEST(HistogramKMeansTest, ArgumentErrorsInTheirOrder) {
    const struct {
        TDoubleVector y;
        int32_t k;
        const char* text;
    } cases[] = {
        {Pairs, 0, "Invalid k or histogram size."},
        {{0, 1, 0}, 2, "Invalid k or histogram size."},
        {{}, 1, "Invalid k or histogram size."},
        {{0, 2, -2, 0}, 1, "Histogram has zero total weight."},
        {{0, -1, -2, 0}, 1, "Histogram has no non-zero bins."},
        {{5, 0, 0, 5}, 1, "Histogram has zero total weight."},
        {{0, 0, 0, 0}, 1, "Histogram has zero total weight."},  // both: weight first
    };
    for (const auto& c : cases) {
        try {
            HistogramKMeans(c.y, c.k, false);
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const EArgumentException& e) {
            EXPECT_EQ(e.Message(), c.text);
        }
    }
}

// Four inner bins and k = 4. Refinement may merge clusters, so only the limits of the ranges are
// checked, not how many there are.
TEST(HistogramKMeansTest, EveryInnerBinItsOwnClusterStaysInsideTheBins) {
    const TDoubleVector y = {0, 1, 2, 3, 4, 0};
    const TMeanStddevVector r = HistogramKMeans(y, 4, true);
    ASSERT_FALSE(r.empty());
    for (const TMeanStddev& c : r) {
        EXPECT_GE(c.n1, 1);
        EXPECT_LE(c.n2, 4);
    }
}

}  // namespace
}  // namespace zentrel
