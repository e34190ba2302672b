/*
 * Pins down how a single spot measures its pixels and how it is stored as bytes. The measuring
 * tests build spots from rectangles, discs and short lines and compare the results with closed
 * formulas. The stream tests go through two helpers, Saved for writing and ReadError for loading,
 * and compare with hex fixtures. FillFixtureSpot has to stay equal to the content of spot_v3.hex,
 * and the damage tests cut or patch that record at fixed byte offsets, so a change of layout means
 * new offsets as well as a new fixture.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "../HexFixture.h"
#include "core/streams/Streamtools.h"
#include "imaging/spots/CommonClasses.h"

using namespace zentrel;
using zentrel::test::HexFixture;

namespace {

// A filled w x h rectangle with its top left pixel at (x, y).
void AddRect(TPointList& spot, int x, int y, int w, int h) {
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) spot.Add(x + c, y + r);
}

// A filled disc of radius r about (cx, cy).
void AddDisc(TPointList& spot, int cx, int cy, int r) {
    for (int y = -r; y <= r; ++y)
        for (int x = -r; x <= r; ++x)
            if (x * x + y * y <= r * r) spot.Add(cx + x, cy + y);
}

// The spot of spot_v3.hex.
void FillFixtureSpot(TPointList& spot) {
    spot.Ok = true;
    // AreaOk differs from Ok, so a writer that swapped the two flags would give other bytes.
    spot.AreaOk = false;
    // These values have exact binary forms, so the stored bytes can be compared without rounding.
    spot.xydr = TSampleCoords{7, 1.5, 2.25, 0.5, 0.75};
    spot.SuperPar = 2.0;
    spot.Add(3, 4);
    // The negative row shows that coordinates keep their sign in the stream.
    spot.Add(5, -1);
}

QByteArray Saved(const TPointList& spot) {
    TMemoryStream st;
    spot.SaveToStream(st);
    return st.Bytes();
}

// Gives the message of the Exception raised by the load, or an empty string when the load
// succeeds. Other exception types pass through and fail the test.
QString ReadError(const QByteArray& bytes, TPointList& spot) {
    TMemoryStream st(bytes);
    try {
        spot.LoadFromStream(st);
    } catch (const Exception& e) {
        return e.Message();
    }
    return QString();
}

}  // namespace

TEST(Spot, NewSpotIsEmptyAndUnlinked) {
    TPointList spot;
    EXPECT_EQ(spot.Count(), 0);
    EXPECT_EQ(spot.SampleIndex, -1);
    EXPECT_EQ(spot.StageX, -1.0);
    EXPECT_EQ(spot.StageY, -1.0);
    EXPECT_FALSE(spot.Ok);
    EXPECT_FALSE(spot.AreaOk);
    EXPECT_EQ(spot.MassCenter().X, 0.0);
    EXPECT_EQ(spot.MassCenter().Y, 0.0);
    // QRect counts both corners as inside, so this is one pixel at the origin and not Qt's null
    // rectangle.
    EXPECT_EQ(spot.GetRect(), QRect(QPoint(0, 0), QPoint(0, 0)));
    EXPECT_EQ(spot.GetRoundness(), 0.0);
    EXPECT_EQ(spot.FirstPC().X, 0.0);
}

// The diameter is that of a circle with the spot's pixel count as its area. Roundness divides the
// count by the area of a circle as wide as the longer side of the bounding box: the row of 5 gives
// 5 / (pi * 25 / 4) = 0.255. A filled square gives 4 / pi = 1.273, so the value is not limited to
// 1.
TEST(Spot, Measures) {
    struct Case {
        const char* name;
        void (*fill)(TPointList&);
        double diameter, roundness;
        QRect rect;
    };
    const Case cases[] = {
        {"3x3 square", [](TPointList& s) { AddRect(s, 10, 20, 3, 3); }, 2 * std::sqrt(9 / std::numbers::pi),
         9 / (std::numbers::pi * 9 / 4), QRect(QPoint(10, 20), QPoint(12, 22))},
        {"row of 5", [](TPointList& s) { AddRect(s, 0, 7, 5, 1); }, 2 * std::sqrt(5 / std::numbers::pi),
         5 / (std::numbers::pi * 5 / 4) / 5, QRect(QPoint(0, 7), QPoint(4, 7))},
        {"column of 4", [](TPointList& s) { AddRect(s, -3, -2, 1, 4); }, 2 * std::sqrt(4 / std::numbers::pi),
         4 / (std::numbers::pi * 4 / 4) / 4, QRect(QPoint(-3, -2), QPoint(-3, 1))},
        {"disc r 20", [](TPointList& s) { AddDisc(s, 50, 50, 20); }, 2 * std::sqrt(1257 / std::numbers::pi),
         1257 / (std::numbers::pi * 41 * 41 / 4), QRect(QPoint(30, 30), QPoint(70, 70))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPointList spot;
        c.fill(spot);
        EXPECT_NEAR(spot.EffectiveDiameter(), c.diameter, 1e-12);
        EXPECT_NEAR(spot.GetRoundness(), c.roundness, 1e-12);
        EXPECT_EQ(spot.GetRect(), c.rect);
    }
}

TEST(Spot, DiscIsNearlyRound) {
    TPointList spot;
    AddDisc(spot, 0, 0, 20);
    EXPECT_EQ(spot.Count(), 1257);
    // The box is 20 + 1 + 20 = 41 pixels wide, and 1257 / (pi * 41 * 41 / 4) = 0.952.
    EXPECT_NEAR(spot.GetRoundness(), 0.95, 0.01);
    EXPECT_NEAR(spot.MassCenter().X, 0.0, 1e-12);
}

TEST(Spot, PixelsAddSearchAndResize) {
    TPointList a, b;
    a.Add(TPoint{1, 2});
    b.Add(3, 4);
    b.Add(5, 6);
    a.Add(b);
    ASSERT_EQ(a.Count(), 3);
    EXPECT_EQ(a.data(2), (TPoint{5, 6}));
    EXPECT_TRUE(a.IsPointIn(3, 4));
    EXPECT_FALSE(a.IsPointIn(4, 3));
    a.data(0) = {9, 9};
    EXPECT_TRUE(a.IsPointIn(9, 9));
    // Growing appends pixels at (0, 0); shrinking cuts from the end, so the first pixel survives
    // below.
    a.SetCount(5);
    EXPECT_EQ(a.Count(), 5);
    EXPECT_EQ(a.data(4), (TPoint{0, 0}));
    a.SetCount(1);
    EXPECT_EQ(a.Count(), 1);
    EXPECT_EQ(a.MassCenter().X, 9.0);
    // Source and target are the same list: the append has to stop at the count it started with, or
    // it would run after its own new pixels.
    a.Add(a);
    EXPECT_EQ(a.Count(), 2);
    EXPECT_EQ(a.data(1), (TPoint{9, 9}));
}

// Angle gives pi / 2 for the horizontal and the vertical line alike; FirstPC is what tells them
// apart.
TEST(Spot, AngleAndFirstPrincipalDirection) {
    struct Case {
        const char* name;
        std::vector<TPoint> pixels;
        double angle;
        double pcX, pcY;  // up to the sign of the axis
    };
    const Case cases[] = {
        // Rows grow downwards, so this line rises to the right.
        {"rising diagonal", {{0, 2}, {1, 1}, {2, 0}}, std::numbers::pi / 4, M_SQRT1_2, -M_SQRT1_2},
        {"falling diagonal", {{0, 0}, {1, 1}, {2, 2}}, 3 * std::numbers::pi / 4, M_SQRT1_2, M_SQRT1_2},
        {"horizontal line", {{0, 5}, {1, 5}, {2, 5}, {3, 5}}, std::numbers::pi / 2, 1.0, 0.0},
        {"vertical line", {{4, 0}, {4, 1}, {4, 2}, {4, 3}}, std::numbers::pi / 2, 0.0, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPointList spot;
        for (const TPoint& p : c.pixels) spot.Add(p);
        EXPECT_NEAR(spot.Angle(), c.angle, 1e-12);
        const TPointDouble pc = spot.FirstPC();
        // An axis has no preferred end, so v and -v are equally right. The dot product with the
        // expected axis decides whether to flip the result before comparing.
        const double sign = (pc.X * c.pcX + pc.Y * c.pcY) < 0 ? -1.0 : 1.0;
        EXPECT_NEAR(sign * pc.X, c.pcX, 1e-12);
        EXPECT_NEAR(sign * pc.Y, c.pcY, 1e-12);
    }
    // One pixel spans no line, so the result is the zero vector and not a unit vector.
    TPointList one;
    one.Add(3, 3);
    EXPECT_EQ(one.FirstPC().X, 0.0);
    EXPECT_EQ(one.FirstPC().Y, 0.0);
}

TEST(Spot, DisconnectFromSampleList) {
    TPointList spot;
    spot.SampleIndex = 4;
    spot.StageX = 1.0;
    spot.StageY = 2.0;
    spot.DisconnectFromSampleList();
    EXPECT_EQ(spot.SampleIndex, -1);
    EXPECT_EQ(spot.StageX, -1.0);
    EXPECT_EQ(spot.StageY, -1.0);
}

TEST(SpotStream, WritesTheVersion3Record) {
    TPointList spot;
    FillFixtureSpot(spot);
    EXPECT_EQ(Saved(spot).toHex(), HexFixture("spot_v3.hex").toHex());
}

TEST(SpotStream, ReadsEveryVersion) {
    struct Case {
        const char* file;
        bool ok, areaOk;
        TSampleCoords xydr;
        double superPar;
        std::vector<TPoint> pixels;
    };
    const Case cases[] = {
        {"spot_v3.hex", true, false, TSampleCoords{7, 1.5, 2.25, 0.5, 0.75}, 2.0, {{3, 4}, {5, -1}}},
        {"spot_v2.hex", false, true, TSampleCoords{0, 1.0, 3.0, 0.25, 0.5}, 42.0, {{1, 3}}},
        {"spot_v1.hex", true, true, TSampleCoords{0, 1.5, 2.25, 0.5, 0.75}, 42.0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        TPointList spot;
        spot.SuperPar = 42.0;  // older versions do not store it
        spot.SampleIndex = 5;  // never stored
        spot.Radius = 3.0;
        // Starting from the opposite flag proves that the load itself sets it.
        spot.AreaOk = !c.areaOk;
        // This pixel has to be gone after the load, even for version 1, which brings no pixels of
        // its own.
        spot.Add(8, 8);
        EXPECT_EQ(ReadError(HexFixture(c.file), spot), QString());
        EXPECT_EQ(spot.Ok, c.ok);
        EXPECT_EQ(spot.AreaOk, c.areaOk);
        EXPECT_EQ(spot.xydr, c.xydr);
        EXPECT_EQ(spot.SuperPar, c.superPar);
        ASSERT_EQ(spot.Count(), static_cast<int>(c.pixels.size()));
        for (int i = 0; i < spot.Count(); ++i) EXPECT_EQ(spot.data(i), c.pixels[i]);
        EXPECT_EQ(spot.SampleIndex, 5);
        EXPECT_EQ(spot.Radius, 3.0);
    }
}

TEST(SpotStream, PaddingIsWrittenAsZero) {
    // Another writer left bytes in the padding after xydr.ind; they are read
    // past and written back as zeros, so equal spots give equal files.
    QByteArray bytes = HexFixture("spot_v3.hex");
    // The xydr block starts at byte 6 and its four-byte ind ends at byte 10, where the padding
    // before X begins.
    bytes.replace(10, 4, QByteArray::fromHex("deadbeef"));
    TPointList spot;
    ASSERT_EQ(ReadError(bytes, spot), QString());
    EXPECT_EQ(Saved(spot), HexFixture("spot_v3.hex"));
}

TEST(SpotStream, DamagedRecordsRaiseTheReadError) {
    const QByteArray good = HexFixture("spot_v3.hex");
    auto withCount = [&](const char* countHex) {
        QByteArray bytes = good;
        // The count is little-endian, so ffffff7f is 2147483647. Reserving storage for that many
        // pixels of 8 bytes each would ask for about 16 GiB before the missing data was noticed.
        bytes.replace(54, 4, QByteArray::fromHex(countHex));
        return bytes;
    };
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // The cuts follow the layout: Ok at byte 4, xydr from 6, SuperPar at 46, the count at 54 and
    // pixels from 58. Keeping 66 bytes therefore leaves one of the two pixels that the count
    // promises.
    const Case cases[] = {
        {"empty", QByteArray()},
        {"no Ok byte", good.left(4)},
        {"ends inside xydr", good.left(30)},
        {"no SuperPar", good.left(46)},
        {"no count", good.left(54)},
        {"pixel missing", good.left(66)},
        {"negative count", withCount("ffffffff")},
        {"huge count", withCount("ffffff7f")},
    };
    for (const Case& c : cases) {
        TPointList spot;
        EXPECT_EQ(ReadError(c.bytes, spot), "Stream Read Error") << c.name;
    }
}

TEST(SpotStream, ShortCoordinateBlockKeepsTheMissingBytes) {
    TSampleCoords coords{1, 2.0, 3.0, 4.0, 5.0};
    // ind 9, padding, then only the first two bytes of X.
    TMemoryStream st(QByteArray::fromHex("09000000000000000000"));
    // A short block raises nothing here: the bytes that arrive overwrite the start of the struct
    // and the rest keeps its old values.
    LoadSampleCoords(st, coords);
    EXPECT_EQ(coords.ind, 9);
    EXPECT_EQ(coords.X, 2.0);  // 2.0 has zero low bytes
    EXPECT_EQ(coords.Y, 3.0);
    EXPECT_EQ(coords.R, 5.0);
}

TEST(SampleCoords, PointViews) {
    TSampleCoords c{3, 1.25, -2.5, 1.0, 0.9};
    const TPointDouble p = c.point();
    EXPECT_EQ(p.Index, 3);
    EXPECT_EQ(p.X, 1.25);
    EXPECT_EQ(p.Y, -2.5);
    EXPECT_EQ(c.AsPointF(), (TPointF{1.25f, -2.5f}));
    TPointDouble q = PointDouble(7.0, 8.0);
    q.Index = 11;
    // SetPoint also moves Index into ind, while D and R stay as they were.
    c.SetPoint(q);
    EXPECT_EQ(c, (TSampleCoords{11, 7.0, 8.0, 1.0, 0.9}));
}
