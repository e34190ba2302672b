#pragma once
// TMap: maps points between two planar coordinate systems known through pairs
// of calibration points, src (for example a camera image) and dst (the target
// system); src[i] and dst[i] belong together. It maps by two polynomial
// surfaces (CoX and CoY give the src coordinates from the dst ones) or by
// interpolation in the triangle of the nearest calibration points, and builds
// a reverse map: for every pixel of a target picture, the source pixel to take.
//
// The reverse map treats map points as offsets from the picture centre
// (cx, cy) = ((Width - 1) / 2, (height - 1) / 2) with the vertical axis up.
//
// Stream (little-endian): Int32 version (1, not used when read), Int32 Order,
// CoX and CoY in the surface stream, src and dst as point vectors, ReverseMap
// as point arrays (row count, then each row as count and Int32 x, y pairs).
// cx, cy, fWidth and fHeight are not stored.

#include "core/streams/Streamtools.h"
#include "imaging/geometry/Points.h"
#include "imaging/geometry/U2DFit.h"

namespace zentrel {

class TMultiThread;

// P interpolated through the point set A with partners B (A[i] belongs to
// B[i]; only the pairs both sets hold take part): the affine map of the
// triangle of nearby points of A around P. A point of A maps to its partner;
// when no such triangle exists, or its points lie on one line, P moves by the
// shift of the nearest pair. No points leave P as it is.
TPointDouble MapByTriangles(const TPointDoubleVector& A, const TPointDoubleVector& B,
                            const TPointDouble& P);

struct TMap {
    double cx = 0.0;
    double cy = 0.0;
    int32_t fWidth = 0;
    int32_t fHeight = 0;
    TPointDoubleVector src;
    TPointDoubleVector dst;
    TSurfaceFit CoX;
    TSurfaceFit CoY;
    int32_t Order = 0;
    TPointArrays ReverseMap;  // [fHeight][fWidth]: (column, row) of the source pixel

    // Order := anOrder; for Ubound >= 0 also fits CoX and CoY through the
    // points 0 .. Ubound and keeps them as src (ix, iy) and dst (sx, sy).
    // Raises Exception when an array is shorter than Ubound + 1.
    void Create(const TDoubleVector& ix, const TDoubleVector& iy, const TDoubleVector& sx,
                const TDoubleVector& sy, int32_t Ubound, int32_t anOrder);

    TPointDouble ForwardTriangulation(const TPointDouble& dot) const;  // src -> dst
    void ForwardTriangulation(double& x, double& y) const;
    TPointDouble ReverseTriangulation(const TPointDouble& dot) const;  // dst -> src
    void ReverseTriangulation(double& x, double& y) const;

    // Bounding boxes; all four 0 for no points.
    void GetSrcRect(double& minx, double& miny, double& maxx, double& maxy) const;
    void GetDstRect(double& minx, double& miny, double& maxx, double& maxy) const;

    // Fills ReverseMap for a Width x height picture, whole columns as tasks
    // on the pool: by triangles when src and dst hold at least 4 points each,
    // else by the surfaces when both have a non-zero order, else the
    // identity. Source positions are rounded (halves to even) and held to
    // the picture; a position that is not a number takes the first pixel.
    // The map must not be used elsewhere meanwhile. The first form runs on a
    // pool of one worker per logical processor made for the call.
    void BuildReverseMap(int32_t Width, int32_t height);
    void BuildReverseMap(int32_t Width, int32_t height, TMultiThread& pool);

    void SaveToStream(TStream& st) const;
    // Raises the stream read error when the stream is damaged or ends early;
    // the map is unchanged then.
    void LoadFromStream(TStream& st);
};

}  // namespace zentrel
