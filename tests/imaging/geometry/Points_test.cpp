/*
 * Checks points with an Index, the vectors and lists that hold them, their stream format, and
 * rings of dots that are turned into such lists. Comparing two points looks at the coordinates
 * only, so wherever the Index matters it is checked separately. Expected values are exact where
 * binary fractions allow it and have a tolerance where angles or roots are involved. Several tests
 * change one list or stream step by step, so the order of their statements matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "core/streams/Streamtools.h"
#include "imaging/geometry/PointLists.h"
#include "imaging/geometry/Points.h"

using namespace zentrel;

namespace {

// Compares the coordinates with an absolute tolerance and ignores the Index. A failure is reported
// at the lines in here, so the text is what identifies the case.
void ExpectNear(const TPointDouble& actual, double x, double y, const char* what) {
    EXPECT_NEAR(actual.X, x, 1e-12) << what;
    EXPECT_NEAR(actual.Y, y, 1e-12) << what;
}

}  // namespace

TEST(PointDouble, TurnShiftAndArithmetic) {
    // Turn is counter-clockwise with y pointing up. The cosine of the rounded pi/2 is not exactly
    // 0, hence the tolerance.
    ExpectNear(PointDouble(1, 0).Turn(std::numbers::pi / 2), 0, 1, "Turn(pi/2) of (1, 0)");
    ExpectNear(PointDouble(1, 0).TurnBack(std::numbers::pi / 2), 0, -1, "TurnBack(pi/2) of (1, 0)");
    ExpectNear(PointDouble(2, 1).Turn(std::numbers::pi), -2, -1, "Turn(pi) of (2, 1)");
    const TPointDouble p = PointDouble(3.25, -7.5);
    // Includes a negative angle and one of more than a full turn; neither needs to be reduced
    // first.
    for (double alfa : {0.3, -1.2, 2.9, 10.0}) {
        ExpectNear(p.Turn(alfa).TurnBack(alfa), p.X, p.Y, "Turn then TurnBack");
        EXPECT_NEAR(PointLength(p.Turn(alfa)), PointLength(p), 1e-12);
    }
    // Shift subtracts its arguments, as if the origin moved: 3.25 - 1 and -7.5 + 1. It is the
    // opposite of operator+ in the next check.
    EXPECT_EQ(p.Shift(1, -1), PointDouble(2.25, -6.5));
    EXPECT_EQ(p + PointDouble(1, 1), PointDouble(4.25, -6.5));
    EXPECT_EQ(p - PointDouble(1, 1), PointDouble(2.25, -8.5));
    EXPECT_EQ(p.Minus(PointDouble(1, 1)), p - PointDouble(1, 1));
    EXPECT_EQ(2.0 * p, PointDouble(6.5, -15));
    EXPECT_EQ(p / 2.0, PointDouble(1.625, -3.75));
    EXPECT_DOUBLE_EQ(PointDouble(0, 0).Dist(PointDouble(3, 4)), 5.0);
}

TEST(PointDouble, EqualityIgnoresIndexAndAssignSetsAll) {
    TPointDouble a;
    a.Assign(7, 1.5, 2.5);
    EXPECT_EQ(a.Index, 7);
    TPointDouble b = PointDouble(1.5, 2.5);
    EXPECT_EQ(b.Index, 0);
    EXPECT_TRUE(a == b);
    // Equality has no tolerance: a difference of 1e-7 in one coordinate is enough to make points
    // unequal.
    EXPECT_FALSE(a == PointDouble(1.5, 2.5000001));
    EXPECT_EQ((a + b).Index, 0) << "operators set coordinates only";
}

TEST(PointDouble, RoundsHalvesToEven) {
    const struct {
        double x, y;
        TPoint expected;
    } cases[] = {{2.5, -0.5, {2, 0}}, {3.5, 1.5, {4, 2}}, {-2.5, 0.49, {-2, 0}}, {-3.6, 7.51, {-4, 8}}};
    for (const auto& c : cases) {
        EXPECT_EQ(PointDouble(c.x, c.y).Round(), c.expected) << c.x << "," << c.y;
        // The implicit conversion rounds in the same way as Round and does not truncate: -3.6
        // becomes -4, not -3.
        const TPoint implicit = PointDouble(c.x, c.y);
        EXPECT_EQ(implicit, c.expected);
    }
}

TEST(PointDouble, PointFOperatorsAndComplex) {
    const TPointF f{1.5f, -2.0f};
    EXPECT_EQ(PointDouble(0.25, 0.5) + f, (TPointF{1.75f, -1.5f}));
    EXPECT_EQ(f + PointDouble(0.25, 0.5), (TPointF{1.75f, -1.5f}));
    EXPECT_EQ(PointDouble(0.25, 0.5) - f, (TPointF{-1.25f, 2.5f}));
    EXPECT_EQ(f - PointDouble(0.25, 0.5), (TPointF{1.25f, -2.5f}));
    // Both conversions work without a cast, with X as the real part and Y as the imaginary part.
    const Complex c = PointDouble(3, -4);
    EXPECT_EQ(c, (Complex{3, -4}));
    const TPointDouble back = Complex{-1, 2};
    EXPECT_EQ(back, PointDouble(-1, 2));
}

TEST(PointDouble, PolarAngles) {
    // Angles run from 0 up to 2 pi and are never negative: (0, -1) gives 3 pi / 2, not -pi / 2 as
    // atan2 would.
    const struct {
        double x, y, phi;
    } phis[] = {{0, -1, 3 * std::numbers::pi / 2}, {1, 0, 0}, {-1, 0, std::numbers::pi}, {0, 1, std::numbers::pi / 2}, {1, -1, 7 * std::numbers::pi / 4}};
    for (const auto& c : phis) EXPECT_NEAR(PointPhi(PointDouble(c.x, c.y)), c.phi, 1e-15) << c.x << "," << c.y;
    // Polar returns a point too, with the length in X and the angle in Y.
    ExpectNear(PointDouble(0, -2).Polar(), 2, 3 * std::numbers::pi / 2, "Polar");

    // The angle is signed, positive when b lies counter-clockwise from a, so swapping the two
    // flips the sign. Opposite directions and vectors of length zero give 0, so a result of 0
    // alone does not prove that the directions agree.
    const struct {
        TPointDouble a, b;
        double angle;
    } between[] = {
        {PointDouble(1, 0), PointDouble(0, 1), std::numbers::pi / 2},
        {PointDouble(0, 1), PointDouble(1, 0), -std::numbers::pi / 2},
        {PointDouble(1, 0), PointDouble(-1, 0), 0},
        {PointDouble(1, 0), PointDouble(1, 1), std::numbers::pi / 4},
        {PointDouble(0, 0), PointDouble(1, 1), 0},
        {PointDouble(1e-200, 0), PointDouble(0, 1e-200), 0},  // lengths underflow to 0
    };
    for (const auto& c : between) EXPECT_NEAR(AngleBetween(c.a, c.b), c.angle, 1e-15);
}

TEST(PointDouble, LengthDoesNotOverflow) {
    EXPECT_EQ(PointLength(PointDouble(0, 0)), 0.0);
    EXPECT_DOUBLE_EQ(PointLength(PointDouble(-3, 4)), 5.0);
    // Squaring 3e300 would exceed the range of a double and give infinity, and squaring 3e-300
    // would give 0, so a plain root of the sum of squares fails both this check and the next.
    EXPECT_DOUBLE_EQ(PointLength(PointDouble(3e300, 4e300)), 5e300);
    EXPECT_DOUBLE_EQ(PointLength(PointDouble(3e-300, -4e-300)), 5e-300);
}

TEST(PointDouble, Texts) {
    // The digits are the power of ten to round to: -3 keeps three decimals, 1 rounds to tens. So
    // 1234.5 becomes 1230, and 25, which is halfway, goes to the even 20. Trailing zeros are
    // dropped, and very small or large numbers use an exponent without a plus sign or padding.
    const struct {
        TPointDouble p;
        int digits;
        bool noBrackets;
        const char* text;
    } cases[] = {
        {PointDouble(1.23456, -2), -3, false, "(1.235,-2)"},
        {PointDouble(1.23456, -2), -3, true, "1.235,-2"},
        {PointDouble(0.0125, 0.0135), -2, true, "0.01,0.01"},   // halves to even
        {PointDouble(-0.0001, 1234.5), -3, false, "(0,1234.5)"},  // no "-0"
        {PointDouble(1234.5, 25), 1, false, "(1230,20)"},
        {PointDouble(1e-7, 3e20), -9, true, "1E-7,3E20"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PointToStr(c.p, c.digits, c.noBrackets), c.text) << c.text;
    // 1.1f is slightly more than 1.1 when widened to a double; rounding to three decimals hides
    // that.
    EXPECT_EQ(PointFToStr(TPointF{1.1f, -0.5f}, -3, false), "(1.1,-0.5)");
}

TEST(PointDoubleVector, StreamsByteExact) {
    TPointDoubleVector points(2);
    points[0].Assign(3, 1.0, -2.0);
    points[1].Assign(-1, 0.5, 0.0);
    TMemoryStream stream;
    WritePointDoubleVector(stream, points);
    // The format is a 4-byte little-endian count, then 24 bytes for each point: the Index, 4 zero
    // bytes of padding and two doubles. An Index of -1 is stored as ffffffff.
    EXPECT_EQ(stream.Bytes().toHex(),
              QByteArray("02000000"
                         "03000000" "00000000" "000000000000f03f" "00000000000000c0"
                         "ffffffff" "00000000" "000000000000e03f" "0000000000000000"));
    // Writing leaves the position at the end, so reading has to start with a rewind.
    stream.SetPosition(0);
    // Starts with one point to show that reading replaces the contents instead of appending to
    // them.
    TPointDoubleVector back{PointDouble(9, 9)};
    ReadPointDoubleVector(stream, back);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].Index, 3);
    EXPECT_EQ(back[1].Index, -1);
    EXPECT_EQ(back, points);

    TMemoryStream empty;
    WritePointDoubleVector(empty, {});
    // An empty vector is still written as a count of zero; reading it back must clear the two
    // points left from above.
    EXPECT_EQ(empty.Bytes(), QByteArray(4, '\0'));
    empty.SetPosition(0);
    ReadPointDoubleVector(empty, back);
    EXPECT_TRUE(back.empty());
}

TEST(PointDoubleVector, PaddingIsIgnoredWhenRead) {
    TMemoryStream stream(QByteArray::fromHex("01000000" "07000000" "deadbeef"
                                             "000000000000f03f" "0000000000000040"));
    TPointDoubleVector points;
    ReadPointDoubleVector(stream, points);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0].Index, 7);
    EXPECT_EQ(points[0], PointDouble(1, 2));
}

// Each damaged input must raise EReadError and leave the destination empty, although it held a
// point before. The huge count, 2147483647 records of 24 bytes, has to be refused before memory is
// requested for it: a failed allocation would raise another type and escape the catch below.
TEST(PointDoubleVector, ReadErrors) {
    const char* cases[] = {
        "",                                      // no count
        "01000000" "0000000000000000000000",     // one record, 11 bytes left
        "02000000" "000000000000000000000000000000000000000000000000",  // two counted, one there
        "ffffffff" "000000000000000000000000000000000000000000000000",  // negative count
        "ffffff7f",                              // huge count
    };
    for (const char* hex : cases) {
        TMemoryStream stream(QByteArray::fromHex(hex));
        TPointDoubleVector points{PointDouble(1, 1)};
        try {
            ReadPointDoubleVector(stream, points);
            ADD_FAILURE() << hex << ": no error";
        } catch (const EReadError& e) {
            EXPECT_EQ(e.Message(), "Stream Read Error") << hex;
        }
        EXPECT_TRUE(points.empty()) << hex;
    }
}

TEST(PointDoubleList, Operations) {
    TPointDoubleList list;
    EXPECT_EQ(list.MinX(), 0.0);
    EXPECT_EQ(list.MinY(), 0.0);
    // Add takes x, y and an optional Index, and returns the position of the new point in the list.
    EXPECT_EQ(list.Add(3, -1, 5), 0);
    EXPECT_EQ(list.Add(-2, 4), 1);
    EXPECT_EQ(list.AddPolar(2, std::numbers::pi / 2), 2);
    EXPECT_EQ(list[0].Index, 5);
    EXPECT_NEAR(list[2].X, 0, 1e-15);
    EXPECT_EQ(list[2].Y, 2);
    EXPECT_EQ(list.MinX(), -2);
    EXPECT_EQ(list.MinY(), -1);
    // The third X is about 1e-16 rather than 0, because it comes from the cosine of a rounded
    // pi/2, so the expected vector takes it from the list.
    EXPECT_EQ(list.XAsVector(), (TDoubleVector{3, -2, list[2].X}));
    EXPECT_EQ(list.YAsVector(), (TDoubleVector{-1, 4, 2}));
    const TDoubleVector phi = list.PhiAsVector();
    EXPECT_NEAR(phi[2], std::numbers::pi / 2, 1e-15);
    // (3, -1) lies below the x axis, so its angle is a full turn less atan(1/3).
    EXPECT_NEAR(phi[0], 2 * std::numbers::pi - std::atan(1.0 / 3.0), 1e-15);

    list[1].Index = 9;
    list[2].Index = -4;
    // The indices 5, 9 and -4 are put in ascending order, so from here on list[1] is the point (3,
    // -1) that was added first.
    list.SortByIndex();
    EXPECT_EQ(list[0].Index, -4);
    EXPECT_EQ(list[1].Index, 5);
    EXPECT_EQ(list[2].Index, 9);
    EXPECT_EQ(list.FindByIndex(5), PointDouble(3, -1));
    EXPECT_EQ(list.FindByIndex(5).Index, 5);
    // A missing Index is reported by a point whose Index is -1, not by an error; a stored point
    // with Index -1 would look the same.
    EXPECT_EQ(list.FindByIndex(6).Index, -1);

    const std::vector<TPointF> floats = list.AsPointFList();
    ASSERT_EQ(floats.size(), 3u);
    EXPECT_EQ(floats[1], (TPointF{3.0f, -1.0f}));
}

TEST(DotCircles, ClosestCircle) {
    TDotCircleList rings;
    EXPECT_THROW(rings.ClosestCircle(5), Exception);
    for (float r : {10.0f, 20.0f, 30.0f}) rings.Add(TDotCircle{r, 8});
    // The result is the position of the ring, not its radius. 15 is halfway between 10 and 20 and
    // goes to the inner ring. A radius inside the first ring still finds it, but 60, twice the
    // outermost radius, is too far and gives -1.
    const std::pair<double, int> cases[] = {{24, 1}, {70, -1}, {15, 0}, {0, 0}, {60, -1}, {31, 2}};
    for (auto [r, expected] : cases) EXPECT_EQ(rings.ClosestCircle(r), expected) << r;
}

TEST(DotCircles, PointsOfTheRings) {
    TDotCircleList rings;
    rings.Add(TDotCircle{10, 4});
    rings.Add(TDotCircle{5, 3});
    EXPECT_DOUBLE_EQ(rings[0].Sector(), std::numbers::pi / 2);
    auto lists = rings.CreatePointList();
    ASSERT_EQ(lists->Count(), 2);
    EXPECT_EQ(lists->TotalCount(), 7);
    const TPointDoubleList& ring = (*lists)[0];
    const double expected[4][2] = {{10, 0}, {0, 10}, {-10, 0}, {0, -10}};
    for (int j = 0; j < 4; ++j) ExpectNear(ring[j], expected[j][0], expected[j][1], "ring dot");
    // Dot 1 of 4 sits at pi/2, and the extra turn of pi/2 brings it to pi, hence (-10, 0).
    ExpectNear(rings[0].GetXY(1, std::numbers::pi / 2), -10, 0, "GetXY turned");
    // A number equal to the count of dots is accepted and comes round to dot 0.
    ExpectNear(rings[1].GetXY(3, 0), 5, 0, "GetXY full turn");
}

TEST(PointDoubleList, Radius) {
    // Spreads one point for each radius evenly around the centre; the offset of 0.3 keeps the
    // points off the axes.
    const auto ring = [](double cx, double cy, std::initializer_list<double> radii) {
        TPointDoubleList list;
        const int n = static_cast<int>(radii.size());
        int k = 0;
        for (double r : radii) {
            const double a = 2 * std::numbers::pi * k++ / n + 0.3;
            list.Add(cx + r * std::cos(a), cy + r * std::sin(a));
        }
        return list;
    };
    TPointDoubleList collinear;
    for (double x : {0.0, 1.0, 2.0}) collinear.Add(x, 2 * x);
    TPointDoubleList two;
    two.Add(0, 0);
    two.Add(3, 4);
    // Fewer than three points, or points on one line, define no circle and must give exactly 0.
    // Three points are met to 1e-12, while larger sets are allowed 1e-4. For radii alternating
    // between 9 and 11 the answer is the root mean square, sqrt((81 + 121) / 2) = sqrt(101), about
    // 10.05; the tolerance is tight enough to tell it from the mean of 10.
    const struct {
        const char* what;
        TPointDoubleList points;
        TPointDouble p0;
        double radius;
        double tolerance;
    } cases[] = {
        {"no points", TPointDoubleList(), PointDouble(0, 0), 0, 0},
        {"two points", two, PointDouble(0, 0), 0, 0},
        {"three points on a line", collinear, PointDouble(0, 0), 0, 0},
        {"circle through three points", ring(4, -7, {10, 10, 10}), PointDouble(0, 0), 10, 1e-12},
        {"eight points from a distant start", ring(3, -2, {5, 5, 5, 5, 5, 5, 5, 5}),
         PointDouble(-20, 30), 5, 1e-4},
        {"scattered radii", ring(0, 0, {9, 11, 9, 11, 9, 11, 9, 11}), PointDouble(1, 1),
         std::sqrt(101.0), 1e-4},
    };
    for (const auto& c : cases) EXPECT_NEAR(c.points.Radius(c.p0), c.radius, c.tolerance) << c.what;
}
