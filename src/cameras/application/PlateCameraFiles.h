#pragma once
// The plate camera's two calibration files, read and written on streams
// (all integers little-endian).
//
// Flat field (".bgr"): Int32 version (3 when written), a colour byte (the
// camera's ColorCCD), for version 1 with colour three Singles (skipped when
// read), Int32 width, Int32 height, then the gains row by row: Singles for
// version 3 and later, Doubles for the versions before.
//
// Distortion map (".tab"), current layout: the src and dst point vectors
// (Points.h), then CorrectedMap as an integer matrix (Int32 row count, each
// row an Int32 count and its Int32 values). Older layout: Int32 0, an Int32
// that is ignored, then src and dst without a map.

#include <cstdint>

#include "core/streams/Streams.h"
#include "imaging/geometry/Points.h"
#include "platform/numerics/MatrixTypes.h"

namespace zentrel {

inline constexpr int32_t FlatFieldVersion = 3;

void WriteFlatField(TStream& St, bool Colour, int W, int H, const TSingleVector& Gains);
// The W x H gains, or empty when the file holds gains of another size.
// Raises EReadError when the file is cut or damaged.
TSingleVector ReadFlatField(TStream& St, int W, int H);

struct TDistortionFile {
    TPointDoubleVector Src;
    TPointDoubleVector Dst;
    TIntMatrix Map;            // empty when the file held none or one that does not fit
    bool OlderLayout = false;  // read from the older layout: to be written again
};

void WriteDistortionFile(TStream& St, const TPointDoubleVector& Src, const TPointDoubleVector& Dst,
                         const TIntMatrix& Map);
// Reads the file at the stream's start into File, part after part: a read
// that raises (EReadError) leaves in File what was read before it. The map
// is kept only when it fits W x H (DistortionMapFits).
void ReadDistortionFile(TStream& St, int W, int H, TDistortionFile& File);
// H rows of W indices, each inside 0 .. W x H - 1.
bool DistortionMapFits(const TIntMatrix& Map, int W, int H);

}  // namespace zentrel
