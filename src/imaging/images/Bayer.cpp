/*
 * Turns raw mosaic frames into 48-bit colour and reduces or draws such colour. The demosaic calls
 * for both depths end in one template: each inner row is started by the SSE2 form where it is
 * built and chosen, and finished by the portable loop. The outer rows and columns are filled last,
 * by copying, because the copies read finished inner pixels. The grey and bitmap functions are
 * separate steps on a caller's buffer and share only the size check with the demosaic.
 */
#include "imaging/images/Bayer.h"

#include "imaging/images/BayerPaths.h"

#include "platform/Rounding.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace zentrel {

// The cast drops the high byte, so 300 becomes 44; values must already lie in 0 .. 255 to keep
// their brightness.
TRGB48::operator TRGB24() const {
    return {static_cast<uint8_t>(Blue), static_cast<uint8_t>(Green), static_cast<uint8_t>(Red)};
}

TRGB48 operator*(const TRGB48& a, double b) {
    auto scale = [b](uint16_t channel) { return static_cast<uint16_t>(Round(channel * b)); };
    return {scale(a.Blue), scale(a.Green), scale(a.Red)};
}

// A channel below b wraps instead of stopping at 0: 5 - 7 gives 65534.
TRGB48 operator-(const TRGB48& a, int32_t b) {
    auto sub = [b](uint16_t channel) { return static_cast<uint16_t>(channel - b); };
    return {sub(a.Blue), sub(a.Green), sub(a.Red)};
}

namespace {

// The sign tests come first because a negative int would turn into a huge size; multiplying as
// size_t keeps a large W * H from overflowing int.
bool FitsFrame(std::size_t size, int W, int H) {
    return W > 0 && H > 0 && size >= static_cast<std::size_t>(W) * static_cast<std::size_t>(H);
}

// The sites of one inner row: up, cur and down are the raw rows y - 1, y, y + 1.
template <typename T>
struct TSite {
    const T* up;
    const T* cur;
    const T* down;
    // Summed as unsigned because four 16-bit values reach 262140. The shift truncates: 1 + 2 + 2 +
    // 2 gives 1.
    unsigned Cross(int x) const { return (unsigned(cur[x - 1]) + cur[x + 1] + up[x] + down[x]) >> 2; }
    unsigned Diag(int x) const {
        return (unsigned(up[x - 1]) + up[x + 1] + down[x - 1] + down[x + 1]) >> 2;
    }
    unsigned Horiz(int x) const { return (unsigned(cur[x - 1]) + cur[x + 1]) >> 1; }
    unsigned Vert(int x) const { return (unsigned(up[x]) + down[x]) >> 1; }
};

// A red row (even y) alternates red at even x and green at odd x; a blue row
// green at even x and blue at odd x. Columns first .. W - 2 are written
// (first odd).
template <typename T>
void DemosaicRow(const TSite<T>& s, bool redRow, int W, TRGB48* out, int first) {
    for (int x = first; x < W - 1; x += 2) {
        const uint16_t odd = s.cur[x];
        // At a green site of a red row the blue neighbours lie above and below and the red ones
        // left and right; in a blue row the odd site is blue, with green on the four sides and red
        // on the diagonals.
        out[x] = redRow ? TRGB48{uint16_t(s.Vert(x)), odd, uint16_t(s.Horiz(x))}
                        : TRGB48{odd, uint16_t(s.Cross(x)), uint16_t(s.Diag(x))};
        const int e = x + 1;
        // With an odd W the last inner column has no even partner: W = 5 writes 1, 2 and 3 and
        // stops before 4, which has no right neighbour.
        if (e >= W - 1) break;
        const uint16_t even = s.cur[e];
        out[e] = redRow ? TRGB48{uint16_t(s.Diag(e)), uint16_t(s.Cross(e)), even}
                        : TRGB48{uint16_t(s.Horiz(e)), even, uint16_t(s.Vert(e))};
    }
}

#if defined(__SSE2__)
// The calls without a path take the last entry, so the preferred form has to stay at the end.
constexpr TDemosaicPath BuiltPaths[] = {TDemosaicPath::Portable, TDemosaicPath::Sse2};
#else
constexpr TDemosaicPath BuiltPaths[] = {TDemosaicPath::Portable};
#endif

// The first column of an inner row the portable form has to write: 1, or
// where the SSE2 form stopped.
template <typename T>
int VectorPart([[maybe_unused]] const TSite<T>& s, [[maybe_unused]] bool redRow, [[maybe_unused]] int W,
               [[maybe_unused]] TRGB48* out, [[maybe_unused]] TDemosaicPath path) {
#if defined(__SSE2__)
    // The pointer type selects the byte or the word overload. For bytes and W = 20 one step writes
    // columns 1 .. 16 and the answer is 17, leaving 17 and 18 to the portable loop.
    if (path == TDemosaicPath::Sse2) return DemosaicRowSse2(s.up, s.cur, s.down, redRow, W, out);
#endif
    return 1;
}

template <typename T>
bool Demosaic(std::span<const T> raw, int W, int H, std::span<TRGB48> out, TDemosaicPath path) {
    // From 3 x 3 on there is at least one inner pixel with all its neighbours, which the border
    // copies need as their source.
    if (W < 3 || H < 3 || !FitsFrame(raw.size(), W, H) || !FitsFrame(out.size(), W, H))
        return false;
    const std::size_t w = static_cast<std::size_t>(W);
    for (int y = 1; y < H - 1; ++y) {
        const T* cur = raw.data() + y * w;
        const TSite<T> site{cur - w, cur, cur + w};
        const bool redRow = (y & 1) == 0;
        TRGB48* row = out.data() + y * w;
        // VectorPart runs while the arguments are evaluated, so its columns are written before
        // DemosaicRow continues at the column it answers.
        DemosaicRow(site, redRow, W, row, VectorPart(site, redRow, W, row, path));
    }
    TRGB48* o = out.data();
    // Rows 0 and H - 1 are copied before their end columns are set; the column loop below then
    // covers all rows, so corner (0, 0) ends up with the value of (1, 1).
    std::memcpy(o, o + w, w * sizeof(TRGB48));
    std::memcpy(o + (H - 1) * w, o + (H - 2) * w, w * sizeof(TRGB48));
    for (int y = 0; y < H; ++y) {
        TRGB48* row = o + y * w;
        row[0] = row[1];
        row[W - 1] = row[W - 2];
    }
    return true;
}

// For blue 10, green 20 and red 60 the modes give 60, 30, 35 and 28 (27.6 rounded). The sums are
// formed in int, so they cannot wrap at 16 bits.
uint16_t Gray(const TRGB48& c, int Mode) {
    const int mx = std::max({c.Blue, c.Green, c.Red});
    const int mn = std::min({c.Blue, c.Green, c.Red});
    switch (Mode) {
        case 0: return uint16_t(mx);
        case 1: return uint16_t((c.Blue + c.Green + c.Red) / 3);
        case 2: return uint16_t((mx + mn) / 2);
        default: return uint16_t(Round(0.08 * c.Blue + 0.71 * c.Green + 0.21 * c.Red));
    }
}

bool IsKey(const TRGB48& c, uint16_t Key) {
    return c.Blue == Key && c.Green == Key && c.Red == Key;
}

}  // namespace

std::span<const TDemosaicPath> DemosaicPaths() { return BuiltPaths; }

bool DemosaicBayer16(std::span<const uint16_t> raw, int W, int H, std::span<TRGB48> out, TDemosaicPath path) {
    return Demosaic(raw, W, H, out, path);
}

bool DemosaicBayer8(std::span<const uint8_t> raw, int W, int H, std::span<TRGB48> out, TDemosaicPath path) {
    return Demosaic(raw, W, H, out, path);
}

bool DemosaicBayer16(std::span<const uint16_t> raw, int W, int H, std::span<TRGB48> out) {
    return Demosaic(raw, W, H, out, DemosaicPaths().back());
}

bool DemosaicBayer8(std::span<const uint8_t> raw, int W, int H, std::span<TRGB48> out) {
    return Demosaic(raw, W, H, out, DemosaicPaths().back());
}

void RGB48ToGray16(std::span<const TRGB48> buf, int W, int H, std::span<uint16_t> out, int Mode) {
    if (Mode < 0 || Mode > 3 || !FitsFrame(buf.size(), W, H) || !FitsFrame(out.size(), W, H))
        return;
    const std::size_t n = static_cast<std::size_t>(W) * static_cast<std::size_t>(H);
    for (std::size_t i = 0; i < n; ++i) out[i] = Gray(buf[i], Mode);
}

void RGB48ToBitmap(std::span<const TRGB48> buf, int W, int H, QImage& bitmap, bool SwapRB,
                   uint16_t Key) {
    if (!FitsFrame(buf.size(), W, H)) return;
    // The new image takes over the format of the one passed in, so the caller must hand over a
    // BGR888 image to get a drawing.
    bitmap = QImage(W, H, bitmap.format());
    if (bitmap.format() != QImage::Format_BGR888) return;
    const std::size_t w = static_cast<std::size_t>(W);
    const std::size_t n = w * static_cast<std::size_t>(H);
    // Key pixels are left out of the maximum so that a bright key does not darken the picture.
    int m = 0;
    for (std::size_t i = 0; i < n; ++i)
        if (!IsKey(buf[i], Key)) m = std::max({m, int(buf[i].Blue), int(buf[i].Green), int(buf[i].Red)});
    // With m = 1016 the gain is 0.25 and a channel of 508 becomes 127. When all non-key pixels are
    // black, or there are none, the gain is 1, which avoids a division by zero.
    const double g = m == 0 ? 1.0 : 254.0 / m;
    const uint8_t keyByte = Key & 0xFF;
    // The cap at 254 means that a byte of 255 can only come from a key pixel.
    auto scaled = [g](uint16_t channel) { return std::min<uint8_t>(RoundToByte(channel * g), 254); };
    const int blueAt = SwapRB ? 2 : 0;
    const int redAt = SwapRB ? 0 : 2;
    for (int y = 0; y < H; ++y) {
        // Each row is found through the image's own row step (bytes per line).
        uchar* line = bitmap.scanLine(y);
        const TRGB48* src = buf.data() + y * w;
        for (int x = 0; x < W; ++x) {
            uchar* px = line + 3 * x;
            if (IsKey(src[x], Key)) {
                px[0] = px[1] = px[2] = keyByte;
            } else {
                px[blueAt] = scaled(src[x].Blue);
                px[1] = scaled(src[x].Green);
                px[redAt] = scaled(src[x].Red);
            }
        }
    }
}

void Mono8ToBitmap(std::span<const uint8_t> data, int W, int H, QImage& bitmap, TColor Color) {
    if (H == 0 || !FitsFrame(data.size(), W, H)) return;
    bitmap = QImage(W, H, QImage::Format_BGR888);
    std::array<TRGB24, 256> table;
    // The products are worked out once per grey value, not per pixel: for a channel of 200, grey
    // 51 gives 40 and grey 255 the full 200.
    for (int v = 0; v < 256; ++v)
        table[v] = {RoundToByte(v / 255.0 * BlueOf(Color)), RoundToByte(v / 255.0 * GreenOf(Color)),
                    RoundToByte(v / 255.0 * RedOf(Color))};
    const std::size_t w = static_cast<std::size_t>(W);
    for (int y = 0; y < H; ++y) {
        // The row can be written as records because TRGB24 is three bytes without gaps, in the
        // blue, green, red order of BGR888.
        auto* line = reinterpret_cast<TRGB24*>(bitmap.scanLine(y));
        const uint8_t* src = data.data() + y * w;
        for (int x = 0; x < W; ++x) line[x] = table[src[x]];
    }
}

// Each shift brings the top 8 bits of a channel to its byte and the mask cuts off the rest: with
// Bits = 12 a red of 0xABC becomes 0xAB0000. Outside 8 .. 16 a shift count would turn negative.
uint32_t RGB48ToColor(const TRGB48& c, int Bits) {
    return ((uint32_t(c.Red) << (24 - Bits)) & 0xFF0000) | ((uint32_t(c.Green) << (16 - Bits)) & 0xFF00) |
           ((uint32_t(c.Blue) >> (Bits - 8)) & 0xFF);
}

// A colour adds at most 255 to a sum, so sums started at 0 hold 16843009 colours before 32 bits
// can wrap.
void AddColorToSum(TColorSum& sums, uint32_t colour) {
    sums[0] += colour & 0xFF;
    sums[1] += (colour >> 8) & 0xFF;
    sums[2] += (colour >> 16) & 0xFF;
}

// The divisions truncate, and means of AddColorToSum sums stay in 0 .. 255, not the full 16-bit
// range.
TRGB48 DivideColorSum(const TColorSum& sums, uint32_t count) {
    if (count == 0) return {};
    return {uint16_t(sums[0] / count), uint16_t(sums[1] / count), uint16_t(sums[2] / count)};
}

}  // namespace zentrel
