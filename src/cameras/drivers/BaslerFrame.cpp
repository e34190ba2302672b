#include "cameras/drivers/BaslerFrame.h"

#include <algorithm>
#include <cstring>

namespace zentrel {

namespace {

// Widens bytes to words in place, from the last to the first so that no byte
// is overwritten before it is read; counts the 255s.
uint32_t WidenBytes(uint16_t* buf, size_t count) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(buf);
    uint32_t saturated = 0;
    for (size_t i = count; i-- > 0;) {
        const uint8_t b = bytes[i];
        saturated += b == 255;
        buf[i] = b;
    }
    return saturated;
}

// The samples equal to value. Counted in blocks of a fixed length, which the
// compiler turns into vector compares: every frame of a million samples is
// counted for its saturated ones.
uint32_t CountEqual(const uint16_t* samples, size_t count, uint16_t value) {
    constexpr size_t block = 32;
    uint32_t equal = 0;
    size_t i = 0;
    for (; i + block <= count; i += block) {
        uint16_t hits = 0;
        for (size_t k = 0; k < block; ++k) hits += samples[i + k] == value;
        equal += hits;
    }
    for (; i < count; ++i) equal += samples[i] == value;
    return equal;
}

template <typename T>
void ReverseRows(T* pixels, int width, int height) {
    for (int y = 0; y < height; ++y) std::reverse(pixels + size_t(y) * width, pixels + size_t(y + 1) * width);
}

template <typename T>
void SwapRowsTopToBottom(T* pixels, int width, int height, uint8_t* scratch) {
    const size_t row = sizeof(T) * size_t(width);
    for (int y = 0; y < height / 2; ++y) {
        T* top = pixels + size_t(y) * width;
        T* bottom = pixels + size_t(height - 1 - y) * width;
        std::memcpy(scratch, top, row);
        std::memcpy(top, bottom, row);
        std::memcpy(bottom, scratch, row);
    }
}

// Each turned pixel k takes the copy's pixel index[k]. The pixels are visited
// in square tiles of the input, so the reads stay within a few rows: output
// pixel x * H + (H - 1 - y) of input column x, row y.
template <typename T>
void Turn(T* pixels, int width, int height, uint8_t* copy, std::span<const uint32_t> index) {
    constexpr int tile = 32;
    std::memcpy(copy, pixels, size_t(width) * height * sizeof(T));
    const T* source = reinterpret_cast<const T*>(copy);
    for (int x0 = 0; x0 < width; x0 += tile)
        for (int y0 = 0; y0 < height; y0 += tile)
            for (int x = x0; x < std::min(x0 + tile, width); ++x)
                for (int y = y0; y < std::min(y0 + tile, height); ++y) {
                    const size_t k = size_t(x) * height + (height - 1 - y);
                    pixels[k] = source[index[k]];
                }
}

bool Holds(const TBaslerFrameLayout& L, const TBaslerFrameBuffers& B, size_t pixels) {
    if (L.Width <= 0 || L.Height <= 0 || (L.PixelSize != 1 && L.PixelSize != 2)) return false;
    if (B.Grey.size() < pixels) return false;
    const size_t widest = L.Colour ? sizeof(TRGB48) : sizeof(uint16_t);
    if (L.Colour && B.Colour.size() < pixels) return false;
    if ((L.FlipY) && B.FlipRow.size() < widest * size_t(L.Width)) return false;
    if (L.Rotate && (B.RotationIndex.size() != pixels || B.RotationCopy.size() < widest * pixels)) return false;
    if (L.Rotate && std::any_of(B.RotationIndex.begin(), B.RotationIndex.end(), [&](uint32_t i) { return i >= pixels; }))
        return false;
    return true;
}

}  // namespace

TBaslerFrameResult FinishBaslerFrame(const TBaslerFrameLayout& L, const TBaslerFrameBuffers& B) {
    TBaslerFrameResult result;
    const size_t pixels = size_t(std::max(L.Width, 0)) * size_t(std::max(L.Height, 0));
    if (!Holds(L, B, pixels)) return result;
    uint16_t* grey = B.Grey.data();
    TRGB48* colour = B.Colour.data();
    if (L.Colour) {
        const bool mosaic = L.PixelSize == 2
                                ? DemosaicBayer16(B.Grey.first(pixels), L.Width, L.Height, B.Colour.first(pixels))
                                : DemosaicBayer8(std::span(reinterpret_cast<const uint8_t*>(grey), pixels), L.Width,
                                                 L.Height, B.Colour.first(pixels));
        if (!mosaic) return result;
        RGB48ToGray16(B.Colour.first(pixels), L.Width, L.Height, B.Grey.first(pixels), 0);
    }
    if (L.PixelSize == 2 || L.Colour) {
        const int bits = std::clamp(L.BitSize, 1, 16);
        result.Maxvalue = uint16_t((1u << bits) - 1);
        result.Overflowcount = CountEqual(grey, pixels, result.Maxvalue);
    } else {
        result.Maxvalue = 255;
        result.Overflowcount = WidenBytes(grey, pixels);
    }
    if (L.FlipX) {
        ReverseRows(grey, L.Width, L.Height);
        if (L.Colour) ReverseRows(colour, L.Width, L.Height);
    }
    if (L.FlipY) {
        SwapRowsTopToBottom(grey, L.Width, L.Height, B.FlipRow.data());
        if (L.Colour) SwapRowsTopToBottom(colour, L.Width, L.Height, B.FlipRow.data());
    }
    if (L.Rotate) {
        Turn(grey, L.Width, L.Height, B.RotationCopy.data(), B.RotationIndex);
        if (L.Colour) Turn(colour, L.Width, L.Height, B.RotationCopy.data(), B.RotationIndex);
    }
    result.Done = true;
    return result;
}

std::vector<uint32_t> QuarterTurnIndex(int Width, int Height) {
    std::vector<uint32_t> index(size_t(std::max(Width, 0)) * size_t(std::max(Height, 0)));
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) index[size_t(x) * Height + (Height - 1 - y)] = uint32_t(y) * Width + x;
    return index;
}

}  // namespace zentrel
