// Coordinate maps: triangle interpolation, surfaces, reverse map and stream.

#include <gtest/gtest.h>

#include <cmath>

#include "../HexFixture.h"
#include "core/threads/UMultiThread.h"
#include "imaging/geometry/Distmap.h"
#include "platform/Exceptions.h"

using namespace zentrel;

namespace {

// A 5 x 5 grid of points 10 apart from (-20, -20), numbered row by row.
TPointDoubleVector Grid() {
    TPointDoubleVector g;
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c) {
            g.push_back(PointDouble(-20 + 10 * c, -20 + 10 * r));
            g.back().Index = 5 * r + c;
        }
    return g;
}

TPointDoubleVector Shifted(const TPointDoubleVector& v, double dx, double dy) {
    TPointDoubleVector s = v;
    for (TPointDouble& p : s) {
        p.X += dx;
        p.Y += dy;
        p.Index += 100;
    }
    return s;
}

TMap ShiftMap(double dx, double dy) {
    TMap m;
    m.src = Grid();
    m.dst = Shifted(m.src, dx, dy);
    return m;
}

bool Near(const TPointDouble& a, const TPointDouble& b) {
    return std::abs(a.X - b.X) < 1e-9 && std::abs(a.Y - b.Y) < 1e-9;
}

// A map made by Create with order-1 surfaces through three points whose
// source positions are the target positions shifted by (dx, dy).
TMap SurfaceShiftMap(double dx, double dy) {
    const TDoubleVector sx{-5, 5, 0}, sy{-5, -5, 5};
    TDoubleVector ix, iy;
    for (size_t i = 0; i < sx.size(); ++i) {
        ix.push_back(sx[i] + dx);
        iy.push_back(sy[i] + dy);
    }
    TMap m;
    m.Create(ix, iy, sx, sy, 2, 1);
    return m;
}

void ExpectMapEqual(const TMap& a, const TMap& b) {
    EXPECT_EQ(a.Order, b.Order);
    EXPECT_EQ(a.src, b.src);
    EXPECT_EQ(a.dst, b.dst);
    ASSERT_EQ(a.src.size(), b.src.size());
    for (size_t i = 0; i < a.src.size(); ++i) EXPECT_EQ(a.src[i].Index, b.src[i].Index);
    EXPECT_EQ(a.CoX.Cij, b.CoX.Cij);
    EXPECT_EQ(a.CoY.Cij, b.CoY.Cij);
    EXPECT_EQ(a.CoX.fOrder, b.CoX.fOrder);
    EXPECT_EQ(a.ReverseMap, b.ReverseMap);
}

TMap FixtureMap() {
    TMap m;
    m.Order = 1;
    m.CoX.SetOrder(1);
    m.CoX.Cij = {0, 0, 1};
    m.src = {PointDouble(1.5, -2)};
    m.src[0].Index = 2;
    m.dst = {PointDouble(3, 4)};
    m.dst[0].Index = 2;
    m.ReverseMap = {{TPoint{0, 0}, TPoint{1, 0}}};
    return m;
}

}  // namespace

TEST(Distmap, MappingTable) {
    // Identity reverse map without points.
    {
        TMap m;
        m.BuildReverseMap(7, 5);
        EXPECT_EQ(m.fWidth, 7);
        EXPECT_EQ(m.fHeight, 5);
        EXPECT_EQ(m.cx, 3);
        EXPECT_EQ(m.cy, 2);
        ASSERT_EQ(m.ReverseMap.size(), 5u);
        for (int i = 0; i < 5; ++i)
            for (int a = 0; a < 7; ++a) EXPECT_EQ(m.ReverseMap[i][a], (TPoint{a, i}));
    }
    // A calibration point maps to its partner exactly, Index included.
    {
        const TMap m = ShiftMap(0.25, 7);
        for (size_t k : {0u, 12u, 24u}) {
            const TPointDouble f = m.ForwardTriangulation(m.src[k]);
            EXPECT_EQ(f, m.dst[k]);
            EXPECT_EQ(f.Index, m.dst[k].Index);
            const TPointDouble r = m.ReverseTriangulation(m.dst[k]);
            EXPECT_EQ(r, m.src[k]);
            EXPECT_EQ(r.Index, m.src[k].Index);
        }
    }
    // A shifted grid maps inner and outer points by the shift, both ways.
    {
        const TMap m = ShiftMap(5, -3);
        for (const TPointDouble& p : {PointDouble(1.5, 2.25), PointDouble(-13.7, 17.1),
                                      PointDouble(0, 4.9), PointDouble(-60, 80),
                                      PointDouble(300, -2), PointDouble(25, 25)}) {
            EXPECT_TRUE(Near(m.ForwardTriangulation(p), PointDouble(p.X + 5, p.Y - 3)))
                << p.X << ", " << p.Y;
            EXPECT_TRUE(Near(m.ReverseTriangulation(p), PointDouble(p.X - 5, p.Y + 3)))
                << p.X << ", " << p.Y;
            double x = p.X, y = p.Y;
            m.ForwardTriangulation(x, y);
            EXPECT_TRUE(Near(PointDouble(x, y), PointDouble(p.X + 5, p.Y - 3)));
            m.ReverseTriangulation(x, y);
            EXPECT_TRUE(Near(PointDouble(x, y), p));
        }
    }
    // Two points: no triangle, the shift of the nearest pair.
    {
        TMap m;
        m.src = {PointDouble(0, 0), PointDouble(10, 0)};
        m.dst = {PointDouble(1, 1), PointDouble(30, 0)};
        EXPECT_EQ(m.ForwardTriangulation(PointDouble(2, 1)), PointDouble(3, 2));
        EXPECT_EQ(m.ForwardTriangulation(PointDouble(9, -4)), PointDouble(29, -4));
    }
    // No points: P itself.
    {
        const TMap m;
        TPointDouble p = PointDouble(4, 5);
        p.Index = 3;
        EXPECT_EQ(m.ForwardTriangulation(p).Index, 3);
        EXPECT_EQ(m.ForwardTriangulation(p), p);
    }
    // An affine map of a non-square point set is reproduced by its triangles.
    {
        TMap m;
        m.src = {PointDouble(0, 0), PointDouble(7, 1), PointDouble(2, 9), PointDouble(-4, 3),
                 PointDouble(5, -6)};
        for (const TPointDouble& s : m.src)
            m.dst.push_back(PointDouble(2 * s.X - s.Y + 1, 0.5 * s.X + 3 * s.Y - 2));
        const TPointDouble p = PointDouble(1.5, 2);
        EXPECT_TRUE(Near(m.ForwardTriangulation(p), PointDouble(2 * 1.5 - 2 + 1, 0.75 + 6 - 2)));
    }
}

// Points on one line give no triangle: rounding can let the search choose
// three of them, and the interpolation then divided by zero and returned
// NaN. The nearest pair's shift is taken instead.
TEST(Distmap, CollinearPointsFallBackToTheNearestShiftRegression) {
    TPointDoubleVector A, B;
    for (double t : {4.0, -1.0, -8.0, -5.0}) {
        A.push_back(PointDouble(t, t * 0.8));
        B.push_back(PointDouble(2 * t, 2 * t * 0.8));
    }
    const TPointDouble P = PointDouble(0.5, 0.5 * 0.8);
    const TPointDouble r = MapByTriangles(A, B, P);
    EXPECT_EQ(r, P + (B[1] - A[1]));  // (-1, -0.8) is the nearest
    for (double t : {-7.5, -3.0, 0.25, 2.0, 6.5}) {
        const TPointDouble q = MapByTriangles(A, B, PointDouble(t, t * 0.8));
        EXPECT_TRUE(std::isfinite(q.X) && std::isfinite(q.Y)) << t;
    }
}

// A loaded map may hold fewer dst than src points; only the pairs take part.
TEST(Distmap, UnequalPointSetsUseOnlyTheirPairsRegression) {
    TMap m = ShiftMap(5, -3);
    m.dst.resize(4);
    for (const TPointDouble& p : {PointDouble(1, 1), PointDouble(80, -70), PointDouble(-20, 20)}) {
        const TPointDouble f = m.ForwardTriangulation(p);
        const TPointDouble r = m.ReverseTriangulation(p);
        EXPECT_TRUE(std::isfinite(f.X) && std::isfinite(r.Y));
    }
    m.BuildReverseMap(9, 6);
    EXPECT_EQ(m.ReverseMap.size(), 6u);
}

TEST(Distmap, CreateFitsSurfacesAndKeepsThePoints) {
    TMap m = SurfaceShiftMap(40, -10);
    EXPECT_EQ(m.Order, 1);
    ASSERT_EQ(m.src.size(), 3u);
    EXPECT_EQ(m.src[1], PointDouble(45, -15));
    EXPECT_EQ(m.dst[1], PointDouble(5, -5));
    EXPECT_NEAR(m.CoX.Calc(1, 2), 41, 1e-9);
    EXPECT_NEAR(m.CoY.Calc(1, 2), -8, 1e-9);
    const TMap before = m;
    m.Create({}, {}, {}, {}, -1, 3);
    EXPECT_EQ(m.Order, 3);
    m.Order = before.Order;
    ExpectMapEqual(m, before);
    EXPECT_THROW(m.Create({1, 2}, {1, 2}, {1, 2}, {1}, 1, 1), Exception);
}

TEST(Distmap, Rectangles) {
    double a = 1, b = 2, c = 3, d = 4;
    const TMap empty;
    empty.GetSrcRect(a, b, c, d);
    EXPECT_EQ((std::array{a, b, c, d}), (std::array{0.0, 0.0, 0.0, 0.0}));
    a = b = c = d = 9;
    empty.GetDstRect(a, b, c, d);
    EXPECT_EQ((std::array{a, b, c, d}), (std::array{0.0, 0.0, 0.0, 0.0}));
    const TMap m = ShiftMap(5, -3);
    m.GetSrcRect(a, b, c, d);
    EXPECT_EQ((std::array{a, b, c, d}), (std::array{-20.0, -20.0, 20.0, 20.0}));
    m.GetDstRect(a, b, c, d);
    EXPECT_EQ((std::array{a, b, c, d}), (std::array{-15.0, -23.0, 25.0, 17.0}));
}

TEST(Distmap, ReverseMapByTrianglesAndSurfaces) {
    // Target (a, i) is the centred point (a - cx, cy - i); the source is that
    // point shifted by (-5, 3) (the reverse of the map), back in pixels.
    TMap m = ShiftMap(5, -3);
    m.BuildReverseMap(11, 9);  // cx 5, cy 4
    EXPECT_EQ(m.ReverseMap[4][5], (TPoint{0, 1}));
    EXPECT_EQ(m.ReverseMap[8][10], (TPoint{5, 5}));
    EXPECT_EQ(m.ReverseMap[0][0], (TPoint{0, 0}));  // (-5, 3) away: held at the border
    // The surfaces give the source positions: target shifted by (2, -1).
    TMap s = SurfaceShiftMap(2, -1);
    s.BuildReverseMap(6, 5);  // cx 2.5, cy 2
    EXPECT_EQ(s.ReverseMap[2][1], (TPoint{3, 3}));  // x 1 + 2 = 3, y 2 + 1 = 3
    EXPECT_EQ(s.ReverseMap[0][0], (TPoint{2, 1}));
    // Halves round to even: column 2 of a width-6 picture is x = -0.5.
    TMap h = SurfaceShiftMap(0, 0);
    h.BuildReverseMap(6, 5);
    EXPECT_EQ(h.ReverseMap[2][2], (TPoint{2, 2}));
}

TEST(Distmap, ReverseMapHeldInsideThePicture) {
    for (const auto& [shift, corner] : {std::pair{1000.0, TPoint{7, 5}}, {-1000.0, TPoint{0, 0}}}) {
        TMap m = SurfaceShiftMap(shift, -shift);
        m.BuildReverseMap(8, 6);
        for (const TPointArray& row : m.ReverseMap)
            for (const TPoint& p : row) EXPECT_EQ(p, corner) << shift;
    }
    // A damaged surface evaluates to NaN: the first pixel, not an undefined integer.
    TMap n = SurfaceShiftMap(0, 0);
    n.CoX.Cij[0] = std::nan("");
    n.BuildReverseMap(4, 3);
    EXPECT_EQ(n.ReverseMap[1][3].X, 0);
    TMap empty;
    empty.BuildReverseMap(0, 4);
    EXPECT_EQ(empty.ReverseMap.size(), 4u);
    EXPECT_TRUE(empty.ReverseMap[0].empty());
}

TEST(Distmap, ReverseMapIndependentOfTheNumberOfWorkers) {
    TMap m;
    m.src = {PointDouble(-30, -20), PointDouble(25, -18), PointDouble(28, 21), PointDouble(-27, 19),
             PointDouble(1, 2), PointDouble(-12, 8), PointDouble(14, -9)};
    for (const TPointDouble& s : m.src)
        m.dst.push_back(
            PointDouble(1.02 * s.X + 0.001 * s.Y * s.Y, 0.97 * s.Y - 0.002 * s.X * s.Y));
    TPointArrays first;
    for (int workers : {1, 2, 3, 8}) {
        TMultiThread pool(workers);
        m.BuildReverseMap(53, 41, pool);
        if (first.empty()) first = m.ReverseMap;
        EXPECT_EQ(m.ReverseMap, first) << workers << " workers";
    }
    m.BuildReverseMap(53, 41);
    EXPECT_EQ(m.ReverseMap, first);
}

TEST(DistmapStream, ByteExactAgainstFixture) {
    const QByteArray fixture = test::HexFixture("distmap.hex");
    TMemoryStream out;
    FixtureMap().SaveToStream(out);
    EXPECT_EQ(out.Bytes().toHex(), fixture.toHex());
    TMemoryStream in(fixture);
    TMap m;
    m.LoadFromStream(in);
    EXPECT_EQ(in.BytesLeft(), 0);
    ExpectMapEqual(m, FixtureMap());
    EXPECT_EQ(m.CoX.Calc(7.5, 1), 7.5);
}

TEST(DistmapStream, RoundTrip) {
    TMap a = SurfaceShiftMap(3, -4);
    a.BuildReverseMap(5, 4);
    TMemoryStream stream;
    a.SaveToStream(stream);
    stream.SetPosition(0);
    TMap b;
    b.LoadFromStream(stream);
    ExpectMapEqual(a, b);
    for (double x : {-3.0, 0.0, 12.5}) EXPECT_EQ(a.CoX.Calc(x, 2 * x), b.CoX.Calc(x, 2 * x));
}

TEST(DistmapStream, DamagedStreamsRaiseAndLeaveTheMapAlone) {
    const QByteArray fixture = test::HexFixture("distmap.hex");
    std::vector<QByteArray> damaged;
    for (qsizetype n = 0; n < fixture.size(); ++n) damaged.push_back(fixture.left(n));
    const qsizetype reverseMap = fixture.size() - 24;
    for (const auto& [rows, pixels] : {std::pair{"ffffffff", "ffffffff"},
                                       {"ffffff7f", "ffffff7f"}, {"02000000", "03000000"}}) {
        QByteArray d = fixture;
        d.replace(reverseMap, 4, QByteArray::fromHex(rows));
        damaged.push_back(d);
        d = fixture;
        d.replace(reverseMap + 4, 4, QByteArray::fromHex(pixels));
        damaged.push_back(d);
    }
    const TMap before = ShiftMap(1, 2);
    for (const QByteArray& bytes : damaged) {
        TMemoryStream stream(bytes);
        TMap m = before;
        EXPECT_THROW(m.LoadFromStream(stream), EReadError) << bytes.toHex().toStdString();
        ExpectMapEqual(m, before);
    }
}
