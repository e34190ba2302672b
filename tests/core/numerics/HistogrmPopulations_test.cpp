// Negative and positive populations of small synthetic histograms.

#include "core/numerics/Histogrm.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace zentrel {
namespace {

// n bins of width 1 over [0, n] holding y, with the totals refreshed.
Thistogram Filled(const TDoubleVector& y) {
    // Bin i covers i to i + 1, so its centre on the axis is i + 0.5. That half is why a peak built
    // at bin 30 is expected at 30.5 throughout the tests below.
    Thistogram h(0.0f, static_cast<float>(y.size()), static_cast<int32_t>(y.size()));
    h.Yvalue = y;
    // Yvalue was replaced directly, so the totals have to be recomputed afterwards; the searches
    // depend on them and give only zeros when Total is 0.
    h.GetStats();
    return h;
}

// Takes a bin index, not an axis value, and is 1 at the centre, so the factor in front of it is
// the peak height and not the number of values.
double Bell(double i, double centre, double sigma) {
    return std::exp(-0.5 * std::pow((i - centre) / sigma, 2));
}

// Two bells of height 100 at bins 30 and 60 (sigma 6) over 100 bins, the
// valley between them filled flat at the given share of their height.
TDoubleVector TwoPeaksWithValley(double valley) {
    TDoubleVector y(100);
    for (int32_t i = 0; i < 100; ++i) {
        // The larger of the two bells is taken, not their sum, so neither raises the other's peak.
        // At bin 45 both are 2.5 sigma away and give only about 4.4 before the valley is filled.
        y[i] = 100 * std::max(Bell(i, 30, 6), Bell(i, 60, 6));
        // The peak bins themselves are excluded and the flanks keep their height where they are
        // above the fill. With valley 0.5, bins 38..52 become flat at 50, while bin 37 keeps about
        // 50.6.
        if (i > 30 && i < 60) y[i] = std::max(y[i], 100 * valley);
    }
    return y;
}

// All results of the three operations, so that one comparison covers them.
struct Results {
    double index = 0, negMedian = 0, posMedian = 0, negSD = 0, threshold = 0;
    bool bimodal = false;
    double emIndex = 0, emNeg = 0, emPos = 0, emNegSD = 0, emPosSD = 0, emThreshold = 0;
    bool converged = false;
    TPosNegPeaks peaks;
    bool smoothBimodal = false;
};

// Runs the three searches on one histogram: automatic bandwidth (0), at most 100 iterations for
// the EM form, and gates twice as wide as the half-height ranges.
Results RunAll(const Thistogram& h) {
    Results r;
    r.index = h.FindPosNegPeaks(r.negMedian, r.posMedian, r.negSD, r.threshold, r.bimodal, 0);
    r.emIndex = h.FindPosNegPeaksEM(r.emNeg, r.emPos, r.emNegSD, r.emPosSD, r.emThreshold,
                                    r.converged, 100);
    r.smoothBimodal = h.FindPosNegPeaksSmooth(r.peaks, 2.0);
    return r;
}

TEST(HistogrmPopulationsTest, TooFewBinsOrNoTotalGiveZeros) {
    Thistogram noTotal = Filled(TwoPeaksWithValley(0.1));
    // Cleared after Filled has computed it: the contents still show two clear peaks, so the zeros
    // expected below can only come from the missing total.
    noTotal.Total = 0;
    // The first case has four bins, the second has enough bins but no contents, and the third has
    // contents but no total.
    const Thistogram cases[] = {Filled({1, 5, 9, 5}), Filled(TDoubleVector(20, 0.0)),
                                std::move(noTotal)};
    for (const Thistogram& h : cases) {
        const Results r = RunAll(h);
        EXPECT_EQ(r.index + r.negMedian + r.posMedian + r.negSD + r.threshold, 0.0);
        EXPECT_EQ(r.emIndex + r.emNeg + r.emPos + r.emNegSD + r.emPosSD + r.emThreshold, 0.0);
        EXPECT_FALSE(r.bimodal || r.converged || r.smoothBimodal || r.peaks.Bimodal);
        EXPECT_EQ(r.peaks.NegMedian + r.peaks.PosMedian + r.peaks.NegLo + r.peaks.PosHi, 0.0);
    }
}

TEST(HistogrmPopulationsTest, OnePopulationSplitsThreeDeviationsAboveItsPeak) {
    // 10,000 values in a bell at bin 30 (sigma 5) over 100 bins; then 400 or
    // 5 more spread thinly (no peak) over bins 60..99.
    TDoubleVector bell(100);
    // Dividing by sigma * sqrt(2 pi) turns the peak height into a count: the bins add up to about
    // 10,000, with about 798 in the highest.
    for (int32_t i = 0; i < 100; ++i) bell[i] = 10000 * Bell(i, 30, 5) / (5 * std::sqrt(2 * M_PI));
    const struct {
        double extra;
        bool positive;
        const char* what;
    } cases[] = {
        {0, false, "nothing above the split"},
        {5, false, "5 more, with the bell's own tail 0.07 % above the split: nothing"},
        {400, true, "4 % above the split: a positive population"},
    };
    for (const auto& c : cases) {
        TDoubleVector y = bell;
        // The extra values are shared evenly by 40 bins: 400 gives 10 a bin and 5 gives 0.125. A
        // flat step adds no second peak, so the split must come from the width of the bell alone.
        for (int32_t i = 60; i < 100; ++i) y[i] += c.extra / 40;
        const Thistogram h = Filled(y);
        double neg = 0, pos = 0, sd = 0, threshold = 0;
        // Starts as the opposite of the expected result, so the check below also proves that the
        // call writes the flag.
        bool bimodal = true;
        const double index = h.FindPosNegPeaks(neg, pos, sd, threshold, bimodal, 0);
        EXPECT_FALSE(bimodal) << c.what;
        EXPECT_NEAR(neg, 30.5, 0.1) << c.what;
        EXPECT_NEAR(sd, 5, 0.2) << c.what;
        // Half height of the smoothed bell (sigma 5.1) lies 6 bins left of the
        // peak: w = 7 / 1.1774, split at 30 + 3 w = 48.
        EXPECT_EQ(threshold, 48.5) << c.what;
        if (c.positive) {
            // The extra values lie evenly over 60 to 100 on the axis, so their median is 80. The
            // bell's own tail above the split is only about 7 values in 10,000 and hardly moves
            // it.
            EXPECT_NEAR(pos, 80, 0.5) << c.what;
            // The distance of the medians in units of two negative deviations: about (80 - 30.5) /
            // (2 * 5) = 4.95.
            EXPECT_NEAR(index, (pos - neg) / (2 * sd), 1e-12) << c.what;
        } else {
            // Without a positive population its median is set to the negative one, which makes the
            // difference, and with it the index, exactly zero.
            EXPECT_EQ(pos, neg) << c.what;
            EXPECT_EQ(index, 0.0) << c.what;
        }
    }
}

TEST(HistogrmPopulationsTest, BandwidthZeroOnFiftyBinsSmoothsWithSigmaOne) {
    TDoubleVector y(50);
    // The bell is narrow on purpose, so that smoothing changes its width clearly: sigma 1.5
    // becomes about 1.8 with bandwidth 1 and about 3.4 with bandwidth 3. The split follows that
    // width.
    for (int32_t i = 0; i < 50; ++i) y[i] = 1000 * Bell(i, 15, 1.5);
    const Thistogram h = Filled(y);
    const auto threshold = [&h](double bandwidth) {
        double a = 0, b = 0, c = 0, t = 0;
        bool bimodal = false;
        h.FindPosNegPeaks(a, b, c, t, bimodal, bandwidth);
        return t;
    };
    // Exact comparison is right here, because equal effective bandwidths must lead to the same
    // arithmetic.
    EXPECT_EQ(threshold(0), threshold(1));
    EXPECT_EQ(threshold(0.3), threshold(1)) << "raised to one bin";
    EXPECT_NE(threshold(0), threshold(3)) << "the bandwidth does matter here";
}

TEST(HistogrmPopulationsTest, ValleyDepthDecidesBimodality) {
    // The two flags hold the expected answers of the two searches, which need valleys of different
    // depth; the 0.80 row is the one that tells them apart.
    const struct {
        double valley;
        bool peaks, smooth;
        const char* what;
    } cases[] = {
        {0.97, false, false, "3 % below the lower peak: neither"},
        {0.80, true, false, "20 %: enough for the peak search, not for the smoothing"},
        {0.50, true, true, "50 %: both"},
    };
    for (const auto& c : cases) {
        const Thistogram h = Filled(TwoPeaksWithValley(c.valley));
        double a = 0, b = 0, d = 0, t = 0;
        // Set to the wrong answer first, so that a call that leaves the flag alone fails.
        bool bimodal = !c.peaks;
        h.FindPosNegPeaks(a, b, d, t, bimodal, 0);
        EXPECT_EQ(bimodal, c.peaks) << c.what;
        if (c.peaks) {
            EXPECT_GT(t, 30.5) << "split in the valley: " << c.what;
            EXPECT_LT(t, 60.5) << "split in the valley: " << c.what;
            EXPECT_GT(b, a) << c.what;
        }
        // This overload orders its results as median, deviation, median, deviation and overwrites
        // the variables checked above, so it has to come last. Only its return value matters here.
        EXPECT_EQ(h.FindPosNegPeaksSmooth(a, b, d, t), c.smooth) << c.what;
    }
}

TEST(HistogrmPopulationsTest, IntermeansSplit) {
    TDoubleVector y(60, 0.0);
    // The constant 1 keeps every bin from 10 to 50 occupied, which fixes the ends of the range
    // from which the first split is taken: (10 + 50) / 2 = bin 30, centre 30.5.
    for (int32_t i = 10; i <= 50; ++i) y[i] = 1 + 50 * Bell(i, 18, 3) + 30 * Bell(i, 42, 3);
    const Thistogram h = Filled(y);
    double neg = 0, pos = 0, negSD = 0, posSD = 0, threshold = 0;
    bool converged = true;
    // A limit of 0 iterations returns the starting split unrefined and reports no convergence.
    double index = h.FindPosNegPeaksEM(neg, pos, negSD, posSD, threshold, converged, 0);
    EXPECT_FALSE(converged) << "no iteration";
    EXPECT_EQ(threshold, 30.5) << "the middle of the occupied bins 10..50";

    index = h.FindPosNegPeaksEM(neg, pos, negSD, posSD, threshold, converged, 100);
    EXPECT_TRUE(converged);
    EXPECT_GT(threshold, 25);
    EXPECT_LT(threshold, 35);
    // The tolerance is wide because the flat floor and the cut between the bells pull the result a
    // little off the centres of the bells.
    EXPECT_NEAR(neg, 18.5, 1.5);
    EXPECT_NEAR(pos, 42.5, 1.5);
    EXPECT_GT(negSD, 0);
    EXPECT_GT(posSD, 0);
    EXPECT_NEAR(index, (pos - neg) / (2 * negSD), 1e-12);

    TDoubleVector two(10, 0.0);
    two[3] = 5;
    two[4] = 7;
    // Fills all the results with non-zero values and sets converged, so the zeros checked after
    // the next call must have been written by that call.
    index = h.FindPosNegPeaksEM(neg, pos, negSD, posSD, threshold, converged, 100);
    index = Filled(two).FindPosNegPeaksEM(neg, pos, negSD, posSD, threshold, converged, 100);
    EXPECT_EQ(index + neg + pos + negSD + posSD + threshold, 0.0) << "bins 3 and 4 only";
    EXPECT_FALSE(converged);
}

TEST(HistogrmPopulationsTest, SmoothingGatesFollowTheWidthFactor) {
    TDoubleVector y(100);
    // The bells are 10 sigma apart, so their sum changes neither peak. Four bins from a peak the
    // height is still 61 %, five bins away it is 46 %: the half-height range is therefore bins
    // 25..35 and 65..75.
    for (int32_t i = 0; i < 100; ++i) y[i] = 100 * (Bell(i, 30, 4) + Bell(i, 70, 4));
    const Thistogram h = Filled(y);
    // The half width of 5 bins is multiplied by the factor. With 8 it is 40, so the gates would
    // run from bin -10 to 70 and from 30 to 110; they are cut to 1..50 and 50..98.
    const struct {
        double factor;
        double negLo, negHi, posLo, posHi;
        const char* what;
    } cases[] = {
        {1, 25.5, 35.5, 65.5, 75.5, "half-height points, 5 bins from each peak"},
        {0, 25.5, 35.5, 65.5, 75.5, "no factor: as 1"},
        {2, 20.5, 40.5, 60.5, 80.5, "twice as wide"},
        {8, 1.5, 50.5, 50.5, 98.5, "cut at the inner bins and at the valley (bin 50)"},
        {0.5, 28.5, 32.5, 68.5, 72.5, "half as wide: 2.5 bins rounded to even"},
    };
    for (const auto& c : cases) {
        TPosNegPeaks p;
        ASSERT_TRUE(h.FindPosNegPeaksSmooth(p, c.factor)) << c.what;
        EXPECT_TRUE(p.Bimodal);
        EXPECT_EQ(p.NegLo, c.negLo) << c.what;
        EXPECT_EQ(p.NegHi, c.negHi) << c.what;
        EXPECT_EQ(p.PosLo, c.posLo) << c.what;
        EXPECT_EQ(p.PosHi, c.posHi) << c.what;
        // Only the gates follow the factor; medians and deviations are the same in every row.
        EXPECT_DOUBLE_EQ(p.NegMedian, 30.5) << "medians over the half-height ranges";
        EXPECT_DOUBLE_EQ(p.PosMedian, 70.5);
        // A normal curve is 2 * sqrt(2 ln 2) = 2.3548 sigma wide at half height. Measured in whole
        // bins this gives 4.25 for the true sigma of 4.
        EXPECT_NEAR(p.NegRobustSD, 10 / 2.354820045, 1e-9) << "full width 10 bins";
        EXPECT_NEAR(p.PosRobustSD, 10 / 2.354820045, 1e-9);
    }
    double neg = 0, negSD = 0, pos = 0, posSD = 0;
    EXPECT_TRUE(h.FindPosNegPeaksSmooth(neg, negSD, pos, posSD));
    EXPECT_DOUBLE_EQ(neg, 30.5);
    EXPECT_DOUBLE_EQ(pos, 70.5);
    EXPECT_NEAR(negSD, 10 / 2.354820045, 1e-9);
}

TEST(HistogrmPopulationsTest, OnePopulationIsSplitAtItsFirstQuarter) {
    TDoubleVector y(40);
    for (int32_t i = 0; i < 40; ++i) y[i] = 100 * Bell(i, 20, 4);
    TPosNegPeaks p;
    // The call returns false for a single population but still fills both gates, medians and
    // deviations.
    EXPECT_FALSE(Filled(y).FindPosNegPeaksSmooth(p, 2));
    EXPECT_FALSE(p.Bimodal);
    // The gates leave out the outermost bins 0 and 39, so the range starts at bin 1 and ends at
    // bin 38.
    EXPECT_EQ(p.NegLo, 1.5);
    // Up to the end of bin 16 the bell holds about 19 % of its contents, up to the end of bin 17
    // about 27 %. The lower gate therefore ends at bin 16 and the upper one starts at 17.
    EXPECT_EQ(p.NegHi, 16.5) << "a quarter of the inner contents is reached at bin 17";
    EXPECT_EQ(p.PosLo, 17.5);
    EXPECT_EQ(p.PosHi, 38.5);
    EXPECT_GT(p.PosMedian, 20.0);
    EXPECT_GT(p.NegRobustSD, 0.0);
    EXPECT_GT(p.PosRobustSD, 0.0);
}

// 100,000 bins of noise around two narrow populations: after 200 passes of
// the three-bin average the noise still makes many peaks, and the two highest
// are those of the populations.
TEST(HistogrmPopulationsTest, RaggedDistributionKeepsTheTwoHighestPeaksAfter200Passes) {
    // The fixed seed, with a generator whose sequence the standard prescribes, gives the same
    // noise in each run.
    std::mt19937 random(17);
    TDoubleVector y(100000);
    for (int32_t i = 0; i < 100000; ++i)
        y[i] = 1000 * Bell(i, 25000, 30) + 800 * Bell(i, 75000, 30) + random() % 41;
    // The smoothing works on a copy, so the search further down starts from the raw contents.
    TDoubleVector s = y;
    int32_t passes = 0;
    // More than two peaks left means that the smoothing ended at its limit of passes and not
    // because it had reached its goal.
    EXPECT_GT(SmoothToTwoPeaks(s, passes).size(), 2u);
    EXPECT_EQ(passes, 200);

    TPosNegPeaks p;
    ASSERT_TRUE(Filled(y).FindPosNegPeaksSmooth(p, 1));
    EXPECT_NEAR(p.NegMedian, 25000.5, 2);
    EXPECT_NEAR(p.PosMedian, 75000.5, 2);
    // Smoothed width sqrt(30^2 + 133) less the 133 the passes added.
    EXPECT_NEAR(p.NegRobustSD, 30, 2);
    EXPECT_NEAR(p.PosRobustSD, 30, 2);
}

TEST(HistogrmPopulationsTest, SmoothingStopsAtTwoPeaks) {
    TDoubleVector s = {0, 1, 5, 4, 4.5, 4, 1, 0, 1, 6, 1, 0};
    int32_t passes = -1;
    // The peaks are at bins 2, 4 and 9. One pass turns bins 2 to 4 into 3.33, 4.5 and 4.17, which
    // leaves a single peak at bin 3 beside the one at bin 9.
    EXPECT_EQ(SmoothToTwoPeaks(s, passes).size(), 2u);
    EXPECT_EQ(passes, 1) << "the notch at bin 4 goes in one pass";
    // Two peaks from the start, so no pass is made and the count must be reset to 0 from the 1 of
    // the call before.
    s = {0, 3, 0, 0, 3, 0};
    EXPECT_EQ(SmoothToTwoPeaks(s, passes).size(), 2u);
    EXPECT_EQ(passes, 0);
}

}  // namespace
}  // namespace zentrel
