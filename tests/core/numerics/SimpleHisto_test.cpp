// Layout, bin rule, constructors and whole-content operations of the histogram.

#include "core/numerics/Histogrm.h"
#include "core/numerics/SimpleHisto.h"
#include "platform/Exceptions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace zentrel {
namespace {

// Two constants are needed because the argument type selects between the 64-bit and the 32-bit
// overloads.
constexpr double QuietNaN = std::numeric_limits<double>::quiet_NaN();
constexpr float QuietNaNf = std::numeric_limits<float>::quiet_NaN();

void ExpectVectorNear(const TDoubleVector& actual, const TDoubleVector& expected,
                      const char* what) {
    // The size check leaves this helper before the loop could index past a shorter vector. It does
    // not end the calling test, which goes on with its next check.
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(actual[i], expected[i], 1e-9) << what << " [" << i << "]";
    }
}

// The bin that received the last value: the only content that grew.
int ChangedBin(const TDoubleVector& before, const TDoubleVector& after) {
    // Both vectors must have the same length. If no content differs the result is -1, which
    // matches no expected bin, so a dropped value shows up as a failure.
    for (size_t i = 0; i < after.size(); ++i) {
        if (after[i] != before[i]) return static_cast<int>(i);
    }
    return -1;
}

TEST(SimpleHistoTest, FixedLayoutOverZeroToTen) {
    const TSimplehistogram h(0.0f, 10.0f, 10);
    EXPECT_EQ(h.Count(), 10);
    EXPECT_EQ(h.Step(), 1.0);
    EXPECT_EQ(h.MinXValue(), 0.0);
    EXPECT_EQ(h.MaxXValue(), 10.0);
    ExpectVectorNear(h.Xvalue, {0.5, 1.5, 2.5, 3.5, 4.5, 5.5, 6.5, 7.5, 8.5, 9.5}, "centres");
    ExpectVectorNear(h.Yvalue, TDoubleVector(10, 0.0), "contents");
    // Bin edges lie half a step on either side of the centre, here 1.5 - 0.5 and 1.5 + 0.5.
    EXPECT_FLOAT_EQ(h.GetBinLeft(1), 1.0f);
    EXPECT_FLOAT_EQ(h.GetBinRight(1), 2.0f);
    EXPECT_EQ(TSimplehistogram::MinBinCount(), 64);
}

TEST(SimpleHistoTest, BinRuleAndRunningTotals) {
    // A value goes to the last bin whose centre does not exceed it, not to the bin whose edges
    // enclose it: 1.2 lies between the edges 1 and 2 of bin 1 but is counted in bin 0. SumX adds
    // the value itself, even outside the range, so -100 takes it from 12.8 to -87.2.
    const struct {
        double x;
        int bin;
        double maxY;
        int total;
        double sumX;
    } steps[] = {
        {0.7, 0, 1, 1, 0.7},          // below the centre of bin 0
        {1.2, 0, 2, 2, 1.9},          // below the centre of bin 1 at 1.5
        {1.5, 1, 2, 3, 3.4},          // exactly at the centre of bin 1
        {9.4, 8, 2, 4, 12.8},         // below the last centre
        {-100, 0, 3, 5, -87.2},       // below the range: first bin, still counted
        {9.6, 9, 3, 6, -77.6},        // from the last centre upward: last bin
        {1000, 9, 3, 7, 922.4},       // far above the range
    };
    TSimplehistogram h(0.0f, 10.0f, 10);
    for (const auto& s : steps) {
        // AddValue changes the contents in place, so a copy is needed to see which bin grew.
        const TDoubleVector before = h.Yvalue;
        h.AddValue(s.x);
        EXPECT_EQ(ChangedBin(before, h.Yvalue), s.bin) << s.x;
        EXPECT_EQ(h.MaxY, s.maxY) << s.x;
        EXPECT_EQ(h.Total, s.total) << s.x;
        EXPECT_NEAR(h.SumX, s.sumX, 1e-9) << s.x;
    }
    // The average comes from the added values and not from the bin centres, so the outliers -100
    // and 1000 count in full.
    EXPECT_FLOAT_EQ(h.Average(), static_cast<float>(922.4 / 7));
}

// The 32-bit forms round the bin position to a float before truncating: 0.35f
// lies at position 2.99999994, which is 3 as a float.
TEST(SimpleHistoTest, ThirtyTwoBitRuleRoundsThePosition) {
    TSimplehistogram single(0.0f, 1.0f, 10), wide(0.0f, 1.0f, 10);
    single.AddValue(0.35f);
    // The cast keeps the number and changes just the overload, so the different bins come from the
    // rounding of the position alone.
    wide.AddValue(static_cast<double>(0.35f));
    EXPECT_EQ(single.Yvalue[3], 1.0);
    EXPECT_EQ(wide.Yvalue[2], 1.0);

    // Both vector overloads fill the same histogram, and each has to land in the bin of its own
    // rule: the single in bin 3, the double in bin 2.
    TSimplehistogram values(0.0f, 1.0f, 10);
    values.AddValues(TSingleVector{0.35f});
    values.AddValues(TDoubleVector{static_cast<double>(0.35f)});
    EXPECT_EQ(values.Yvalue[2], 1.0);
    EXPECT_EQ(values.Yvalue[3], 1.0);
}

TEST(SimpleHistoTest, DegenerateLayouts) {
    const TSingleVector singles(5, 3.0f);
    TSimplehistogram s;
    // False reports that all values are equal. With -1 as the last argument all five elements are
    // counted. The contents are already filled at this point, but Total and SumX stay 0, so
    // callers that need them must run GetStats.
    EXPECT_FALSE(s.CreateXScale(singles, 10, -1));
    const TSimplehistogram fromSingles(singles, 10);
    // The method and the constructor must give the same layout. The cast is needed because a
    // braced list in a range-based for requires elements of one type, and s is not const.
    for (const TSimplehistogram* h : {static_cast<const TSimplehistogram*>(&s), &fromSingles}) {
        ExpectVectorNear(h->Xvalue, {2, 3, 4}, "three bins one unit apart");
        ExpectVectorNear(h->Yvalue, {0, 5, 0}, "the count in the middle");
        EXPECT_EQ(h->Total, 0);
        EXPECT_EQ(h->SumX, 0.0);
        EXPECT_EQ(h->MinXValue(), 2.0);
        EXPECT_EQ(h->MaxXValue(), 4.0);
    }

    const TDoubleVector doubles(5, 3.0);
    TSimplehistogram d;
    EXPECT_FALSE(d.CreateXScale(doubles, 10, -1));
    // Equal doubles give one bin, where equal singles give three with empty neighbours. Code that
    // handles both must not assume a bin on either side.
    const TSimplehistogram fromDoubles(doubles, 10);
    for (const TSimplehistogram* h : {static_cast<const TSimplehistogram*>(&d), &fromDoubles}) {
        ExpectVectorNear(h->Xvalue, {3}, "one bin at the value");
        ExpectVectorNear(h->Yvalue, {5}, "holding every value");
        EXPECT_EQ(h->Total, 0);
    }

    // Empty input still yields bins, so the centre and content vectors are not empty: two bins at
    // 0 and 1 for singles, one bin at 0 for doubles.
    const TSimplehistogram empty(TSingleVector{}, 10);
    ExpectVectorNear(empty.Xvalue, {0, 1}, "empty singles");
    ExpectVectorNear(empty.Yvalue, {0, 0}, "empty singles");
    EXPECT_EQ(empty.Step(), 1.0);
    const TSimplehistogram emptyDoubles(TDoubleVector{}, 10);
    ExpectVectorNear(emptyDoubles.Xvalue, {0}, "empty doubles");
    ExpectVectorNear(emptyDoubles.Yvalue, {0}, "empty doubles");
}

TEST(SimpleHistoTest, EqualBoundsSendEveryElementToBinZero) {
    // A matrix of equal elements keeps the four requested bins instead of the special layout used
    // for vectors. The step is then 0 and cannot serve as a divisor, so bin 0 takes the elements.
    // Unlike with the vectors, Total is counted.
    const TSimplehistogram h(TDoubleMatrix{{2, 2}, {2}}, 4);
    EXPECT_EQ(h.Step(), 0.0);
    ExpectVectorNear(h.Xvalue, {0, 0, 0, 0}, "centres stay unset");
    ExpectVectorNear(h.Yvalue, {3, 0, 0, 0}, "every element in bin 0");
    EXPECT_EQ(h.Total, 3);
}

TEST(SimpleHistoTest, Gaussian) {
    // The range is mean plus and minus 3 sigma, split into 6 bins. The contents are the curve
    // exp(-x * x / 2) at the centres, not normalised to an area of 1.
    const TSimplehistogram g = TSimplehistogram::CreateGaussian(0, 1, 3, 6);
    EXPECT_EQ(g.MinXValue(), -3.0);
    EXPECT_EQ(g.MaxXValue(), 3.0);
    EXPECT_EQ(g.Step(), 1.0);
    ExpectVectorNear(g.Xvalue, {-2.5, -1.5, -0.5, 0.5, 1.5, 2.5}, "centres");
    for (size_t i = 0; i < g.Xvalue.size(); ++i) {
        EXPECT_NEAR(g.Yvalue[i], std::exp(-0.5 * g.Xvalue[i] * g.Xvalue[i]), 1e-15);
    }
    // The centre -0.5 gives exp(-0.125), the highest content, since no centre falls on the mean
    // with an even number of bins.
    EXPECT_NEAR(g.Yvalue[2], 0.8825, 1e-4);
    EXPECT_EQ(g.MaxY, 1.0) << "MaxY reads 1 although no bin reaches it";
    EXPECT_EQ(g.Total, 0);
    EXPECT_EQ(g.SumX, 0.0);

    // A sigma of 0 would give an empty range, so the bins are set one unit apart around the mean
    // with the content 1 in the middle.
    const TSimplehistogram spike = TSimplehistogram::CreateGaussian(5, 0, 3, 100);
    ExpectVectorNear(spike.Xvalue, {4, 5, 6}, "zero sigma: three bins");
    ExpectVectorNear(spike.Yvalue, {0, 1, 0}, "zero sigma");
    EXPECT_EQ(spike.MinXValue(), 4.0);
    EXPECT_EQ(spike.MaxXValue(), 6.0);
    EXPECT_EQ(spike.MaxY, 1.0);
}

TEST(SimpleHistoTest, SigmaConstructorOnEmptyMatrixUsesPlusMinusSigma) {
    // Without elements the mean is 0 and there is no deviation to scale, so the factor 2 itself
    // becomes the half width of the range.
    const TSimplehistogram h(TDoubleMatrix{}, 2.0, 4);
    EXPECT_EQ(h.MinXValue(), -2.0);
    EXPECT_EQ(h.MaxXValue(), 2.0);
    ExpectVectorNear(h.Xvalue, {-1.5, -0.5, 0.5, 1.5}, "centres");
    EXPECT_EQ(h.Total, 0);
}

// The mean and deviation of a matrix come from all its elements, also when
// its rows differ in length (not from rows times the length of row 0).
TEST(SimpleHistoTest, SigmaConstructorCountsEveryElementOfRaggedRowsRegression) {
    const TSimplehistogram h(TDoubleMatrix{{}, {4, 6}}, 1.0, 2);
    // The elements 4 and 6 have mean 5 and squared deviations summing to 2, divided by 2 - 1. Row
    // 0 is empty, so rows times its length would count 0 elements.
    const double sd = std::sqrt(2.0);
    EXPECT_NEAR(h.MinXValue(), 5 - sd, 1e-12);
    EXPECT_NEAR(h.MaxXValue(), 5 + sd, 1e-12);
    EXPECT_EQ(h.Total, 2);
}

TEST(SimpleHistoTest, EndUpdateNoiseEstimate) {
    TSimplehistogram h(0.0f, 3.0f, 3);
    // YSigma comes from the differences of neighbouring bins: 2 and -2 give squares summing to 8,
    // divided by twice the number of differences, 8 / 4 = 2. A single bin has no neighbour, and
    // its result is 0.
    h.Yvalue = {1, 3, 1};
    h.EndUpdate();
    EXPECT_NEAR(h.YSigma, std::sqrt(2.0), 1e-15);
    TSimplehistogram one(0.0f, 1.0f, 1);
    one.Yvalue = {7};
    one.EndUpdate();
    EXPECT_EQ(one.YSigma, 0.0);
}

TEST(SimpleHistoTest, ShiftAndBackRestoresTheContents) {
    TSimplehistogram h(0.0f, 4.0f, 4);
    h.Yvalue = {1, 2, 3, 4};
    // The contents 3 and 4 leave the range on the right. Shifting back can restore them because
    // the histogram keeps an unshifted copy, while Yvalue and the totals describe the visible
    // part.
    h.Shift(2);
    ExpectVectorNear(h.Yvalue, {0, 0, 1, 2}, "after Shift(2)");
    EXPECT_EQ(h.FullShift(), 2);
    EXPECT_EQ(h.Total, 3) << "GetStats after the shift";
    EXPECT_NEAR(h.SumX, 2.5 * 1 + 3.5 * 2, 1e-12);
    EXPECT_EQ(h.MaxY, 2.0);
    h.Shift(-2);
    ExpectVectorNear(h.Yvalue, {1, 2, 3, 4}, "shifted back");
    EXPECT_EQ(h.FullShift(), 0);
    EXPECT_EQ(h.Total, 10);

    // SetFullShift takes the position relative to the original contents, whereas Shift adds to the
    // current one. Setting 0 therefore restores them from whatever shift is in force.
    h.SetFullShift(-1);
    ExpectVectorNear(h.Yvalue, {2, 3, 4, 0}, "FullShift -1");
    h.SetFullShift(0);
    ExpectVectorNear(h.Yvalue, {1, 2, 3, 4}, "FullShift 0");
    EXPECT_NEAR(h.YSigma, std::sqrt(3.0 / 6.0), 1e-12) << "EndUpdate after the shift";

    TSimplehistogram single(TDoubleVector{3, 3}, 10);
    single.Shift(1);
    ExpectVectorNear(single.Yvalue, {2}, "fewer than two bins never shift");
    EXPECT_EQ(single.FullShift(), 0);
}

TEST(SimpleHistoTest, GetStatsRecomputesTheTotals) {
    TSimplehistogram h(0.0f, 3.0f, 3);
    h.Yvalue = {0.5, 2, -1};
    h.GetStats();
    EXPECT_EQ(h.Total, 2) << "1.5 rounds to 2";
    // SumX is rebuilt from the centres: 0.5 * 0.5 + 1.5 * 2 - 2.5 * 1 = 0.75. After AddValue it
    // holds the sum of the exact values, so GetStats can change it even when no content has
    // changed.
    EXPECT_NEAR(h.SumX, 0.25 + 3 - 2.5, 1e-12);
    EXPECT_EQ(h.MaxY, 2.0);
    h.Yvalue = {-1, -2, -3};
    h.GetStats();
    EXPECT_EQ(h.MaxY, 0.0) << "MaxY never below 0";
    EXPECT_EQ(h.Total, -6);
}

TEST(SimpleHistoTest, CloneCopiesEverythingButStringTag) {
    TSimplehistogram h(TDoubleVector{1, 2, 2, 3}, 3);
    // The fields get distinctive values so that one left at its default in the clone is noticed. A
    // field added to the class needs a line here and a check below.
    h.StringTag = QStringLiteral("sizes");
    h.Tag = 7;
    h.col = 2;
    h.row = 3;
    h.ProbMaxInd = 4;
    h.LeftSigma = 0.5;
    h.Derivative = {1, -1};
    // The shift comes before the clone so that the shift position and the unshifted copy have to
    // be carried over too. It turns the contents {1, 2, 1} into {0, 1, 2}.
    h.Shift(1);
    const std::unique_ptr<TSimplehistogram> c = h.Clone();
    EXPECT_TRUE(c->StringTag.isEmpty());
    EXPECT_EQ(c->Tag, 7);
    EXPECT_EQ(c->col, 2);
    EXPECT_EQ(c->row, 3);
    EXPECT_EQ(c->ProbMaxInd, 4);
    EXPECT_EQ(c->LeftSigma, 0.5);
    EXPECT_EQ(c->Derivative, h.Derivative);
    EXPECT_EQ(c->Xvalue, h.Xvalue);
    EXPECT_EQ(c->Yvalue, h.Yvalue);
    EXPECT_EQ(c->Total, h.Total);
    EXPECT_EQ(c->YSigma, h.YSigma);
    EXPECT_EQ(c->Step(), h.Step());
    EXPECT_EQ(c->FullShift(), 1);
    c->Shift(-1);
    EXPECT_EQ(c->Yvalue, (TDoubleVector{1, 2, 1})) << "the clone keeps the shadow copy";
    EXPECT_EQ(h.Yvalue, (TDoubleVector{0, 1, 2})) << "the vectors are not shared";
    EXPECT_EQ(dynamic_cast<Thistogram*>(c.get()), nullptr);
}

TEST(SimpleHistoTest, AnalysisHistogramClonesAsItsOwnClass) {
    Thistogram h(TDoubleVector{1, 2, 3}, 3);
    h.StringTag = QStringLiteral("x");
    // Clone returns a pointer to the base class, yet the object must keep its own class, or
    // callers holding base pointers would lose the derived part.
    const std::unique_ptr<TSimplehistogram> c = h.Clone();
    ASSERT_NE(dynamic_cast<Thistogram*>(c.get()), nullptr);
    EXPECT_EQ(c->Yvalue, h.Yvalue);
    EXPECT_TRUE(c->StringTag.isEmpty());
    // The static creators called on Thistogram must return a Thistogram; a plain TSimplehistogram
    // result would not convert back without a constructor for it.
    const Thistogram g = Thistogram::CreateGaussian(0, 1, 3, 6);
    EXPECT_EQ(g.Count(), 6);
    const Thistogram w = Thistogram::CreateWithIndices(TWordVector{1, 3}, 2);
    ASSERT_TRUE(w.Indices.has_value());
}

// Each case carries a function instead of a finished histogram, so the construction runs inside
// the loop. total is stated apart from y because a layout of equal values fills its contents and
// leaves Total at 0.
struct ConstructorCase {
    const char* name;
    std::function<TSimplehistogram()> make;
    TDoubleVector x, y;
    int total;
    double ySigma;
};

TEST(SimpleHistoTest, ConstructorsGiveTheirLayoutsAndCounts) {
    // Both variables hold the same number. As a single it is counted in bin 3 of ten bins over
    // 0..1, as a double in bin 2, which is what separates the rows for the two rules.
    const float f35 = 0.35f;
    const double d35 = f35;
    const float buffer[] = {0.0f, 0.35f, 1.0f};
    const uint8_t bytes[] = {0, 255, 128};
    const TDoubleVector tenths = {0.05, 0.15, 0.25, 0.35, 0.45, 0.55, 0.65, 0.75, 0.85, 0.95};
    // The squared deviations from 5 sum to 32 over 8 values, divided by 7. One sigma around the
    // mean is about 2.86..7.14, so that row drops 2 and 9 entirely instead of moving them to the
    // end bins and keeps 6 values.
    const double sd = std::sqrt(32.0 / 7.0);  // of {2, 4, 4, 4, 5, 5, 7, 9}, mean 5
    // The range ends at 0.7f widened to double, which is not exactly 0.7, so the expected step
    // starts from the same float.
    const double step7 = static_cast<double>(0.7f) / 7;
    // Four of the nine neighbour differences are 1 or -1 and the rest are 0, hence 4 / (2 * 9).
    const double noise = std::sqrt(4.0 / 18.0);  // of {1, 0, 0, 1, 0, 0, 0, 0, 0, 1}
    // Limits on the element count apply before the range is found: the 100 in the two shortened
    // vectors neither gets counted nor stretches the bins. An empty row 0 makes the range of a
    // double matrix start at 0, so {5, 6} gives 0..6 with centres 1.5 and 4.5. The 64-bit integer
    // row has uneven contents but a YSigma of 0, because its constructor skips that estimate.
    const ConstructorCase cases[] = {
        {"32-bit integers, 16777217 becomes 16777216 as a float",
         [] { return TSimplehistogram(TIntVector{16777216, 16777217}, 4); },
         {16777215, 16777216, 16777217}, {0, 2, 0}, 0, 0},
        {"64-bit integers over [0, 10], no EndUpdate",
         [] { return TSimplehistogram(std::vector<int64_t>{0, 1, 2, 3, 10}, 5); },
         {1, 3, 5, 7, 9}, {3, 1, 0, 0, 1}, 5, 0},
        {"singles, 32-bit rule",
         [=] { return TSimplehistogram(TSingleVector{0.0f, f35, 1.0f}, 10); },
         tenths, {1, 0, 0, 1, 0, 0, 0, 0, 0, 1}, 3, noise},
        {"doubles, 64-bit rule",
         [=] { return TSimplehistogram(TDoubleVector{0.0, d35, 1.0}, 10); },
         tenths, {1, 0, 1, 0, 0, 0, 0, 0, 0, 1}, 3, noise},
        {"singles, first three of four",
         [] { return TSimplehistogram(TSingleVector{0, 1, 2, 100}, 2, 3); },
         {0.5, 1.5}, {2, 1}, 3, std::sqrt(0.5)},
        {"doubles, first two of three",
         [] { return TSimplehistogram(TDoubleVector{4, 2, 100}, 2, 2); },
         {2.5, 3.5}, {1, 1}, 2, 0},
        {"bytes as numbers 0..255",
         [&] { return TSimplehistogram(bytes, 3, 2); },
         {63.75, 191.25}, {2, 1}, 3, std::sqrt(0.5)},
        {"float buffer, first two",
         [&] { return TSimplehistogram(buffer, 2, 2); },
         {d35 / 4, 3 * d35 / 4}, {1, 1}, 2, 0},
        {"ragged double matrix",
         [] { return TSimplehistogram(TDoubleMatrix{{1, 2}, {3}, {4, 5, 9}}, 4); },
         {2, 4, 6, 8}, {3, 2, 0, 1}, 6, 1.0},
        {"double matrix with an empty row 0 starts its range at 0",
         [] { return TSimplehistogram(TDoubleMatrix{{}, {5, 6}}, 2); },
         {1.5, 4.5}, {0, 2}, 2, std::sqrt(2.0)},
        {"single matrix, 32-bit rule",
         [=] { return TSimplehistogram(TSingleMatrix{{0.0f, f35}, {1.0f}}, 10); },
         tenths, {1, 0, 0, 1, 0, 0, 0, 0, 0, 1}, 3, noise},
        {"double matrix within one sigma",
         [] { return TSimplehistogram(TDoubleMatrix{{2, 4}, {4, 4}, {5, 5}, {7, 9}}, 1.0, 2); },
         {5 - sd / 2, 5 + sd / 2}, {5, 1}, 6, std::sqrt(8.0)},
        {"double matrix within [0, 10], ends included",
         [] { return TSimplehistogram(TDoubleMatrix{{1, 5}, {10, 11}}, 0.0, 10.0, 5); },
         {1, 3, 5, 7, 9}, {1, 0, 1, 0, 1}, 3, std::sqrt(0.5)},
        {"double vector within [0, 10], ends included",
         [] { return TSimplehistogram(TDoubleVector{-1, 0, 3, 10, 10.5}, 0.0, 10.0, 5); },
         {1, 3, 5, 7, 9}, {1, 1, 0, 0, 1}, 3, 0.5},
        {"fixed range from widened floats",
         [] { return TSimplehistogram(0.0f, 0.7f, 7); },
         {step7 / 2, 1.5 * step7, 2.5 * step7, 3.5 * step7, 4.5 * step7, 5.5 * step7,
          6.5 * step7},
         {0, 0, 0, 0, 0, 0, 0}, 0, 0},
        {"with indices from doubles",
         [] { return TSimplehistogram::CreateWithIndices(TDoubleVector{3, 1, 2, 1}, 2); },
         {1.5, 2.5}, {3, 1}, 4, 0},
        {"with indices from words",
         [] { return TSimplehistogram::CreateWithIndices(TWordVector{3, 1, 2, 1}, 2); },
         {1.5, 2.5}, {3, 1}, 4, 0},
    };
    for (const ConstructorCase& c : cases) {
        const TSimplehistogram h = c.make();
        ExpectVectorNear(h.Xvalue, c.x, c.name);
        ExpectVectorNear(h.Yvalue, c.y, c.name);
        EXPECT_EQ(h.Total, c.total) << c.name;
        EXPECT_NEAR(h.YSigma, c.ySigma, 1e-12) << c.name;
    }
}

TEST(SimpleHistoTest, IndexListsHoldThePositionsOfTheirValues) {
    const TSimplehistogram h = TSimplehistogram::CreateWithIndices(TDoubleVector{3, 1, 2, 1}, 2);
    ASSERT_TRUE(h.Indices.has_value());
    ASSERT_EQ(h.Indices->size(), 2u);
    EXPECT_EQ((*h.Indices)[0].XValue, 1.5);
    // The items are positions in the input, not values. The 2 at position 2 lies below the centre
    // 2.5 and so joins the two ones in bin 0, leaving the 3 at position 0 for bin 1.
    EXPECT_EQ((*h.Indices)[0].Items, (TIntVector{1, 2, 3}));
    EXPECT_EQ((*h.Indices)[1].XValue, 2.5);
    EXPECT_EQ((*h.Indices)[1].Items, (TIntVector{0}));

    const TSimplehistogram flat = TSimplehistogram::CreateWithIndices(TDoubleVector{2, 2}, 5);
    // Indices is empty here although the histogram was made with index lists, so has_value must be
    // checked before it is dereferenced.
    EXPECT_FALSE(flat.Indices.has_value()) << "a degenerate layout has no index lists";
    ExpectVectorNear(flat.Yvalue, {2}, "degenerate");
}

TEST(SimpleHistoTest, AddValuesTakesTheRangeBothEndsIncluded) {
    TSimplehistogram h(0.0f, 4.0f, 4);
    // The numbers 1 and 2 are positions in the vector, not bins. Each value equals a centre, so
    // the bins that grow show which elements were taken.
    h.AddValues(TDoubleVector{0.5, 1.5, 2.5, 3.5}, 1, 2);
    ExpectVectorNear(h.Yvalue, {0, 1, 1, 0}, "doubles 1..2");
    h.AddValues(TSingleVector{0.5f, 1.5f, 2.5f, 3.5f}, 3, 3);
    ExpectVectorNear(h.Yvalue, {0, 1, 1, 1}, "singles 3..3");
}

// Start and Stop beyond the vector take only the elements that exist instead
// of reading outside it.
TEST(SimpleHistoTest, AddValuesRangeBeyondTheVectorRegression) {
    TSimplehistogram h(0.0f, 4.0f, 4);
    // -3..10 is limited to the two elements 0..1. The last call has its start behind its end and
    // adds nothing, so bin 3 stays 0.
    h.AddValues(TDoubleVector{0.5, 1.5}, -3, 10);
    h.AddValues(TSingleVector{2.5f}, 0, 5);
    h.AddValues(TSingleVector{3.5f}, 2, 1);
    ExpectVectorNear(h.Yvalue, {1, 1, 1, 0}, "only existing elements");
    EXPECT_EQ(h.Total, 3);
}

// A value that is not a number is skipped: bins, totals and the range of a
// data-driven layout are those of the same values without it.
TEST(SimpleHistoTest, NotANumberIsSkippedRegression) {
    // make builds the same histogram with the bad values when its argument is true and without
    // them when it is false. The bad values come first, in the middle and last, because
    // comparisons with a NaN are false and a search for the minimum that starts from a leading one
    // would keep it.
    const struct {
        const char* name;
        std::function<TSimplehistogram(bool)> make;
    } cases[] = {
        {"doubles", [](bool nan) {
             return nan ? TSimplehistogram(TDoubleVector{QuietNaN, 1, 5, QuietNaN, 3}, 4)
                        : TSimplehistogram(TDoubleVector{1, 5, 3}, 4);
         }},
        {"singles", [](bool nan) {
             return nan ? TSimplehistogram(TSingleVector{1, QuietNaNf, 5, 3, QuietNaNf}, 4)
                        : TSimplehistogram(TSingleVector{1, 5, 3}, 4);
         }},
        {"constant singles", [](bool nan) {
             return nan ? TSimplehistogram(TSingleVector{QuietNaNf, 2, 2}, 4)
                        : TSimplehistogram(TSingleVector{2, 2}, 4);
         }},
        {"constant doubles", [](bool nan) {
             return nan ? TSimplehistogram(TDoubleVector{QuietNaN, 2, 2}, 4)
                        : TSimplehistogram(TDoubleVector{2, 2}, 4);
         }},
        {"double matrix", [](bool nan) {
             return nan ? TSimplehistogram(TDoubleMatrix{{QuietNaN, 1}, {QuietNaN, 5, 3}}, 4)
                        : TSimplehistogram(TDoubleMatrix{{1}, {5, 3}}, 4);
         }},
        {"single matrix", [](bool nan) {
             return nan ? TSimplehistogram(TSingleMatrix{{1, 5}, {QuietNaNf, 3}}, 4)
                        : TSimplehistogram(TSingleMatrix{{1, 5}, {3}}, 4);
         }},
        {"matrix within sigma", [](bool nan) {
             return nan ? TSimplehistogram(TDoubleMatrix{{1, QuietNaN}, {5, 3}}, 2.0, 4)
                        : TSimplehistogram(TDoubleMatrix{{1}, {5, 3}}, 2.0, 4);
         }},
        {"with indices", [](bool nan) {
             return nan ? TSimplehistogram::CreateWithIndices(TDoubleVector{1, 5, 3, QuietNaN}, 4)
                        : TSimplehistogram::CreateWithIndices(TDoubleVector{1, 5, 3}, 4);
         }},
        {"added one by one", [](bool nan) {
             TSimplehistogram h(0.0f, 4.0f, 4);
             h.AddValue(1.0);
             if (nan) {
                 // The three calls cover the double, the float and the index overload, since each
                 // has to skip the value itself.
                 h.AddValue(QuietNaN);
                 h.AddValue(QuietNaNf);
                 h.AddValue(9, QuietNaN);
             }
             h.AddValue(3.0f);
             return h;
         }},
    };
    for (const auto& c : cases) {
        const TSimplehistogram with = c.make(true), without = c.make(false);
        // The comparison is exact: skipping must leave the same sequence of operations, so even
        // rounding may not differ.
        EXPECT_EQ(with.Xvalue, without.Xvalue) << c.name;
        EXPECT_EQ(with.Yvalue, without.Yvalue) << c.name;
        EXPECT_EQ(with.Total, without.Total) << c.name;
        EXPECT_EQ(with.SumX, without.SumX) << c.name;
        EXPECT_EQ(with.MaxY, without.MaxY) << c.name;
        EXPECT_EQ(with.YSigma, without.YSigma) << c.name;
        EXPECT_EQ(with.Indices.has_value(), without.Indices.has_value()) << c.name;
    }
}

TEST(SimpleHistoTest, InfiniteValuesGoToTheEndBins) {
    const double inf = std::numeric_limits<double>::infinity();
    TSimplehistogram h(0.0f, 4.0f, 4);
    h.AddValue(inf);
    h.AddValue(-inf);
    // Converting 1e300 or an infinity to an integer is undefined in C++, so such values must be
    // sent to an end bin before the position is converted. SumX is not checked, as adding both
    // infinities gives a NaN.
    h.AddValue(1e300);
    h.AddValue(std::numeric_limits<float>::infinity());
    ExpectVectorNear(h.Yvalue, {1, 0, 0, 3}, "end bins");
    EXPECT_EQ(h.Total, 4);
}

// A clone holds index lists of its own: changing or freeing either histogram
// leaves the other's lists intact.
TEST(SimpleHistoTest, CloneOwnsItsIndexListsRegression) {
    auto source = std::make_unique<TSimplehistogram>(
        TSimplehistogram::CreateWithIndices(TDoubleVector{0, 1, 4}, 2));
    const std::unique_ptr<TSimplehistogram> clone = source->Clone();
    ASSERT_TRUE(clone->Indices.has_value());
    // The source gets another index and is then destroyed before the clone is read. Shared lists
    // would show the extra 7 or point to freed memory.
    source->AddValue(7, 0.0);
    source.reset();
    ASSERT_EQ(clone->Indices->size(), 2u);
    EXPECT_EQ((*clone->Indices)[0].Items, (TIntVector{0, 1}));
    EXPECT_EQ((*clone->Indices)[1].Items, (TIntVector{2}));
}

// Reset clears the bins that exist: a degenerate layout has fewer bins than
// were asked for.
TEST(SimpleHistoTest, ResetClearsOnlyExistingBinsRegression) {
    TSimplehistogram h(TSingleVector{3, 3, 3}, 100);
    ASSERT_EQ(h.Count(), 3);
    // The layout of equal values leaves these totals at 0, so they are set by hand. Otherwise a
    // Reset that forgot one of them would still pass.
    h.SumX = 4;
    h.MaxY = 3;
    h.Total = 3;
    h.Reset();
    ExpectVectorNear(h.Yvalue, {0, 0, 0}, "cleared");
    EXPECT_EQ(h.Count(), 3);
    EXPECT_EQ(h.Total, 0);
    EXPECT_EQ(h.SumX, 0.0);
    EXPECT_EQ(h.MaxY, 0.0);
    EXPECT_EQ(h.YSigma, 0.0);
    ExpectVectorNear(h.Xvalue, {2, 3, 4}, "layout stays");
}

// On a histogram without index lists AddValue(Index, X) adds the value and
// drops the index.
TEST(SimpleHistoTest, AddValueWithIndexWithoutListsRegression) {
    TSimplehistogram h(0.0f, 2.0f, 2);
    // 1.7 lies above the centre 1.5 and is counted in bin 1. The index 5 must not cause lists to
    // be created.
    h.AddValue(5, 1.7);
    ExpectVectorNear(h.Yvalue, {0, 1}, "added");
    EXPECT_EQ(h.Total, 1);
    EXPECT_FALSE(h.Indices.has_value());
}

// A layout needs a bin; without one a value would be written before the bins.
TEST(SimpleHistoTest, LayoutWithoutBinsIsRefusedRegression) {
    // The count is checked for the fixed range and for the data-driven layout, and both zero and
    // negative numbers are refused.
    EXPECT_THROW(TSimplehistogram(0.0f, 1.0f, 0), Exception);
    EXPECT_THROW(TSimplehistogram(TDoubleVector{1, 2}, -4), Exception);
    // The default constructor gives a histogram without bins and does not throw. AddValue in its
    // three forms must then leave Total alone as well, or the total would count values that no bin
    // holds.
    TSimplehistogram none;
    none.AddValue(1.0);
    none.AddValue(1.0f);
    none.AddValue(0, 1.0);
    EXPECT_EQ(none.Count(), 0);
    EXPECT_EQ(none.Total, 0);
}

}  // namespace
}  // namespace zentrel
