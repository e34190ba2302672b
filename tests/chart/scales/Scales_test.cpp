// The eight scale types: their coefficients, forward and inverse transforms,
// the linear-range parameter with its slider, and the scale's identity.

#include "chart/scales/Scales.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

namespace zentrel {
namespace {

// Builds a scale from a value range the way a chart axis would need it: Init stores the range and
// derives the coefficients of the chosen type, and the transforms then work from those
// coefficients alone or with the stored limits. The constants below are shared by the tests, so a
// test that changes a scale works on a copy. Expected values come from closed formulas, from round
// trips through the inverse, and from hand-packed bytes for the hash. Setters such as
// SetLinearRange and BarToPar must derive the coefficients again, which is why tests transform
// values after calling them.
TScale MakeScale(TScaleType type, float minval, float maxval, float NP = 0, float negdecades = 0) {
    TMinMax range;
    range.Minimum = minval;
    range.Maximum = maxval;
    range.NP = NP;
    range.NegD = negdecades;
    TScale s;
    s.Init(range, type);
    return s;
}

// Two negative decades put the bottom of the display at -2. The inverse answers with NP, here -7,
// for display values below that.
const TScale LogScale = MakeScale(TScaleType::stLog, -100, 1e5, -7, 2);
// Width is chosen so that minval lies as far below 0 on the display as Width lies above it. For -1
// this means 2 ln(Width) = 1 + 1 / Width, solved by about 2.0935.
const TScale LinLogBelowZero = MakeScale(TScaleType::stLinLog, -1, 1e4);
// A minval of 0 gives the Width e / 10 = 0.2718, at which the straight part reaches 0 exactly at
// display value -1.
const TScale LinLogFromZero = MakeScale(TScaleType::stLinLog, 0, 1e4);
// Without a negative percentile Width is 0, and the hyperlog becomes a plain asinh(x) / ln(10).
const TScale HyperlogNoWidth = MakeScale(TScaleType::stHyperlog, -5, 1e4);

TEST(ScalesTest, TransformTable) {
    struct Case {
        const char* what;
        // A reference, so the scale named in a row has to outlive the table; the rows use the
        // constants above.
        const TScale& scale;
        bool inverse;
        float x;
        double expected;
        double tolerance;
    };
    // Taken as a double so that the expected logarithms are not rounded to float beforehand.
    const double linLogWidth = LinLogBelowZero.Width;
    const Case cases[] = {
        {"log at 1", LogScale, false, 1, 0, 0},
        {"log at 10", LogScale, false, 10, 1, 1e-7},
        {"log at 0", LogScale, false, 0, std::log10(0.01 + 0.9801 / 1.99), 1e-6},
        {"log far below", LogScale, false, -1e9f, -2, 1e-6},
        {"log below the scale", LogScale, true, -3, -7, 0},
        {"linlog at Width", LinLogBelowZero, false, LinLogBelowZero.Width, std::log10(linLogWidth), 1e-6},
        {"linlog at minval", LinLogBelowZero, false, -1, -std::log10(linLogWidth), 1e-6},
        {"linlog from zero at 0", LinLogFromZero, false, 0, -1, 1e-6},
        {"linlog from zero at 1", LinLogFromZero, false, 1, 0, 0},
        {"hyperlog at 0", HyperlogNoWidth, false, 0, 0, 0},
        {"hyperlog at 10", HyperlogNoWidth, false, 10, std::asinh(10.0) / std::log(10.0), 1e-6},
        {"hyperlog beyond the Single range", HyperlogNoWidth, true, 39, 3.4028234663852886e38, 0},
        {"hyperlog below the Single range", HyperlogNoWidth, true, -39, -3.4028234663852886e38, 0},
    };
    for (const Case& c : cases) {
        const float y = c.inverse ? c.scale.InvTransform(c.x) : c.scale.Transform(c.x);
        // A tolerance of 0 demands the exact value, used where a fixed point, a fallback or a
        // limit is returned.
        EXPECT_NEAR(y, c.expected, c.tolerance) << c.what;
    }
    EXPECT_NEAR(LinLogBelowZero.Width, 2.0935, 1e-4);
    EXPECT_EQ(LinLogFromZero.Width, 0.27182817f);
    // The function is odd down to the last bit, so both signs must go through the same
    // calculation.
    for (float x : {0.5f, 3.0f, 1e4f}) EXPECT_EQ(HyperlogNoWidth.Transform(-x), -HyperlogNoWidth.Transform(x));
}

// InvTransform(Transform(x)) = x over a spread of x for every type, at the
// precision the type's display values can hold.
TEST(ScalesTest, InverseUndoesTransformForEveryType) {
    struct Case {
        TScale scale;
        std::vector<float> xs;
        double tolerance;  // relative to max(1, |x|)
    };
    // The values lie on both sides of the joins between the parts of a scale: 0.99 and 1 for the
    // log, 2.09 and 2.1 around the Width 2.0935, 0.2 and 0.3 around 0.2718.
    const Case cases[] = {
        {MakeScale(TScaleType::stLin, -10, 10), {-1e30f, -3, 0, 2.5f, 1e30f}, 0},
        {LogScale, {-50, -5, -0.5f, 0, 0.3f, 0.99f, 1, 2, 10, 1e3f, 1e5f}, 1e-5},
        {MakeScale(TScaleType::stLogPlusOne, -100, 1e5, 0, 2), {-50, -5, -0.5f, 0, 0.3f, 1, 10, 1e5f}, 1e-5},
        {LinLogBelowZero, {-1, -0.5f, 0, 1, 2.09f, 2.1f, 100, 1e4f}, 1e-6},
        {LinLogFromZero, {-0.5f, 0, 0.2f, 0.3f, 1, 1e4f}, 1e-6},
        {MakeScale(TScaleType::stExpLog, -1, 1e4), {-10, -1, 0, 1, 2, 5, 100, 1e4f}, 1e-5},
        {MakeScale(TScaleType::stSqrLN, -100, 1e4), {-100, -10, 0, 1, 10, 100, 1e4f}, 1e-4},
        {MakeScale(TScaleType::stHyperlog, -100, 1e4, -10), {-1e4f, -10, -1, 0, 1e-3f, 1, 10, 1e4f}, 1e-6},
        {HyperlogNoWidth, {-1e4f, -1, 0, 1e-3f, 1, 1e4f}, 1e-6},
        {MakeScale(TScaleType::stBiExp, -1000, 262144, -100), {-1000, -100, 0, 1, 100, 1000, 1e5f}, 1e-5},
    };
    for (const Case& c : cases) {
        for (float x : c.xs) {
            const float back = c.scale.InvTransform(c.scale.Transform(x));
            // Below 1 the tolerance is absolute, since a relative one would demand an exact result
            // at 0.
            EXPECT_NEAR(back, x, c.tolerance * std::max(1.0, std::fabs(double(x))))
                << ScaleTypeName(c.scale.scaletype).toStdString() << " at " << x;
        }
    }
}

TEST(ScalesTest, InitDerivesEachTypesCoefficients) {
    // With d negative decades, b = 10^-d, a = (1 - b)^2 and c = 2 - b. Below 1 the scale shows
    // log10(b + a / (c - x)). At x = 1 this is log10(0.01 + 0.99) = 0, which meets the logarithm
    // there, and far below it tends to log10(b) = -2.
    EXPECT_EQ(LogScale.b, 0.01f);
    EXPECT_EQ(LogScale.a, 0.9801f);
    EXPECT_EQ(LogScale.c, 1.99f);
    EXPECT_EQ(MakeScale(TScaleType::stLog, 0, 10).negdecades, 1.0f);  // none asked: one decade
    // Here a is 10^-3 for three decades, while a negative number of decades switches the term off
    // with 0.
    EXPECT_EQ(MakeScale(TScaleType::stLogPlusOne, 0, 10, 0, 3).a, 0.001f);
    EXPECT_EQ(MakeScale(TScaleType::stLogPlusOne, 0, 10, 0, -1).a, 0.0f);
    // The order tells the straight lower part, 1, from the exponential one, 0; the two types
    // otherwise share Linlog and its inverse.
    EXPECT_EQ(LinLogBelowZero.order, 1);
    EXPECT_EQ(MakeScale(TScaleType::stExpLog, -1, 10).order, 0);
    const TScale sqr = MakeScale(TScaleType::stSqrLN, 0, 10);
    EXPECT_EQ(sqr.b, 1.0f);
    EXPECT_EQ(sqr.c, 100.0f);
    // The width is -NP but at most a thousandth of maxval: 300 is cut to 1e5 / 1000 = 100, 30 is
    // kept.
    EXPECT_EQ(MakeScale(TScaleType::stHyperlog, -5, 1e5, -300).Width, 100.0f);  // maxval / 1000
    EXPECT_EQ(MakeScale(TScaleType::stHyperlog, -5, 1e5, -30).Width, 30.0f);    // -NP
    EXPECT_EQ(MakeScale(TScaleType::stHyperlog, -5, 1e5, 0).Width, 0.0f);
    const TScale biexp = MakeScale(TScaleType::stBiExp, -1000, 262144, -100);
    EXPECT_EQ(biexp.Logicle.T, 262144);
    // The width comes from NP and not from minval: (5.41854 - log10(262144 / 100)) / 2 = 1, where
    // -1000 would have given 1.5.
    EXPECT_NEAR(biexp.Logicle.W, 1.0, 1e-12);
    EXPECT_NEAR(biexp.Transform(1000.0f), 2.95227, 1e-5);
    TMinMax range;
    range.Width = 5;
    TScale unknown;
    // Init does not carry the range's Width over for a type outside the enumeration, and both
    // transforms then return their input.
    unknown.Init(range, static_cast<TScaleType>(9));
    EXPECT_EQ(unknown.Width, 0.0f);
    EXPECT_EQ(unknown.Transform(3.5f), 3.5f);
    EXPECT_EQ(unknown.InvTransform(3.5f), 3.5f);
}

TEST(ScalesTest, InitFromDataAndChangeOfType) {
    const TSingleVector data{0, 5, -2, 100, -40, -1, 3};
    TScale s;
    s.positivemin1 = 0.5f;
    // Limits and NP come from the data. The three negative values sort to -40, -2, -1, and so few
    // of them make the 5th percentile the lowest.
    s.Init(data, 2, 3, TScaleType::stHyperlog);
    EXPECT_EQ(s.minval, -40.0f);
    EXPECT_EQ(s.maxval, 100.0f);
    EXPECT_EQ(s.NP, -40.0f);  // 5th percentile of -40, -2, -1
    EXPECT_EQ(s.negdecades, 2.0f);
    EXPECT_EQ(s.positivemin1, 0.5f);  // carried, not derived
    // -NP would be 40, but the cap is 100 / 1000 = 0.1.
    EXPECT_EQ(s.Width, 0.1f);
    // Just the coefficients are derived anew; the limits, NP and the decades stay, so b becomes
    // 10^-2 from the 2 decades given earlier.
    s.ChangeScaleType(TScaleType::stLog);
    EXPECT_EQ(s.scaletype, TScaleType::stLog);
    EXPECT_EQ(s.minval, -40.0f);
    EXPECT_EQ(s.NP, -40.0f);
    EXPECT_EQ(s.negdecades, 2.0f);
    EXPECT_EQ(s.b, 0.01f);
    s.Init(1, 50, TScaleType::stLin);
    EXPECT_EQ(s.minval, 1.0f);
    EXPECT_EQ(s.maxval, 50.0f);
    EXPECT_EQ(s.Width, 0.0f);
}

// A transform does not pass a failed calculation on to its caller. Depending on the failure it
// returns the value itself, 0, or the largest float with the sign of the input.
TEST(ScalesTest, FailuresInsideTheTransforms) {
    TScale sqr = MakeScale(TScaleType::stSqrLN, 0, 10);
    sqr.c = 0;  // "C must be > 0": the forward gives the value, the inverse saturates
    EXPECT_EQ(sqr.Transform(4.0f), 4.0f);
    EXPECT_EQ(sqr.InvTransform(4.0f), FLT_MAX);
    EXPECT_EQ(sqr.InvTransform(-4.0f), -FLT_MAX);
    sqr.c = 100;
    sqr.b = -1;  // "Base must be >= 0"
    EXPECT_EQ(sqr.Transform(4.0f), 4.0f);
    // A logarithm of a negative number is an invalid operation: 0.
    TScale expLog = MakeScale(TScaleType::stExpLog, -1, 1e4);
    EXPECT_EQ(expLog.InvTransform(-0.5f), 0.0f);
    // An overflow of the inverse saturates with the sign of the value.
    EXPECT_EQ(LogScale.InvTransform(39.0f), FLT_MAX);
    EXPECT_EQ(LinLogBelowZero.InvTransform(1e4f), FLT_MAX);
    // A negative width makes the hyperlog formula fail: the value itself.
    TScale hyper = HyperlogNoWidth;
    hyper.Width = -1;
    EXPECT_EQ(hyper.Transform(5.0f), 5.0f);
}

TEST(ScalesTest, DoubleArrayAndMatrixForms) {
    const TScale& s = LogScale;
    // 1e39 does not fit a float, and converting it unclamped would be undefined in C++. The double
    // form therefore goes through the float limits.
    EXPECT_EQ(s.Transform(1e39), static_cast<double>(s.Transform(FLT_MAX)));  // clamped first
    EXPECT_EQ(s.Transform(-1e39), static_cast<double>(s.Transform(-FLT_MAX)));
    EXPECT_EQ(s.Transform(10.0), 1.0);
    EXPECT_EQ(s.InvTransform(1.0), static_cast<double>(s.InvTransform(1.0f)));
    EXPECT_EQ(s.Transform(TSingleVector{1, 10}), (TSingleVector{0, 1}));
    EXPECT_EQ(s.Transform(TDoubleVector{1e39}), (TDoubleVector{s.Transform(1e39)}));
    // The rows differ in length on purpose: the matrix forms must keep the length of a row and not
    // assume that of the first.
    const TDoubleMatrix m{{1, 10, 100}, {1000}};
    const TDoubleMatrix t = s.Transform(m);
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0], (TDoubleVector{0, 1, 2}));
    EXPECT_EQ(t[1], (TDoubleVector{3}));
    // Exact equality is possible because the values are whole powers of ten.
    EXPECT_EQ(s.InvTransform(t), m);
    EXPECT_EQ(s.InvTransform(TSingleMatrix{{2}}), (TSingleMatrix{{100}}));
    EXPECT_EQ(s.Transform(TSingleMatrix{{100}}), (TSingleMatrix{{2}}));
    EXPECT_EQ(s.InvTransform(TSingleVector{2}), (TSingleVector{100}));
    EXPECT_EQ(s.InvTransform(TDoubleVector{2}), (TDoubleVector{100}));
}

TEST(ScalesTest, ConvertToReexpressesDisplayValues) {
    const TScale lin = MakeScale(TScaleType::stLin, 0, 1e4);
    const TSingleVector logDisplay{0, 1, 3};
    // The values are taken back with the scale's own inverse and then shown on the target: 0, 1, 3
    // become 1, 10, 1000, which the linear scale leaves as they are.
    EXPECT_EQ(LogScale.ConvertTo(logDisplay, lin), (TSingleVector{1, 10, 1000}));
    EXPECT_EQ(lin.ConvertTo(TDoubleVector{1, 100}, LogScale), (TDoubleVector{0, 2}));
}

TEST(ScalesTest, PiecesOfTheLinearAndLogParts) {
    EXPECT_EQ(TScale::sinh10(0), 0.0);
    EXPECT_NEAR(TScale::sinh10(1), (10.0 - 0.1) / 2, 1e-13);
    // The limit applies before a real overflow: half of 10^38.5 is about 1.6e38 and would still
    // fit a float.
    EXPECT_EQ(TScale::sinh10(38.5), 3.4028234663852886e38);
    EXPECT_EQ(TScale::sinh10(-40), -3.4028234663852886e38);
    EXPECT_NEAR(TScale::arcsinh10(TScale::sinh10(2.5)), 2.5, 1e-14);
    TScale s = LinLogFromZero;
    EXPECT_NEAR(s.Linlog(0), -1, 1e-6);
    // 100 lies above Width, where Linlog is the plain log10.
    EXPECT_EQ(s.Linlog(100), 2.0f);
    EXPECT_NEAR(s.InvLinLog(-1), 0, 1e-6);
    // The formulas divide by Width and take its logarithm, so a width of 0 is answered with 0 in
    // both directions.
    s.Width = 0;
    EXPECT_EQ(s.Linlog(5), 0.0f);
    EXPECT_EQ(s.InvLinLog(5), 0.0f);
    // The exponential part meets log10 at Width with the same value.
    TScale e = MakeScale(TScaleType::stExpLog, -1, 1e4);
    const float w = e.Width;
    EXPECT_NEAR(e.Linlog(w), std::log10(w), 1e-6);
    // Meeting in value would not be enough: log10 drops by 4.3e-5 over this step, far more than
    // the tolerance, so the slopes at Width have to agree as well.
    EXPECT_NEAR(e.Linlog(w * (1 - 1e-4f)), std::log10(w * (1 - 1e-4)), 1e-6);
}

TEST(ScalesTest, TypeNames) {
    // The position of a name is the number of its type, which is also the type byte written to
    // streams; moving an entry would give types the wrong names.
    const char* names[] = {"Linear", "Log", "Bi-o-Log", "LinLog", "ExpLog", "Log^2", "Hyperlog", "BiExp"};
    for (int t = 0; t < 8; ++t) EXPECT_EQ(ScaleTypeName(static_cast<TScaleType>(t)), names[t]);
    // Numbers outside the enumeration, such as 8 and 255, give an empty name instead of reading
    // past the list.
    EXPECT_TRUE(ScaleTypeName(static_cast<TScaleType>(8)).isEmpty());
    EXPECT_TRUE(ScaleTypeName(static_cast<TScaleType>(255)).isEmpty());
}

TEST(ScalesTest, LinearRangeParameterPerType) {
    struct Case {
        TScale scale;
        const char* name;
        const char* units;
        float min, max, value;
        bool logarithmic;
    };
    // The upper limit follows the range. Negative decades reach log10(maxval), 5 for 1e5, but not
    // less than 1: log10(5) would be 0.7. BiExp stops at half its 4 decades, 2, and its value is
    // (4 - log10(1e4 / 10)) / 2 = 0.5. The hyperlog's 5 is cut to 1e3 / 1000 = 1.
    const Case cases[] = {
        {LogScale, "Negative decades", "dec", 0.1f, 5, 2, false},
        {MakeScale(TScaleType::stLogPlusOne, 0, 5, 0, 0.5f), "Negative decades", "dec", 0.1f, 1, 0.5f, false},
        {LinLogBelowZero, "Linear width", "", 1.5f, 1e4f, LinLogBelowZero.Width, true},
        {MakeScale(TScaleType::stSqrLN, 0, 1e3f), "Linear width", "", 1, 1e3f, 10, true},
        {MakeScale(TScaleType::stHyperlog, 0, 1e3f, -5), "Linear width", "", 1, 1e3f, 1, true},
        {MakeScale(TScaleType::stBiExp, 0, 1e4f, -10), "Linear width", "dec", 0, 2, 0.5f, true},
    };
    for (const Case& c : cases) {
        const TLinearRangeInfo info = c.scale.LinearRangeInfo();
        const std::string type = ScaleTypeName(c.scale.scaletype).toStdString();
        EXPECT_TRUE(info.Available) << type;
        EXPECT_EQ(info.Name, c.name) << type;
        EXPECT_EQ(info.Units, c.units) << type;
        EXPECT_NEAR(info.Min, c.min, 1e-6) << type;
        EXPECT_NEAR(info.Max, c.max, 1e-4) << type;
        EXPECT_NEAR(info.Value, c.value, 1e-5) << type;
        EXPECT_EQ(info.Logarithmic, c.logarithmic) << type;
    }
    // A linear scale has nothing to adjust: the record comes back empty and the slider rests at 0,
    // so callers should look at Available before using the limits.
    const TScale lin = MakeScale(TScaleType::stLin, 0, 100);
    const TLinearRangeInfo none = lin.LinearRangeInfo();
    EXPECT_FALSE(none.Available);
    EXPECT_TRUE(none.Name.isEmpty());
    EXPECT_EQ(none.Max, 0.0f);
    EXPECT_FALSE(lin.HasLinearRange());
    EXPECT_EQ(lin.ParToBarVCL(), 0);
    // A width whose limits are empty (maxval below 1.5) has no parameter either.
    EXPECT_FALSE(MakeScale(TScaleType::stLinLog, 0, 1).HasLinearRange());
}

TEST(ScalesTest, SetLinearRangeClampsAndRederives) {
    TScale log = LogScale;
    log.SetLinearRange(3);
    EXPECT_EQ(log.negdecades, 3.0f);
    // The new number of decades must reach the coefficients, b = 10^-3, and not just the field;
    // the next transform shows it by ending at -3.
    EXPECT_EQ(log.b, 0.001f);
    EXPECT_NEAR(log.Transform(-1e9f), -3, 1e-6);
    log.SetLinearRange(99);  // above log10(maxval)
    EXPECT_EQ(log.negdecades, 5.0f);
    TScale linLog = LinLogBelowZero;
    linLog.SetLinearRange(10);
    EXPECT_EQ(linLog.Width, 10.0f);
    EXPECT_NEAR(linLog.Transform(10.0f), 1.0, 1e-6);
    EXPECT_NEAR(linLog.Transform(9.999f), std::log10(9.999), 1e-5);  // tangent at Width
    TScale sqr = MakeScale(TScaleType::stSqrLN, 0, 1e3f);
    sqr.SetLinearRange(0);  // clamped to 1
    EXPECT_EQ(sqr.c, 1.0f);
    TScale biexp = MakeScale(TScaleType::stBiExp, 0, 1e4f, -10);
    biexp.SetLinearRange(1.25f);
    // 1.25 lies within 0 .. 2 and is taken unchanged; the Logicle record has to be built again for
    // it.
    EXPECT_EQ(biexp.Logicle.W, 1.25);
    EXPECT_TRUE(biexp.Logicle.IsBuilt());
    TScale lin = MakeScale(TScaleType::stLin, 0, 100);
    // Without a parameter the call changes nothing, so it may be made for any type.
    lin.SetLinearRange(5);
    EXPECT_EQ(lin.Width, 0.0f);
}

TEST(ScalesTest, SliderMapping) {
    TScale hyper = MakeScale(TScaleType::stHyperlog, 0, 1000);
    // The slider runs from 0 to 1000. On a logarithmic one the value is Min * (Max / Min)^(bar /
    // 1000), here 1 * 1000^0.5 = 31.6.
    hyper.BarToPar(500);
    EXPECT_NEAR(hyper.Width, std::sqrt(1000.0), 1e-3);
    EXPECT_EQ(hyper.ParToBarVCL(), 500);
    hyper.BarToPar(2000);  // kept on the slider
    EXPECT_EQ(hyper.Width, 1000.0f);
    EXPECT_EQ(hyper.ParToBarVCL(), 1000);
    // Positions outside the slider are brought to its nearer end, so -3 gives the least width, 1.
    hyper.BarToPar(-3.0f);
    EXPECT_NEAR(hyper.Width, 1.0f, 1e-6);
    EXPECT_EQ(hyper.ParToBarVCL(), 0);

    TScale log = LogScale;  // linear slider over 0.1 .. 5
    log.BarToPar(250);
    // A quarter of the way from 0.1 to 5 is 0.1 + 0.25 * 4.9 = 1.325.
    EXPECT_NEAR(log.negdecades, 0.1 + 0.25 * 4.9, 1e-6);
    EXPECT_NEAR(log.ParToBarFMX(), 250, 1e-3);

    TScale biexp = MakeScale(TScaleType::stBiExp, 0, 1e4f, -10);  // logarithmic from 0: 0 .. 2
    biexp.BarToPar(300);
    // A logarithmic slider cannot start at 0 by ratios, so the position goes through (10^p - 1) /
    // 9, which runs from 0 to 1. For p = 0.3 this gives 2 * 0.995 / 9 = 0.221.
    EXPECT_NEAR(biexp.Logicle.W, 2 * (std::pow(10.0, 0.3) - 1) / 9, 1e-6);
    EXPECT_EQ(biexp.ParToBarVCL(), 300);
}

// The image in the stored order, packed by hand, hashed with FNV-1a.
uint32_t Fnv1a(const std::vector<uint8_t>& bytes) {
    uint32_t h = 2166136261u;
    // The exclusive or comes before the multiplication, which sets FNV-1a apart from FNV-1. The
    // product is meant to wrap at 32 bits, well defined for unsigned numbers.
    for (uint8_t byte : bytes) h = (h ^ byte) * 16777619u;
    return h;
}

// Appends a value's bytes with no gap, in the machine's own order. Hashing the struct as it lies
// in memory would take in padding of undefined content.
template <typename T>
void Append(std::vector<uint8_t>& bytes, T v) {
    uint8_t raw[sizeof(T)];
    std::memcpy(raw, &v, sizeof(T));
    bytes.insert(bytes.end(), raw, raw + sizeof(T));
}

TEST(ScalesTest, HashIsFnv1aOverThePackedImage) {
    // Checks the helper itself against the known hash of a single letter, before it is used to
    // judge the scale's.
    EXPECT_EQ(Fnv1a({'a'}), 0xe40c292cu);
    const TScale s = MakeScale(TScaleType::stBiExp, -3, 5000, -20, 1.5f);
    std::vector<uint8_t> bytes;
    const TLogicle& l = s.Logicle;
    // The image is 11 doubles, 6 floats, the type byte, Width, order and 5 floats: 88 + 24 + 1 + 4
    // + 4 + 20 = 141. A changed order or a new field changes the hash of existing scales.
    for (double v : {l.T, l.W, l.M, l.A, l.NegRange, l.P, l.Ca, l.Cc, l.Cf, l.X0, l.X1}) Append(bytes, v);
    for (float v : {s.minval, s.positivemin1, s.maxval, s.NP, s.decade, s.negdecades}) Append(bytes, v);
    Append(bytes, uint8_t{7});
    Append(bytes, s.Width);
    Append(bytes, s.order);
    for (float v : {s.a, s.b, s.a1, s.b1, s.c}) Append(bytes, v);
    ASSERT_EQ(bytes.size(), 141u);
    EXPECT_EQ(s.Hash(), Fnv1a(bytes));
}

TEST(ScalesTest, SameAsToleratesWhatTheHashDoesNot) {
    TScale s = MakeScale(TScaleType::stLog, -10, 1e4, -5, 2);
    s.positivemin1 = 1000;
    TScale near = s;
    // About 0.001 more than 1000: a different float, so the hash changes, yet within the relative
    // tolerance of SameAs. The 0.5 used further down is not.
    near.positivemin1 = 1000 * (1 + 1e-6f);
    EXPECT_TRUE(s.SameAs(near));
    EXPECT_NE(s.Hash(), near.Hash());
    TScale far = s;
    far.positivemin1 = 1000.5f;
    EXPECT_FALSE(s.SameAs(far));
    TScale otherOrder = s;
    // The order and the type are compared exactly, as a tolerance has no meaning for them.
    otherOrder.order = 1;
    EXPECT_FALSE(s.SameAs(otherOrder));
    TScale otherType = s;
    otherType.scaletype = TScaleType::stLogPlusOne;
    EXPECT_FALSE(s.SameAs(otherType));
    TScale logicle = s;
    logicle.Logicle.T = 1e-9;  // beyond the Double tolerance of 1e-12
    EXPECT_FALSE(s.SameAs(logicle));
    TScale derived = s;
    // Scales that count as the same can thus have different hashes, so unequal hashes do not prove
    // that SameAs would fail.
    derived.Logicle.Ca = 5;  // derived values are not compared
    EXPECT_TRUE(s.SameAs(derived));
    EXPECT_NE(s.Hash(), derived.Hash());
}

}  // namespace
}  // namespace zentrel
