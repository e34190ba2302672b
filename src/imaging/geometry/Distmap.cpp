/*
 * Carries points between two coordinate systems through paired calibration points, and tabulates
 * the dst to src direction for a whole picture. Triangulation picks three points around the query
 * and hands them to the affine construction in Geometry; forward and reverse mapping differ only
 * in which point set is searched. Create must supply the points and surfaces before
 * BuildReverseMap, which chooses one method for the whole picture and then fills the columns in
 * parallel. The stream routines must read and write the fields in the same order.
 */
#include "imaging/geometry/Distmap.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "core/threads/UMultiThread.h"
#include "imaging/geometry/Geometry.h"
#include "platform/Exceptions.h"
#include "platform/Rounding.h"

namespace zentrel {

namespace {

struct TLine {
    double A = 0.0, B = 0.0, C = 0.0;
};

TLine Through(const TPointDouble& P, const TPointDouble& Q) {
    TLine l;
    LineThrough(P, Q, l.A, l.B, l.C);
    return l;
}

int Side(const TLine& l, const TPointDouble& P) { return SideOfLine(l.A, l.B, l.C, P); }

// The first of the points 0 .. n - 1 of A nearest to P among those accepted;
// -1 when none is.
int Nearest(const TPointDoubleVector& A, size_t n, const TPointDouble& P,
            const std::function<bool(const TPointDouble&)>& accept) {
    int best = -1;
    double bestDist = std::numeric_limits<double>::infinity();
    for (size_t i = 0; i < n; ++i) {
        if (!accept(A[i])) continue;
        const double d = A[i].Dist(P);
        // The best < 0 test takes the first accepted point even when its distance is infinite or
        // not a number; the strict < keeps the earliest of equally near points.
        if (best < 0 || d < bestDist) {
            best = static_cast<int>(i);
            bestDist = d;
        }
    }
    return best;
}

void Assign(const TPointDouble& p, double& x, double& y) {
    x = p.X;
    y = p.Y;
}

bool IsFinite(const TPointDouble& p) { return std::isfinite(p.X) && std::isfinite(p.Y); }

void BoundingBox(const TPointDoubleVector& v, double& minx, double& miny, double& maxx,
                 double& maxy) {
    minx = miny = maxx = maxy = 0.0;
    if (v.empty()) return;
    // Starts from the first point, since starting from 0 would stretch the box to the origin.
    minx = maxx = v[0].X;
    miny = maxy = v[0].Y;
    for (const TPointDouble& p : v) {
        minx = std::min(minx, p.X);
        maxx = std::max(maxx, p.X);
        miny = std::min(miny, p.Y);
        maxy = std::max(maxy, p.Y);
    }
}

// v rounded to the nearest of 0 .. last (halves to even); not a number gives 0.
int32_t PixelIndex(double v, int32_t last) {
    // Written as a negated comparison so that not a number also lands here. Both limits are tested
    // before rounding, so the cast only sees values inside the picture: with last = 4, 2.5 gives 2
    // and 9.7 gives 4.
    if (!(v > 0.0)) return 0;
    if (v >= last) return last;
    return static_cast<int32_t>(Round(v));
}

enum class TReverseMode { Triangles, Polynomials, Identity };

}  // namespace

// Takes the nearest point A1, then the nearest A2 not on A1's side of the line through P square to
// A1 -> P, then the nearest A3 for which the three enclose P. For P = (1, 1), the points (1, 2),
// (3, 0) and (0, 0) are chosen in that order: (3, 0) lies below the line y = 1, and (0, 0) lies
// across both the line from (1, 2) and the line from (3, 0) through P.
TPointDouble MapByTriangles(const TPointDoubleVector& A, const TPointDoubleVector& B,
                            const TPointDouble& P) {
    const size_t n = std::min(A.size(), B.size());
    if (n == 0) return P;
    const int k = Nearest(A, n, P, [](const TPointDouble&) { return true; });
    const TPointDouble& A1 = A[k];
    const TPointDouble& B1 = B[k];
    if (A1.Dist(P) == 0.0) return B1;
    const TPointDouble Q = PerpendicularPoint(A1, P, P);
    // When A1 is so close that its offset vanishes in rounding, there is no line through P and Q
    // to divide the points, and A1's partner is the answer.
    if (Q == P) return B1;
    const TPointDouble shifted = P + (B1 - A1);
    const TLine L1 = Through(P, Q);
    const int s = Side(L1, A1);
    const int k2 = Nearest(A, n, P, [&](const TPointDouble& a) { return Side(L1, a) != s; });
    if (k2 < 0) return shifted;
    const TPointDouble& A2 = A[k2];
    const TLine L2 = Through(A1, P);
    const TLine L3 = Through(A2, P);
    const int f = Side(L2, A2);
    const int g = Side(L3, A1);
    // A3 must leave A2's side of the line A1-P and A1's side of the line A2-P; a point on either
    // line has side 0 and can be accepted too.
    const int k3 = Nearest(A, n, P, [&](const TPointDouble& a) {
        return Side(L2, a) != f && Side(L3, a) != g;
    });
    if (k3 < 0) return shifted;
    const TPointDouble result = TriangleMap(A1, A2, A[k3], B1, B[k2], B[k3], P);
    // Three points on one line give no triangle to interpolate in.
    return IsFinite(result) ? result : shifted;
}

void TMap::Create(const TDoubleVector& ix, const TDoubleVector& iy, const TDoubleVector& sx,
                  const TDoubleVector& sy, int32_t Ubound, int32_t anOrder) {
    Order = anOrder;
    // Ubound = -1 changes Order alone; earlier surfaces and points stay.
    if (Ubound == -1) return;
    // The dst coordinates are the arguments and the src coordinate is the fitted value, so the
    // surfaces serve the reverse direction directly.
    CoX.Create(sx, sy, ix, Ubound, anOrder);
    CoY.Create(sx, sy, iy, Ubound, anOrder);
    src.assign(static_cast<size_t>(Ubound) + 1, TPointDouble());
    dst.assign(static_cast<size_t>(Ubound) + 1, TPointDouble());
    for (int32_t i = 0; i <= Ubound; ++i) {
        src[i] = TPointDouble(ix[i], iy[i]);
        dst[i] = TPointDouble(sx[i], sy[i]);
    }
}

TPointDouble TMap::ForwardTriangulation(const TPointDouble& dot) const {
    return MapByTriangles(src, dst, dot);
}

void TMap::ForwardTriangulation(double& x, double& y) const {
    Assign(ForwardTriangulation(TPointDouble(x, y)), x, y);
}

TPointDouble TMap::ReverseTriangulation(const TPointDouble& dot) const {
    return MapByTriangles(dst, src, dot);
}

void TMap::ReverseTriangulation(double& x, double& y) const {
    Assign(ReverseTriangulation(TPointDouble(x, y)), x, y);
}

void TMap::GetSrcRect(double& minx, double& miny, double& maxx, double& maxy) const {
    BoundingBox(src, minx, miny, maxx, maxy);
}

void TMap::GetDstRect(double& minx, double& miny, double& maxx, double& maxy) const {
    BoundingBox(dst, minx, miny, maxx, maxy);
}

void TMap::BuildReverseMap(int32_t Width, int32_t height) {
    TMultiThread pool(0);
    BuildReverseMap(Width, height, pool);
}

void TMap::BuildReverseMap(int32_t Width, int32_t height, TMultiThread& pool) {
    fWidth = std::max(Width, 0);
    fHeight = std::max(height, 0);
    ReverseMap.assign(static_cast<size_t>(fHeight), TPointArray(static_cast<size_t>(fWidth)));
    cx = (fWidth - 1) * 0.5;
    cy = (fHeight - 1) * 0.5;
    const TReverseMode mode = src.size() >= 4 && dst.size() >= 4 ? TReverseMode::Triangles
                              : CoX.fOrder != 0 && CoY.fOrder != 0 ? TReverseMode::Polynomials
                                                                   : TReverseMode::Identity;
    // Column and row become centred offsets, are mapped, and are turned back with the same cx and
    // cy. For a 5 x 3 picture cx = 2 and cy = 1, so column 4, row 0 is the point (2, 1), and a
    // result of (2, 1) gives pixel (4, 0) again.
    const auto fillColumn = [&](int32_t a) {
        for (int32_t i = 0; i < fHeight; ++i) {
            const double x = a - cx;
            const double y = cy - i;
            TPoint& cell = ReverseMap[i][a];
            if (mode == TReverseMode::Triangles) {
                const TPointDouble q = ReverseTriangulation(TPointDouble(x, y));
                cell = {PixelIndex(q.X + cx, fWidth - 1), PixelIndex(cy - q.Y, fHeight - 1)};
            } else if (mode == TReverseMode::Polynomials) {
                cell = {PixelIndex(CoX.Calc(x, y) + cx, fWidth - 1),
                        PixelIndex(cy - CoY.Calc(x, y), fHeight - 1)};
            } else {
                cell = {a, i};
            }
        }
    };
    // Columns can run at once because ReverseMap already has its full size and a task writes only
    // the cells of its own columns, reading the points and surfaces without changing them.
    pool.Process(
        [&](int, int Index, int Size, std::atomic<int>& Count, std::atomic<bool>&) {
            for (int a = Index; a < Index + Size; ++a) fillColumn(a);
            Count += Size;
        },
        nullptr, fWidth);
}

void TMap::SaveToStream(TStream& st) const {
    WriteInt32(st, 1);
    WriteInt32(st, Order);
    CoX.SaveToStream(st);
    CoY.SaveToStream(st);
    WritePointDoubleVector(st, src);
    WritePointDoubleVector(st, dst);
    WritePointArrays(st, ReverseMap);
}

void TMap::LoadFromStream(TStream& st) {
    // Reading into a copy leaves this map untouched if a read raises; it also carries over cx, cy,
    // fWidth and fHeight, which the stream does not supply.
    TMap m = *this;
    ReadInt32(st);
    m.Order = ReadInt32(st);
    m.CoX.LoadFromStream(st);
    m.CoY.LoadFromStream(st);
    ReadPointDoubleVector(st, m.src);
    ReadPointDoubleVector(st, m.dst);
    LoadPointArrays(st, m.ReverseMap);
    *this = std::move(m);
}

}  // namespace zentrel
