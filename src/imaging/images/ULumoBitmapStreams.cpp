// Streams and raw export files of the grey image.

#include "core/streams/Streamtools.h"
#include "imaging/images/ULumoBitmap.h"

#include <zlib.h>

#include <array>

namespace zentrel {

namespace {

[[noreturn]] void StreamReadError() { throw EReadError(QStringLiteral("Stream Read Error")); }

// Reads exactly count bytes or raises the read error.
void ReadExactly(TStream& st, void* buffer, int64_t count) {
    // A stream that is too short raises before anything is read into the buffer. The result of
    // Read is compared as well, because it can still deliver less than was asked for.
    if (count > st.BytesLeft() || st.Read(buffer, count) != count) StreamReadError();
}

// Puts six integers before the raw pixels, height ahead of width, the reverse of SaveToStream. An
// image 640 wide and 480 high gives 0, 0, 1, 480, 640, 1.
void WriteRawHeader(TStream& st, int32_t height, int32_t width) {
    for (int32_t v : {0, 0, 1, height, width, 1}) WriteInt32(st, v);
}

constexpr int64_t ZChunk = 64 * 1024;

}  // namespace

void TLumoBitmap::MoveToPool(TStream& st) const { st.WriteBuffer(bMatrix.data(), Size()); }

// Fills the buffer at its present size, so the dimensions must be set before the call; the pool
// data carries none.
void TLumoBitmap::GetFromPool(TStream& st) { ReadExactly(st, bMatrix.data(), Size()); }

void TLumoBitmap::SaveToStream(TStream& st) const {
    WriteInt32(st, fWidth);
    WriteInt32(st, fHeight);
    MoveToPool(st);
}

void TLumoBitmap::LoadFromStream(TStream& st) {
    int32_t width = ReadInt32(st);
    int32_t height = ReadInt32(st);
    // The product is formed in 64 bits, as two large sides would overflow 32. Checking it against
    // the bytes left before SetSize keeps a damaged header from causing a huge allocation and
    // leaves the current image untouched.
    if (width < 0 || height < 0 || int64_t(width) * height > st.BytesLeft()) StreamReadError();
    // An empty image loads as 0 x 0: a damaged zero side must not leave a huge other side.
    if (width == 0 || height == 0) width = height = 0;
    SetSize(width, height);
    GetFromPool(st);
}

void TLumoBitmap::SaveToZStream(TStream& st) const {
    // compressBound gives the worst-case size for the buffer. compress2 then replaces length with
    // the size really used, and just that many bytes are written. No dimensions are stored, so the
    // reader has to know them.
    uLongf length = compressBound(static_cast<uLong>(Size()));
    std::vector<Bytef> packed(length);
    if (compress2(packed.data(), &length, bMatrix.data(), static_cast<uLong>(Size()), 9) != Z_OK)
        throw EWriteError(QStringLiteral("Stream Write Error: zlib compression failed"));
    st.WriteBuffer(packed.data(), static_cast<int64_t>(length));
}

// Inflates into the bitmap at its current size, which must match the saved image. Pixels are
// overwritten as they arrive, so a load that raises can leave the image partly changed.
void TLumoBitmap::LoadFromZStream(TStream& st) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK) StreamReadError();
    std::array<Bytef, ZChunk> input;
    z.next_out = bMatrix.data();
    z.avail_out = static_cast<uInt>(Size());
    int result = Z_OK;
    // avail_out starts at Size() and keeps inflate from writing past the pixel buffer. New input
    // is fetched just when the last chunk is used up.
    while (z.avail_out > 0 && result == Z_OK) {
        if (z.avail_in == 0) {
            const int64_t got = st.Read(input.data(), ZChunk);
            if (got <= 0) break;
            z.next_in = input.data();
            z.avail_in = static_cast<uInt>(got);
        }
        result = inflate(&z, Z_NO_FLUSH);
    }
    // Leave the stream just after the compressed data that was used.
    st.Seek(-static_cast<int64_t>(z.avail_in), TSeekOrigin::soCurrent);
    // Compressed data that ends early leaves avail_out above 0 and is refused, and so is an
    // inflate error reported after the last pixel was filled in.
    const bool complete = z.avail_out == 0 && (result == Z_OK || result == Z_STREAM_END);
    // Releases the zlib state before the raise below, which would otherwise skip it.
    inflateEnd(&z);
    if (!complete) StreamReadError();
}

void TLumoBitmap::ExportAsUint8(const QString& fname) const {
    TFileStream file(fname, TFileMode::fmCreate);
    WriteRawHeader(file, fHeight, fWidth);
    MoveToPool(file);
}

void TLumoBitmap::ExportAsFloat32(const QString& fname) const {
    TFileStream file(fname, TFileMode::fmCreate);
    ExportAsFloat32(file);
}

void TLumoBitmap::ExportAsFloat32(TStream& st) const {
    WriteRawHeader(st, fHeight, fWidth);
    // Widens each grey byte to a float of the same value without scaling, so 200 becomes 200.0.
    std::vector<float> values(bMatrix.begin(), bMatrix.end());
    st.WriteBuffer(values.data(), static_cast<int64_t>(values.size() * sizeof(float)));
}

}  // namespace zentrel
