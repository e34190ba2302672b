/*
 * Turns the flat field and the distortion map into stream bytes and back, for a camera of W x H
 * pixels. The readers tell older layouts from the current one: the flat field by its version
 * number, the distortion file by probing where its map would have to start. Data of another image
 * size comes back empty rather than as an error, so the caller can go on without it.
 */
#include "cameras/application/PlateCameraFiles.h"

#include <bit>

#include "core/streams/Streamtools.h"

namespace zentrel {

static_assert(std::endian::native == std::endian::little, "the files' blocks are stored as the machine holds them");

namespace {

int32_t ReadWholeInt32(TStream& St) {
    int32_t value = 0;
    St.ReadBuffer(&value, sizeof value);
    return value;
}

// The Int32 at Offset, or nothing when the stream ends before it.
bool PeekInt32(TStream& St, int64_t Offset, int32_t& Value) {
    if (Offset < 0 || Offset + 4 > St.Size()) return false;
    St.SetPosition(Offset);
    St.ReadBuffer(&Value, sizeof Value);
    return true;
}

// The rest after a src count 0 is the current layout: a dst count whose
// records fit, followed by the map's row count H and first row's length W.
bool LooksCurrent(TStream& St, int W, int H) {
    int32_t count = 0, rows = 0, columns = 0;
    if (!PeekInt32(St, 4, count) || count < 0) return false;
    // Skips the two counts (4 bytes each) and 24 bytes for each dst record: with 2 records the map
    // is looked for at byte 56, its row count there and the first row's length at byte 60.
    const int64_t mapAt = 8 + 24 * int64_t(count);
    return PeekInt32(St, mapAt, rows) && PeekInt32(St, mapAt + 4, columns) && rows == H && columns == W;
}

}  // namespace

void WriteFlatField(TStream& St, bool Colour, int W, int H, const TSingleVector& Gains) {
    WriteInt32(St, FlatFieldVersion);
    WriteByte(St, Colour ? 1 : 0);
    WriteInt32(St, W);
    WriteInt32(St, H);
    St.WriteBuffer(Gains.data(), int64_t(Gains.size() * sizeof(float)));
}

TSingleVector ReadFlatField(TStream& St, int W, int H) {
    const int32_t version = ReadWholeInt32(St);
    uint8_t colour = 0;
    St.ReadBuffer(&colour, 1);
    if (version == 1 && colour != 0) {
        float skipped[3];
        St.ReadBuffer(skipped, sizeof skipped);
    }
    const int32_t width = ReadWholeInt32(St);
    const int32_t height = ReadWholeInt32(St);
    // Checked before the gains are allocated, so a wrong size in the file never decides how much
    // memory is taken.
    if (width != W || height != H || W <= 0 || H <= 0) return {};
    TSingleVector gains(size_t(W) * size_t(H));
    if (version >= FlatFieldVersion) {
        St.ReadBuffer(gains.data(), int64_t(gains.size() * sizeof(float)));
        return gains;
    }
    // Versions 1 and 2 hold Doubles: each row is read whole and narrowed to float.
    TDoubleVector row(static_cast<size_t>(W));
    for (size_t y = 0; y < size_t(H); ++y) {
        St.ReadBuffer(row.data(), int64_t(row.size() * sizeof(double)));
        for (size_t x = 0; x < size_t(W); ++x) gains[y * size_t(W) + x] = float(row[x]);
    }
    return gains;
}

void WriteDistortionFile(TStream& St, const TPointDoubleVector& Src, const TPointDoubleVector& Dst,
                         const TIntMatrix& Map) {
    WritePointDoubleVector(St, Src);
    WritePointDoubleVector(St, Dst);
    WriteInt32Matrix(St, Map);
}

void ReadDistortionFile(TStream& St, int W, int H, TDistortionFile& File) {
    St.SetPosition(0);
    const int32_t count = ReadWholeInt32(St);
    File.OlderLayout = count == 0 && !LooksCurrent(St, W, H);
    // LooksCurrent has moved the position, so it is set in both cases: to 8 past the zero and the
    // ignored Int32, or back to 0 to read the src count again.
    St.SetPosition(File.OlderLayout ? 8 : 0);
    ReadPointDoubleVector(St, File.Src);
    ReadPointDoubleVector(St, File.Dst);
    if (File.OlderLayout) return;
    LoadInt32Matrix(St, File.Map);
    if (!DistortionMapFits(File.Map, W, H)) File.Map.clear();
}

bool DistortionMapFits(const TIntMatrix& Map, int W, int H) {
    if (W <= 0 || H <= 0 || Map.size() != size_t(H)) return false;
    // Multiplied in 64 bits, as W * H could overflow an int.
    const int64_t pixels = int64_t(W) * H;
    for (const TIntVector& row : Map) {
        if (row.size() != size_t(W)) return false;
        for (int32_t index : row)
            if (index < 0 || index >= pixels) return false;
    }
    return true;
}

}  // namespace zentrel
