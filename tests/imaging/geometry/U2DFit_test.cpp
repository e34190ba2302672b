// The polynomial surface fit: fitting, evaluation, settings keys and stream.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cmath>
#include <random>

#include "../HexFixture.h"
#include "core/streams/Streamtools.h"
#include "imaging/geometry/U2DFit.h"
#include "platform/Exceptions.h"
#include "platform/IniFile.h"

using namespace zentrel;

namespace {

struct TPoints {
    TDoubleVector X, Y, Z;
};

// The fixed seed makes every run draw the same points with a given standard library. x is drawn
// before y for each point, and z is computed from the stored pair, so the data lie exactly on f.
template <typename F>
TPoints Sample(int n, double x0, double x1, double y0, double y1, F f, unsigned seed = 5) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> ux(x0, x1), uy(y0, y1);
    TPoints p;
    for (int i = 0; i < n; ++i) {
        p.X.push_back(ux(gen));
        p.Y.push_back(uy(gen));
        p.Z.push_back(f(p.X.back(), p.Y.back()));
    }
    return p;
}

// Create takes the last index, not the count, hence the - 1: 50 points are passed as 49.
TSurfaceFit Fitted(const TPoints& p, int order) {
    TSurfaceFit fit;
    fit.Create(p.X, p.Y, p.Z, static_cast<int32_t>(p.X.size()) - 1, order);
    return fit;
}

double Quadratic(double x, double y) { return 0.5 * x * x - 2 * x * y + 3 * y * y + x - 4 * y + 7; }

// Both fits give exactly the same values over a grid around the data.
void ExpectSameCalc(const TSurfaceFit& a, const TSurfaceFit& b) {
    for (double x = -20; x <= 120; x += 17.5)
        for (double y = -5; y <= 15; y += 2.5)
            EXPECT_EQ(a.Calc(x, y), b.Calc(x, y)) << x << ", " << y;
}

// Coefficients stand in the order constant, y, x, as Terms lists them. The values are short binary
// fractions, so results computed from them can be compared exactly.
TSurfaceFit FixtureFit() {
    TSurfaceFit f;
    f.ox = 1;
    f.oy = 2;
    f.oz = 0.5;
    f.sx = 0.5;
    f.sy = 0.25;
    f.sz = 2;
    f.SetOrder(1);
    f.Cij = {1, 0.5, -2};
    return f;
}

}  // namespace

TEST(SurfaceFit, TermsInOrder) {
    TSurfaceFit f;
    f.SetOrder(2);
    EXPECT_EQ(f.Size, 6);
    // With x = 2 and y = 3 the terms are 1, y, y², x, xy, x²: the power of y runs fastest. Order n
    // has (n + 1)(n + 2) / 2 terms, so 6 at order 2 and 10 at order 3.
    EXPECT_EQ(f.Terms(2, 3), (TDoubleVector{1, 3, 9, 2, 6, 4}));
    f.SetOrder(3);
    EXPECT_EQ(f.Size, 10);
    EXPECT_THROW(f.SetOrder(-1), Exception);
    EXPECT_THROW(f.SetOrder(TSurfaceFit::MaxOrder + 1), Exception);
}

TEST(SurfaceFit, NewRecordEvaluatesToZero) {
    const TSurfaceFit f;
    EXPECT_EQ(f.fOrder, 0);
    EXPECT_EQ(f.Cij, TDoubleVector{1});
    // The single coefficient 1 is the normalised form of the offset itself: (1 - 1) / 1 + 0 = 0,
    // whatever the point.
    EXPECT_EQ(f.Calc(12, -7), 0.0);
}

TEST(SurfaceFit, OrderZeroOnAConstant) {
    const TPoints p = Sample(50, -3, 8, 100, 300, [](double, double) { return 42.5; });
    const TSurfaceFit f = Fitted(p, 0);
    ASSERT_EQ(f.Cij.size(), 1u);
    // A constant z normalises to (42.5 - 42.5) * 1 + 1 = 1, so the fitted constant is 1 and Calc
    // maps it back to 42.5.
    EXPECT_NEAR(f.Cij[0], 1.0, 1e-15);
    EXPECT_EQ(f.sz, 1.0);  // a single z value keeps scale 1
    for (double x : {-100.0, 0.0, 5.0, 1e4}) EXPECT_NEAR(f.Calc(x, x / 3), 42.5, 1e-12);
}

TEST(SurfaceFit, NormalisesEachCoordinateOntoOneToTwo) {
    // Each offset is the smallest value and each scale is 1 / range: x runs from 2 to 6, giving 1
    // / 4 = 0.25, and z from 10 to 30, giving 1 / 20 = 0.05. Thus x = 2 maps to 1 and x = 6 to (6
    // - 2) * 0.25 + 1 = 2.
    const TPoints p{{2, 6, 4}, {-1, -1, 3}, {10, 30, 20}};
    const TSurfaceFit f = Fitted(p, 1);
    EXPECT_EQ(f.ox, 2);
    EXPECT_EQ(f.sx, 0.25);
    EXPECT_EQ(f.oy, -1);
    EXPECT_EQ(f.sy, 0.25);
    EXPECT_EQ(f.oz, 10);
    EXPECT_EQ(f.sz, 0.05);
}

TEST(SurfaceFit, PlaneWithUnequalRanges) {
    const auto plane = [](double x, double y) { return 2 * x + 3 * y + 5; };
    const TPoints p = Sample(200, 0, 1000, 0, 10, plane);
    const TSurfaceFit f = Fitted(p, 1);
    // 1500 and -4 lie outside the sampled ranges. The normalisation is linear, so a fitted plane
    // must hold there as well.
    for (double x : {0.0, 250.0, 999.0, 1500.0})
        for (double y : {0.0, 3.3, 10.0, -4.0})
            EXPECT_NEAR(f.Calc(x, y), plane(x, y), 1e-9) << x << ", " << y;
}

TEST(SurfaceFit, QuadraticReproducedAtOrderTwo) {
    const TPoints p = Sample(300, -50, 50, 0, 20, Quadratic);
    const TSurfaceFit f = Fitted(p, 2);
    EXPECT_EQ(f.S.size(), 6u);
    for (size_t i = 0; i < p.X.size(); i += 37) EXPECT_NEAR(f.Calc(p.X[i], p.Y[i]), p.Z[i], 1e-7);
}

// All x equal: the normal matrix is singular. The fit leaves the empty
// directions out and still reproduces the data.
TEST(SurfaceFit, DegeneratePointSetStillGivesCoefficients) {
    TPoints p = Sample(40, 0, 1, -5, 5, [](double, double y) { return 4 * y - 1; });
    // z depends on y alone, so overwriting x leaves the data consistent. Each x now normalises to
    // 1, which makes the x term equal to the constant term and the two impossible to tell apart.
    std::fill(p.X.begin(), p.X.end(), 3.0);
    const TSurfaceFit f = Fitted(p, 1);
    ASSERT_EQ(f.Cij.size(), 3u);
    for (double c : f.Cij) EXPECT_TRUE(std::isfinite(c));
    for (size_t i = 0; i < p.X.size(); ++i) EXPECT_NEAR(f.Calc(3.0, p.Y[i]), p.Z[i], 1e-9);
}

TEST(SurfaceFit, CreateRefusesMorePointsThanTheArraysHold) {
    const TPoints p = Sample(5, 0, 1, 0, 1, Quadratic);
    TSurfaceFit f;
    // Last index 4 needs five values in every array, but this z array has only four.
    EXPECT_THROW(f.Create(p.X, p.Y, TDoubleVector(4), 4, 1), Exception);
    // -1 is the lowest last index allowed, as it means an empty set; -2 is refused.
    EXPECT_THROW(f.Create(p.X, p.Y, p.Z, -2, 1), Exception);
    f.Create(p.X, p.Y, p.Z, -1, 1);  // no points: nothing to fit
    // The order is still applied when there is nothing to fit: order 1 leaves three coefficients,
    // all 0.
    EXPECT_EQ(f.Cij, (TDoubleVector{0, 0, 0}));
}

TEST(SurfaceFit, CopyFromOwnsItsArrays) {
    const TSurfaceFit a = Fitted(Sample(30, 0, 9, 0, 9, Quadratic), 2);
    TSurfaceFit b;
    b.CopyFrom(a);
    ExpectSameCalc(a, b);
    // Changing the copy must not reach the source, neither in the flat coefficient array nor in
    // the nested rows of U, which a shallow copy would share.
    b.Cij[0] += 1;
    b.U[0][0] += 1;
    EXPECT_NE(a.Cij[0], b.Cij[0]);
    EXPECT_NE(a.U[0][0], b.U[0][0]);
}

// Googletest builds a new fixture for each test, so each starts with its own empty directory and
// settings. dir must stay declared before ini, because members are initialised in declaration
// order and ini takes its path from dir.
class SurfaceFitSettings : public ::testing::Test {
protected:
    QTemporaryDir dir;
    TIniFile ini{dir.filePath("Instrument.ini")};
};

TEST_F(SurfaceFitSettings, RoundTripGivesTheSameCalc) {
    const TSurfaceFit a = Fitted(Sample(100, 0, 100, 0, 10, Quadratic), 2);
    a.SaveToIniFile(ini, "Coeff", "ImToPicX");
    // The key names and their order are part of the file format: offsets, scales, order, then one
    // C_ key per term, six at order 2.
    const QStringList keys = ini.ReadSection("Coeff");
    EXPECT_EQ(keys, (QStringList{"ImToPicX_OffsetX", "ImToPicX_OffsetY", "ImToPicX_OffsetZ",
                                 "ImToPicX_ScaleX", "ImToPicX_ScaleY", "ImToPicX_ScaleZ",
                                 "ImToPicX_Order", "ImToPicX_C_0", "ImToPicX_C_1", "ImToPicX_C_2",
                                 "ImToPicX_C_3", "ImToPicX_C_4", "ImToPicX_C_5"}));
    EXPECT_EQ(ini.ReadInteger("Coeff", "ImToPicX_Order", -1), 2);
    TSurfaceFit b;
    b.LoadFromIniFile(ini, "Coeff", "ImToPicX");
    EXPECT_EQ(b.fOrder, 2);
    // The settings file keeps 15 significant digits, so values come back
    // within a few units of the 15th digit.
    ASSERT_EQ(b.Cij.size(), a.Cij.size());
    for (size_t i = 0; i < a.Cij.size(); ++i)
        EXPECT_NEAR(b.Cij[i], a.Cij[i], 1e-13 * std::abs(a.Cij[i])) << i;
    for (double x = -20; x <= 120; x += 17.5)
        for (double y = -5; y <= 15; y += 2.5)
            EXPECT_NEAR(a.Calc(x, y), b.Calc(x, y), 1e-9) << x << ", " << y;
}

TEST_F(SurfaceFitSettings, ReadingDefaultsAndTheOrderZeroRule) {
    // Starting from a fitted order 2 record shows that loading resets every field instead of
    // keeping old values where keys are absent.
    TSurfaceFit f = Fitted(Sample(30, 0, 9, 0, 9, Quadratic), 2);
    f.LoadFromIniFile(ini, "Coeff", "ImToPicY");  // nothing stored
    EXPECT_EQ(f.fOrder, 0);
    EXPECT_EQ(f.Cij, TDoubleVector{1});
    EXPECT_EQ(f.ox, 0);
    EXPECT_EQ(f.sz, 1);
    EXPECT_EQ(f.Calc(3, 4), 0.0);
    EXPECT_EQ(f.Calc(-300, 1e5), 0.0);

    ini.WriteString("Coeff", "P_OffsetZ", "7.5");
    ini.WriteString("Coeff", "P_C_0", "0");
    f.LoadFromIniFile(ini, "Coeff", "P");
    EXPECT_EQ(f.Cij, TDoubleVector{1});  // stored 0 at order 0 also becomes 1
    // With offset 7.5, scale 1 and coefficient 1, Calc gives (1 - 1) / 1 + 7.5 = 7.5.
    EXPECT_EQ(f.Calc(1, 1), 7.5);

    ini.WriteString("Coeff", "P_C_0", "2");
    f.LoadFromIniFile(ini, "Coeff", "P");
    EXPECT_EQ(f.Cij, TDoubleVector{2});
    // A non-zero stored constant is kept: (2 - 1) / 1 + 7.5 = 8.5.
    EXPECT_EQ(f.Calc(1, 1), 8.5);

    ini.WriteString("Coeff", "P_Order", "1");  // C_1 and C_2 missing read as 0
    f.LoadFromIniFile(ini, "Coeff", "P");
    // The step from 0 to 1 applies at order 0 only; at order 1 the missing coefficients stay 0.
    EXPECT_EQ(f.Cij, (TDoubleVector{2, 0, 0}));
}

// A damaged order in the settings file would make the reader walk billions of
// keys; it is read as 0 instead.
TEST_F(SurfaceFitSettings, OrderOutOfRangeReadsAsZeroRegression) {
    for (const char* order : {"2000000000", "-3"}) {
        ini.WriteString("Coeff", "Q_Order", order);
        ini.WriteString("Coeff", "Q_C_0", "3");
        TSurfaceFit f;
        f.LoadFromIniFile(ini, "Coeff", "Q");
        EXPECT_EQ(f.fOrder, 0) << order;
        // Only the order is replaced; the stored C_0 is still read, as the one coefficient of
        // order 0.
        EXPECT_EQ(f.Cij, TDoubleVector{3}) << order;
    }
}

TEST(SurfaceFitStream, ByteExactAgainstFixture) {
    const QByteArray fixture = test::HexFixture("surfacefit.hex");
    TMemoryStream out;
    FixtureFit().SaveToStream(out);
    EXPECT_EQ(out.Bytes().toHex(), fixture.toHex());

    TMemoryStream in(fixture);
    TSurfaceFit f;
    f.LoadFromStream(in);
    EXPECT_EQ(in.BytesLeft(), 0);
    ExpectSameCalc(f, FixtureFit());
    // x' = (x - 1) / 2 + 1, y' = (y - 2) / 4 + 1; v = 1 + 0.5 y' - 2 x'.
    EXPECT_EQ(f.Calc(1, 2), (1 + 0.5 - 2 - 1) / 2 + 0.5);
}

TEST(SurfaceFitStream, RoundTripGivesTheSameCalc) {
    const TSurfaceFit a = Fitted(Sample(100, -10, 10, 0, 1000, Quadratic), 3);
    TMemoryStream stream;
    a.SaveToStream(stream);
    // Writing leaves the position at the end, so the stream must be rewound before it is read.
    stream.SetPosition(0);
    TSurfaceFit b;
    b.LoadFromStream(stream);
    EXPECT_EQ(b.fOrder, 3);
    EXPECT_EQ(b.Size, 10);
    ExpectSameCalc(a, b);
}

TEST(SurfaceFitStream, DamagedStreamsRaiseAndLeaveTheFitAlone) {
    const QByteArray fixture = test::HexFixture("surfacefit.hex");
    std::vector<QByteArray> damaged;
    // Every cut of the fixture, from no bytes at all to one byte short, must be refused.
    for (qsizetype n = 0; n < fixture.size(); ++n) damaged.push_back(fixture.left(n));
    for (const char* order : {"ffffffff", "65000000", "ffffff7f"}) {  // -1, 101, 2^31 - 1
        QByteArray d = fixture;
        // The order is the little-endian 32-bit integer at bytes 52 to 55, so the text 65000000
        // means 0x65 = 101.
        d.replace(52, 4, QByteArray::fromHex(order));
        damaged.push_back(d);
    }
    QByteArray hugeCount = fixture;
    // The coefficient count follows the order at bytes 56 to 59. Here it claims 0x0FFFFFFF =
    // 268435455 values, far more than the stream holds.
    hugeCount.replace(56, 4, QByteArray::fromHex("ffffff0f"));
    damaged.push_back(hugeCount);
    for (const QByteArray& bytes : damaged) {
        TMemoryStream stream(bytes);
        TSurfaceFit f = FixtureFit();
        // 99 differs from the 1 stored in the fixture, so a reader that filled fields before
        // finding the damage would be caught.
        f.ox = 99;
        EXPECT_THROW(f.LoadFromStream(stream), EReadError) << bytes.toHex().toStdString();
        EXPECT_EQ(f.ox, 99);
        EXPECT_EQ(f.Cij, (TDoubleVector{1, 0.5, -2}));
    }
}

// A stream may hold fewer coefficients than its order has terms; the missing
// ones count as 0 instead of being read from outside the array.
TEST(SurfaceFitStream, FewerCoefficientsThanTermsRegression) {
    QByteArray bytes = test::HexFixture("surfacefit.hex");
    bytes.replace(52, 4, QByteArray::fromHex("03000000"));  // order 3: ten terms, three stored
    TMemoryStream stream(bytes);
    TSurfaceFit f;
    f.LoadFromStream(stream);
    EXPECT_EQ(f.Size, 10);
    // At (1, 2) both normalised coordinates are 1, so every term is 1. The result is therefore the
    // same whichever terms the three stored coefficients belong to at order 3.
    EXPECT_EQ(f.Calc(1, 2), FixtureFit().Calc(1, 2));
}
