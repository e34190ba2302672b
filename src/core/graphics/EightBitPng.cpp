#include "core/graphics/EightBitPng.h"

#include <libdeflate.h>

#include <QColorSpace>

#include <emmintrin.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace zentrel {

namespace {

bool OrderedGreyTable(const QImage& image) {
    const QList<QRgb> table = image.colorTable();
    if (table.size() != 256) return false;
    for (int i = 0; i < 256; ++i)
        if (table[i] != qRgb(i, i, i)) return false;
    return true;
}

// An opaque table that every pixel's index lies in.
bool OpaqueTable(const QImage& image) {
    const QList<QRgb> table = image.colorTable();
    if (table.isEmpty() || table.size() > 256 ||
        !std::all_of(table.begin(), table.end(), [](QRgb c) { return qAlpha(c) == 255; }))
        return false;
    for (int y = 0; table.size() < 256 && y < image.height(); ++y) {
        const uchar* line = image.constScanLine(y);
        if (*std::max_element(line, line + image.width()) >= table.size()) return false;
    }
    return true;
}

enum class TPngKind { None, Grey, Palette };

TPngKind KindOf(const QImage& image) {
    if (image.isNull() || !image.textKeys().isEmpty() || image.colorSpace().isValid()) return TPngKind::None;
    if (image.format() == QImage::Format_Grayscale8) return TPngKind::Grey;
    if (image.format() != QImage::Format_Indexed8) return TPngKind::None;
    if (OrderedGreyTable(image)) return TPngKind::Grey;
    return OpaqueTable(image) ? TPngKind::Palette : TPngKind::None;
}

void AppendBigEndian(QByteArray& out, uint32_t v) {
    const char bytes[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    out.append(bytes, 4);
}

// Closes the chunk whose length field starts at `start`: its length, then
// the CRC of its type and data.
void CloseChunk(QByteArray& out, qsizetype start) {
    const uint32_t size = static_cast<uint32_t>(out.size() - start - 8);
    for (int k = 0; k < 4; ++k) out[start + k] = char(size >> (24 - 8 * k));
    AppendBigEndian(out, libdeflate_crc32(0, out.constData() + start + 4, size + 4));
}

qsizetype OpenChunk(QByteArray& out, const char* type) {
    const qsizetype start = out.size();
    AppendBigEndian(out, 0);
    out.append(type, 4);
    return start;
}

// Libpng's predictor: of a, b and c, the one nearest to a + b - c.
int Paeth(int a, int b, int c) {
    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// Weight of a filtered byte: read as a signed value, its size.
inline uint32_t Weight(uint8_t v) { return v < 128 ? v : 256u - v; }

// The five filters of 16 pixels at once with SSE2, which every x86-64
// processor has: v the pixels, a those to their left, b those above, c
// above-left. Paeth works on 16-bit lanes.
struct TFilters16 {
    __m128i f[5];

    static __m128i Blend(__m128i mask, __m128i x, __m128i y) {
        return _mm_or_si128(_mm_and_si128(mask, x), _mm_andnot_si128(mask, y));
    }
    static __m128i Abs16(__m128i x) { return _mm_max_epi16(x, _mm_sub_epi16(_mm_setzero_si128(), x)); }
    // Libpng's predictor on eight 16-bit lanes, as Paeth below.
    static __m128i Paeth8(__m128i a, __m128i b, __m128i c) {
        const __m128i pa = Abs16(_mm_sub_epi16(b, c)), pb = Abs16(_mm_sub_epi16(a, c));
        const __m128i pc = Abs16(_mm_sub_epi16(_mm_add_epi16(a, b), _mm_add_epi16(c, c)));
        const __m128i notA = _mm_or_si128(_mm_cmpgt_epi16(pa, pb), _mm_cmpgt_epi16(pa, pc));
        return Blend(notA, Blend(_mm_cmpgt_epi16(pb, pc), c, b), a);
    }

    TFilters16(__m128i v, __m128i a, __m128i b, __m128i c) {
        const __m128i zero = _mm_setzero_si128();
        // (a + b) >> 1 without leaving 8 bits: the common bits plus half the others.
        const __m128i half = _mm_and_si128(_mm_srli_epi16(_mm_xor_si128(a, b), 1), _mm_set1_epi8(0x7F));
        const __m128i mean = _mm_add_epi8(_mm_and_si128(a, b), half);
        const __m128i low = Paeth8(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero), _mm_unpacklo_epi8(c, zero));
        const __m128i high = Paeth8(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero), _mm_unpackhi_epi8(c, zero));
        f[0] = v;
        f[1] = _mm_sub_epi8(v, a);
        f[2] = _mm_sub_epi8(v, b);
        f[3] = _mm_sub_epi8(v, mean);
        f[4] = _mm_sub_epi8(v, _mm_packus_epi16(low, high));
    }
    // The weights of a filter's 16 bytes as two 64-bit partial sums.
    static __m128i Weights(__m128i x) {
        const __m128i zero = _mm_setzero_si128();
        return _mm_sad_epu8(_mm_min_epu8(x, _mm_sub_epi8(zero, x)), zero);
    }
};

__m128i Load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

// Writes the filter type and the filtered bytes of a line to out, with the
// filter of least weight. line and above hold the line and the one before
// (zeros for the first) from index 1, with a zero at index 0 for the pixel
// left of the first, so that every loop runs without branches. Sixteen
// pixels at a time, the rest one by one.
void FilterRow(const uint8_t* line, const uint8_t* above, int width, std::array<std::vector<uint8_t>, 5>& trial,
               uint8_t* out) {
    __m128i sums[5];
    for (__m128i& sum : sums) sum = _mm_setzero_si128();
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        const TFilters16 f(Load(line + x + 1), Load(line + x), Load(above + x + 1), Load(above + x));
        for (size_t k = 0; k < 5; ++k) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(trial[k].data() + x), f.f[k]);
            sums[k] = _mm_add_epi64(sums[k], TFilters16::Weights(f.f[k]));
        }
    }
    uint32_t weight[5];
    for (size_t k = 0; k < 5; ++k)
        weight[k] = static_cast<uint32_t>(_mm_cvtsi128_si64(sums[k]) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(sums[k], sums[k])));
    uint8_t *none = trial[0].data(), *sub = trial[1].data(), *up = trial[2].data(), *average = trial[3].data(),
            *paeth = trial[4].data();
    for (; x < width; ++x) {
        const uint8_t v = line[x + 1];
        none[x] = v;
        sub[x] = uint8_t(v - line[x]);
        up[x] = uint8_t(v - above[x + 1]);
        average[x] = uint8_t(v - ((line[x] + above[x + 1]) >> 1));
        paeth[x] = uint8_t(v - Paeth(line[x], above[x + 1], above[x]));
        weight[0] += Weight(none[x]);
        weight[1] += Weight(sub[x]);
        weight[2] += Weight(up[x]);
        weight[3] += Weight(average[x]);
        weight[4] += Weight(paeth[x]);
    }
    int best = 0;
    for (int f = 1; f < 5; ++f)
        if (weight[f] < weight[best]) best = f;
    out[0] = uint8_t(best);
    std::copy(trial[size_t(best)].begin(), trial[size_t(best)].begin() + width, out + 1);
}

struct TCompressorFree {
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

// The rows with their filter bytes: grey rows filtered, palette rows as
// they are.
std::vector<uint8_t> FilteredRows(const QImage& image, bool filter) {
    const int width = image.width(), height = image.height();
    const size_t stride = size_t(width) + 1;
    std::vector<uint8_t> filtered(stride * size_t(height));
    if (!filter) {
        for (int y = 0; y < height; ++y) {
            uint8_t* out = filtered.data() + stride * size_t(y);
            out[0] = 0;
            std::copy(image.constScanLine(y), image.constScanLine(y) + width, out + 1);
        }
        return filtered;
    }
    std::vector<uint8_t> line(stride, 0), above(stride, 0);
    std::array<std::vector<uint8_t>, 5> trial;
    for (auto& t : trial) t.resize(size_t(width));
    for (int y = 0; y < height; ++y) {
        line.swap(above);
        std::copy(image.constScanLine(y), image.constScanLine(y) + width, line.begin() + 1);
        FilterRow(line.data(), above.data(), width, trial, filtered.data() + stride * size_t(y));
    }
    return filtered;
}

}  // namespace

std::optional<QByteArray> EightBitPng(const QImage& image, int level) {
    const TPngKind kind = KindOf(image);
    if (kind == TPngKind::None) return std::nullopt;
    const int width = image.width(), height = image.height();
    const std::vector<uint8_t> filtered = FilteredRows(image, kind == TPngKind::Grey);

    const std::unique_ptr<libdeflate_compressor, TCompressorFree> compressor(libdeflate_alloc_compressor(level));
    if (!compressor) return std::nullopt;
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    qsizetype chunk = OpenChunk(png, "IHDR");
    AppendBigEndian(png, uint32_t(width));
    AppendBigEndian(png, uint32_t(height));
    png.append('\x08');                                    // 8 bits
    png.append(kind == TPngKind::Grey ? '\x00' : '\x03');  // grey or palette
    png.append("\x00\x00\x00", 3);                          // deflate, adaptive filters, no interlace
    CloseChunk(png, chunk);
    if (kind == TPngKind::Palette) {
        chunk = OpenChunk(png, "PLTE");
        for (QRgb c : image.colorTable()) {
            png.append(char(qRed(c)));
            png.append(char(qGreen(c)));
            png.append(char(qBlue(c)));
        }
        CloseChunk(png, chunk);
    }
    if (image.dotsPerMeterX() > 0 || image.dotsPerMeterY() > 0) {
        chunk = OpenChunk(png, "pHYs");
        AppendBigEndian(png, uint32_t(image.dotsPerMeterX()));
        AppendBigEndian(png, uint32_t(image.dotsPerMeterY()));
        png.append('\x01');  // per metre
        CloseChunk(png, chunk);
    }
    chunk = OpenChunk(png, "IDAT");
    const qsizetype data = png.size();
    png.resize(data + qsizetype(libdeflate_zlib_compress_bound(compressor.get(), filtered.size())));
    const size_t packed = libdeflate_zlib_compress(compressor.get(), filtered.data(), filtered.size(),
                                                   png.data() + data, size_t(png.size() - data));
    if (packed == 0) return std::nullopt;
    png.truncate(data + qsizetype(packed));
    CloseChunk(png, chunk);
    CloseChunk(png, OpenChunk(png, "IEND"));
    return png;
}

}  // namespace zentrel
