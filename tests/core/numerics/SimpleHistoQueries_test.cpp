// Read-only queries of the histogram on small histograms with known contents.

#include "core/numerics/SimpleHisto.h"
#include "platform/Exceptions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zentrel {
namespace {

// Bins of width (hi - lo) / n over [lo, hi] holding the given contents, with
// the totals refreshed from them.
TSimplehistogram Filled(float lo, float hi, const TDoubleVector& y) {
    TSimplehistogram h(lo, hi, static_cast<int32_t>(y.size()));
    h.Yvalue = y;
    // Writing Yvalue directly leaves Total at 0, and interval counts and percentages read as 0
    // while Total is 0, so the totals must be recomputed before the histogram is queried.
    h.GetStats();
    return h;
}

// Centres 0.5 .. 9.5, 30 values.
TSimplehistogram Tent() {
    return Filled(0, 10, {1, 2, 3, 4, 5, 5, 4, 3, 2, 1});
}

TEST(SimpleHistoQueriesTest, IntervalStatsOverValueRanges) {
    const TSimplehistogram h = Tent();
    // A bin takes part when its centre lies in [x1, x2]. For 2..5 these are 2.5, 3.5 and 4.5 with
    // contents 3, 4 and 5: count 12, weighted sum 44, mean 44 / 12 = 11/3. The squares sum to 169,
    // and (169 - 44 * 44 / 12) / 11 = 23/33, so the variance divides by count - 1.
    const struct {
        double x1, x2, count, mean, variance;
        const char* what;
    } cases[] = {
        {2, 5, 12, 11.0 / 3, 23.0 / 33, "bins 2..4"},
        {5, 2, 0, 0, 0, "reversed: empty"},
        {0, 1, 1, 0.5, 0, "a single count: the centre, no variance"},
        {4.5, 4.5, 5, 4.5, 0, "one bin, bounds on its centre"},
        {9.6, 20, 0, 0, 0, "above the last centre"},
        {-5, 0.4, 0, 0, 0, "below the first centre"},
    };
    for (const auto& c : cases) {
        // No row expects -1, so an output left unwritten on an empty range fails the test.
        double count = -1, mean = -1, variance = -1;
        h.IntervalStats(c.x1, c.x2, count, mean, variance);
        EXPECT_DOUBLE_EQ(count, c.count) << c.what;
        EXPECT_NEAR(mean, c.mean, 1e-12) << c.what;
        EXPECT_NEAR(variance, c.variance, 1e-12) << c.what;
        const double average = h.IntervalAverage(c.x1, c.x2);
        // With a count of 1 or less the expected average is the undivided weighted sum: 0.5 * 1
        // for the single count and 0 for the empty rows.
        EXPECT_NEAR(average, c.count > 1 ? c.mean : c.mean * c.count, 1e-12) << c.what;
    }
}

TEST(SimpleHistoQueriesTest, IntervalMaxAndGetInterval) {
    const TSimplehistogram h = Tent();
    double x0 = 0;
    EXPECT_EQ(h.IntervalMax(2, 5, x0), 5.0);
    EXPECT_EQ(x0, 4.5);
    // Centres 4.5 and 5.5 both hold 5, so this call settles which of two equal maxima is reported.
    EXPECT_EQ(h.IntervalMax(4, 6, x0), 5.0);
    EXPECT_EQ(x0, 4.5) << "the first of two equal contents";
    EXPECT_EQ(h.IntervalMax(5, 2, x0), 0.0);
    EXPECT_EQ(x0, 5.0) << "no bin: x0 is x1";

    // The vectors start with a stray element to show that GetInterval replaces their contents
    // instead of appending.
    TDoubleVector x{7}, y{7};
    h.GetInterval(2, 5, x, y);
    EXPECT_EQ(x, (TDoubleVector{2.5, 3.5, 4.5}));
    EXPECT_EQ(y, (TDoubleVector{3, 4, 5}));
    h.GetInterval(5, 2, x, y);
    EXPECT_TRUE(x.empty());
    EXPECT_TRUE(y.empty());
}

TEST(SimpleHistoQueriesTest, AverageAndSigmaFormsOnNegativeContents) {
    // Without bin 1 the weight is 3 and the sum 2 * 0.5 + 2.5 = 3.5, giving 7/6. With bin 1 the
    // weight is 2 and the sum 1 - 1.5 + 2.5 = 2, giving 1. Both forms divide the squared
    // deviations by weight - 1, hence 4/3 and 2.5 under the roots.
    const TSimplehistogram h = Filled(0, 3, {2, -1, 1});
    double sigma = -1;
    EXPECT_NEAR(h.IntervalAverageAndSigma(0, 2, sigma), 7.0 / 6, 1e-12) << "skips bin 1";
    EXPECT_NEAR(sigma, std::sqrt(4.0 / 3), 1e-12);
    // Integer arguments select the bin index overload and doubles the value overload, so the
    // decimal points matter here. The value form accepts swapped ends, unlike IntervalStats, which
    // treats them as an empty range.
    EXPECT_NEAR(h.IntervalAverageAndSigma(0.0, 3.0, sigma), 7.0 / 6, 1e-12) << "value form";
    EXPECT_NEAR(sigma, std::sqrt(4.0 / 3), 1e-12);
    EXPECT_NEAR(h.IntervalAverageAndSigma(3.0, 0.0, sigma), 7.0 / 6, 1e-12) << "ends swapped";
    EXPECT_NEAR(h.IntervalAverageAndSigma1(0, 2, sigma), 1.0, 1e-12) << "includes bin 1";
    EXPECT_NEAR(sigma, std::sqrt(2.5), 1e-12);

    // The weight is 1 - 1 + 1 = 1 and the sum 0.5 - 1.5 + 2.5 = 1.5. A divisor of weight - 1 would
    // be 0 here, so sigma has to come out as 0.
    const TSimplehistogram light = Filled(0, 3, {1, -1, 1});
    EXPECT_NEAR(light.IntervalAverageAndSigma1(0, 2, sigma), 1.5, 1e-12)
        << "weight 1: the undivided sum";
    EXPECT_EQ(sigma, 0.0);
    EXPECT_EQ(light.IntervalAverageAndSigma(1, 1, sigma), 0.0) << "no positive bin";
    EXPECT_EQ(sigma, 0.0);
}

TEST(SimpleHistoQueriesTest, CoefficientOfVariation) {
    const TSimplehistogram h = Tent();
    EXPECT_NEAR(h.CV(2, 5), std::sqrt(23.0 / 33) / (11.0 / 3), 1e-12);
    // No centre lies in 20..30, so the mean is 0 and the quotient has to be replaced by 0.
    EXPECT_EQ(h.CV(20, 30), 0.0) << "mean 0";
}

// Bin indices outside the histogram are limited to the bins that exist.
TEST(SimpleHistoQueriesTest, IndexRangeBeyondTheBinsRegression) {
    const TSimplehistogram h = Filled(0, 3, {1, 2, 1});
    double sigma = -1;
    // Bins 0..2 give a weight of 4 and a sum of 6, so the mean is 1.5. The squares sum to 11, and
    // (11 - 36 / 4) / 3 = 2/3.
    EXPECT_NEAR(h.IntervalAverageAndSigma(-5, 10, sigma), 1.5, 1e-12);
    EXPECT_NEAR(sigma, std::sqrt(2.0 / 3), 1e-12);
    EXPECT_NEAR(h.IntervalAverageAndSigma1(-5, 10, sigma), 1.5, 1e-12);
    EXPECT_NEAR(sigma, std::sqrt(2.0 / 3), 1e-12);
}

TEST(SimpleHistoQueriesTest, IntervalCountMapsValuesBetweenTheEndCentres) {
    const TSimplehistogram h = Tent();
    // The rows fit a position (x - 0.5) / step that is rounded with halves going to the even
    // number: 2 and 5 lie at 1.5 and 4.5 and select bins 2 and 4, while 10 lies at 9.5 and goes to
    // 10, past the last bin. Ends outside the bins are limited unless the whole range lies on one
    // side.
    const struct {
        double x1, x2, count;
        const char* what;
    } cases[] = {
        {-100, 100, 30, "beyond both ends: every bin"},
        {0.5, 9.5, 30, "at both end centres"},
        {9.5, 9.5, 1, "the last centre"},
        {9.9, 12, 1, "less than half a bin above the last centre"},
        {10, 12, 0, "half a bin above the last centre rounds past it"},
        {11, 12, 0, "more than a bin above the last centre"},
        {-12, -11, 0, "below the first centre"},
        {2, 5, 12, "bins 2..4"},
        {5, 2, 0, "reversed"},
    };
    for (const auto& c : cases) EXPECT_EQ(h.IntervalCount(c.x1, c.x2), c.count) << c.what;
    // 12 of the 30 values.
    EXPECT_DOUBLE_EQ(h.IntervalPercent(2, 5), 40.0);

    // CreateGaussian fills the contents but leaves Total at 0, so both queries return 0 and the
    // percentage has no zero divisor.
    const TSimplehistogram gauss = TSimplehistogram::CreateGaussian(0, 1, 3, 6);
    EXPECT_EQ(gauss.IntervalCount(-3, 3), 0.0) << "Total 0";
    EXPECT_EQ(gauss.IntervalPercent(-3, 3), 0.0);
    TSimplehistogram single(TDoubleVector{3, 3}, 10);
    // Two equal doubles give a single bin whose layout leaves Total at 0. Without this call the
    // count below would be 0 too.
    single.GetStats();
    EXPECT_EQ(single.IntervalCount(50, 60), 2.0) << "one bin: its content";
}

TEST(SimpleHistoQueriesTest, SortedValues) {
    // The centres are 1, 2 and 3. The result starts with an extra 0, followed by each centre in
    // range repeated as often as its content, so an empty or reversed range still yields one
    // element.
    const TSimplehistogram h = Filled(0.5f, 3.5f, {2, 0, 1});
    EXPECT_EQ(h.GetSortedValues(0, 10), (TDoubleVector{0, 1, 1, 3}));
    EXPECT_EQ(h.GetSortedValues(1.5, 10), (TDoubleVector{0, 3}));
    EXPECT_EQ(h.GetSortedValues(10, 0), (TDoubleVector{0}));
    const TSimplehistogram fractions = Filled(0.5f, 3.5f, {1.6, 0.4, 2.5});
    EXPECT_EQ(fractions.GetSortedValues(0, 10), (TDoubleVector{0, 1, 1, 3, 3}))
        << "contents rounded, 2.5 to 2";
}

// Negative contents count as no values instead of a negative repeat count.
TEST(SimpleHistoQueriesTest, SortedValuesOfNegativeContentsRegression) {
    const TSimplehistogram h = Filled(0.5f, 3.5f, {2, -3, 1});
    EXPECT_EQ(h.GetSortedValues(0, 10), (TDoubleVector{0, 1, 1, 3}));
}

TEST(SimpleHistoQueriesTest, AutoCVTrimsBothTails) {
    // The mean is 2.5 and the squared deviations sum to 12 over 11 values, so the variance is 12 /
    // 10 = 1.2.
    const TSimplehistogram peak = Filled(0, 5, {1, 2, 5, 2, 1});
    int32_t n1 = -1, n2 = -1;
    EXPECT_NEAR(peak.AutoCV(0, n1, n2), std::sqrt(1.2) / 2.5, 1e-12);
    EXPECT_EQ(n1, 0) << "percent 0 moves the left end back to bin 0";
    EXPECT_EQ(n2, 4);

    const TSimplehistogram h = Tent();
    // Bins 1..8 remain with 28 values around mean 5. Their squared deviations sum to 107, which is
    // divided by 27.
    EXPECT_NEAR(h.AutoCV(20, n1, n2), std::sqrt(107.0 / 27) / 5, 1e-12);
    EXPECT_EQ(n1, 1);
    EXPECT_EQ(n2, 8);
    // Double outputs select the value form, which reports the centres of the end bins 1 and 8
    // instead of their indices.
    double x1 = -1, x2 = -1;
    EXPECT_NEAR(h.AutoCV(20, x1, x2), std::sqrt(107.0 / 27) / 5, 1e-12);
    EXPECT_EQ(x1, 1.5);
    EXPECT_EQ(x2, 8.5);

    // The ends are reset so that the values of the previous call cannot pass for an untouched
    // output.
    x1 = x2 = -1;
    EXPECT_EQ(h.AutoCV(300, x1, x2), 0.0) << "nothing left";
    EXPECT_EQ(x1, -1.0) << "the value form leaves the ends when nothing is kept";
    EXPECT_EQ(x2, -1.0);
}

// A histogram without bins has no end bins to leave out.
TEST(SimpleHistoQueriesTest, AutoCVWithoutBinsRegression) {
    const TSimplehistogram none;
    int32_t n1 = -1, n2 = -1;
    EXPECT_EQ(none.AutoCV(10, n1, n2), 0.0);
}

TEST(SimpleHistoQueriesTest, AutoCVSimmTrimsTheLowerEdgeFirst) {
    const TSimplehistogram h = Tent();
    double x1 = 0, x2 = 0;
    // The same 20 percent keeps bins 2..7 here, one fewer on each side than AutoCV. They hold 24
    // values whose squared deviations from 5 sum to 58, divided by 23.
    EXPECT_NEAR(h.AutoCVSimm(20, x1, x2), std::sqrt(58.0 / 23) / 5, 1e-12);
    EXPECT_EQ(x1, 2.5);
    EXPECT_EQ(x2, 7.5);
}

// Fewer than three bins have no inner bins: the result is 0 and nothing is read.
TEST(SimpleHistoQueriesTest, AutoCVSimmOnFewerThanThreeBinsRegression) {
    for (const TDoubleVector& y : {TDoubleVector{}, TDoubleVector{4}, TDoubleVector{1, 1}}) {
        TSimplehistogram h;
        // The vectors are set by hand to get exactly 0, 1 or 2 bins. Xvalue needs the length of
        // Yvalue because GetStats weights each content by its centre.
        h.Xvalue = TDoubleVector(y.size(), 1.0);
        h.Yvalue = y;
        h.GetStats();
        double x1 = -7, x2 = -7;
        EXPECT_EQ(h.AutoCVSimm(10, x1, x2), 0.0) << y.size() << " bins";
        EXPECT_EQ(x1, -7.0);
        EXPECT_EQ(x2, -7.0);
    }
}

TEST(SimpleHistoQueriesTest, ValueInterpolatesTheContents) {
    const TSimplehistogram h = Tent();
    // The contents are joined by straight lines between the centres: 2 lies halfway from 1.5 to
    // 2.5, so the value is (2 + 3) / 2. The two ends differ: xmin extends the first segment to
    // 0.5, whereas xmax gives 0 and not the 0.5 its last segment would reach.
    const struct {
        float x, value;
        const char* what;
    } cases[] = {
        {0, 0.5f, "xmin: extrapolated below the first centre"},
        {10, 0, "xmax"},
        {2, 2.5f, "between bins 1 and 2"},
        {5, 5, "between the two middle bins"},
        {9.5f, 1, "the segment of bins 8 and 9"},
        {-1, 0, "below the range"},
        {11, 0, "above the range"},
    };
    for (const auto& c : cases) EXPECT_FLOAT_EQ(h.Value(c.x), c.value) << c.what;
    EXPECT_EQ(TSimplehistogram(TDoubleVector{2, 2}, 5).Value(2), 0.0f) << "empty range";
}

TEST(SimpleHistoQueriesTest, ValueXAndXindex) {
    const TSimplehistogram h = Filled(0, 3, {1, 1, 1});
    // ValueX takes a fractional bin position and returns the centre there: 1.5 lies between
    // centres 1.5 and 2.5 and gives 2. Positions are limited to 0..2.
    const struct {
        float x, value;
    } values[] = {{-3, 0.5f}, {1.5f, 2.0f}, {0.25f, 0.75f}, {2, 2.5f}, {10, 2.5f}};
    for (const auto& c : values) EXPECT_FLOAT_EQ(h.ValueX(c.x), c.value) << c.x;
    EXPECT_EQ(TSimplehistogram().ValueX(1), 0.0f);

    // Xindex goes from a value to a bin and stays within 0..2. Note that 0.5, the centre of bin 0,
    // gives 1.
    const struct {
        double val;
        int32_t index;
    } indices[] = {{-1, 0}, {0.5, 1}, {1, 1}, {2.5, 2}, {100, 2}};
    for (const auto& c : indices) EXPECT_EQ(h.Xindex(c.val), c.index) << c.val;
}

TEST(SimpleHistoQueriesTest, XSigmaRefreshesTheTotals) {
    TSimplehistogram h = Filled(0, 3, {1, 3, 1});
    // The totals are spoiled on purpose. The 5 below shows that XSigma recomputes them, so calling
    // it changes the histogram.
    h.Total = 0;
    h.SumX = 0;
    EXPECT_NEAR(h.XSigma(), std::sqrt(0.5), 1e-12);
    EXPECT_EQ(h.Total, 5);
    EXPECT_EQ(Filled(0, 3, {0, 1, 0}).XSigma(), 0.0) << "fewer than two values";
}

TEST(SimpleHistoQueriesTest, RescaleAveragesOverlappingWindows) {
    const TSimplehistogram h = Filled(0, 5, {1, 2, 3, 4, 5});
    // The result does not preserve the mean: a single output bin gets 1, the first content,
    // although the mean is 3.
    const struct {
        int32_t n;
        TDoubleVector expected;
    } cases[] = {
        {3, {2, 4, 5}},
        {7, {1.5, 2, 2.5, 3.5, 4, 4.5, 5}},
        {1, {1}},
        {0, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(h.RescaleD(c.n), c.expected) << c.n;
        const TSingleVector single = h.Rescale(c.n);
        // The expected numbers are multiples of 0.5 and therefore exact as floats, so the widened
        // singles can be compared without a tolerance.
        EXPECT_EQ(TDoubleVector(single.begin(), single.end()), c.expected) << c.n;
    }
    const TSimplehistogram none;
    EXPECT_EQ(none.RescaleD(1), (TDoubleVector{0}));
    EXPECT_EQ(none.RescaleD(3), (TDoubleVector{0, 0, 0}));
}

TEST(SimpleHistoQueriesTest, RescaleDReportsOverflow) {
    // The sum of two such contents exceeds the largest double, about 1.8e308, although each one is
    // finite.
    const TSimplehistogram h = Filled(0, 3, {1e308, 1e308, 1e308});
    try {
        h.RescaleD(2);
        FAIL() << "no assertion failure";
    } catch (const EAssertionFailed& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Histo RescaleD overflow"));
    }
    EXPECT_TRUE(std::isinf(h.Rescale(2)[0])) << "Rescale has no guard";
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(Filled(0, 2, {inf, 1}).RescaleD(2), (TDoubleVector{inf, 1})) << "not an overflow";
}

TEST(SimpleHistoQueriesTest, Equalized) {
    // The first content is left out of the running sum. The others sum to 4, and the running sums
    // 1, 2 and 4 are scaled by (4 - 1) / 4 to reach the last bin index: 0.75, 1.5 and 3.
    EXPECT_EQ(TSimplehistogram::Equalized({5, 1, 1, 2}), (TDoubleVector{0, 0.75, 1.5, 3}));
    EXPECT_EQ(Filled(0, 4, {5, 1, 1, 2}).Equalized(), (TDoubleVector{0, 0.75, 1.5, 3}));
    EXPECT_TRUE(TSimplehistogram::Equalized({}).empty());
}

// Contents after the first that sum to 0 give zeros instead of a division by 0.
TEST(SimpleHistoQueriesTest, EqualizedOfEmptyTailRegression) {
    EXPECT_EQ(TSimplehistogram::Equalized({5, 0, 0}), (TDoubleVector{0, 0, 0}));
    EXPECT_EQ(TSimplehistogram::Equalized({5}), (TDoubleVector{0}));
}

TEST(SimpleHistoQueriesTest, OutcastLocationOfTheLowestValues) {
    // Positions 0..5; bins at 2 (positions 0, 2, 3) and 8 (positions 1, 4, 5).
    const TSimplehistogram h =
        TSimplehistogram::CreateWithIndices(TDoubleVector{1, 9, 2, 1, 8, 9}, 4);
    // The first bin's positions average (0 + 2 + 3) / 3 = 5/3. Over both bins each position is
    // weighted by its bin centre: (2 * 5 + 8 * 10) / (2 * 3 + 8 * 3) = 90 / 30 = 3, where a plain
    // mean would give 2.5. Fractions that cannot be met fall back to the first bin.
    const struct {
        double fraction, location;
        const char* what;
    } cases[] = {
        {0.5, 5.0 / 3, "the first bin holds half the values"},
        {1.0, 3.0, "every bin, weighted by its centre"},
        {0.0, 5.0 / 3, "nothing wanted: the first bin"},
        {2.0, 5.0 / 3, "more than there are: the first bin"},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(h.OutcastLocation(c.fraction), c.location, 1e-12) << c.what;
    }
    EXPECT_EQ(Tent().OutcastLocation(0.5), 0.0) << "no index lists";
    EXPECT_TRUE(h.Map(0, 1, 5).empty());
}

}  // namespace
}  // namespace zentrel
