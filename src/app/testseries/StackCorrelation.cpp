/*
 * Replaces an image stack, in its own memory, by the scaled time autocorrelation of each pixel.
 * CorrelateStack cuts the pixels into blocks and hands them to the parallel loop; CorrelateBlock
 * gathers each pixel's time series, passes it through ScalePixelCorrelation and writes the outcome
 * back. Each block collects its kept pixels and sums in a TBlock of its own, so the workers need
 * no lock, and the blocks are merged after the loop.
 */
#include "app/testseries/StackCorrelation.h"

#include <QString>
#include <algorithm>
#include <cmath>

#include "core/threads/ParallelFor.h"
#include "imaging/fourier/myfft.h"
#include "platform/Exceptions.h"
#include "platform/Rounding.h"

namespace zentrel {

namespace {

// Consecutive pixels worked as one piece of the parallel loop: their values
// (StackFrameCount doubles each) stay in the cache while they are worked.
constexpr int64_t BlockPixels = 1024;

// What one block contributes: its kept pixels and their sums per lag.
struct TBlock {
    std::vector<int64_t> Kept;
    std::vector<float> Lags;
    std::vector<double> Sum = std::vector<double>(StackFrameCount, 0.0);
    // Minimum and maximum start at the opposite ends of the scaled range, so a block without kept
    // pixels changes nothing in the merge.
    std::vector<double> Min = std::vector<double>(StackFrameCount, 255.0);
    std::vector<double> Max = std::vector<double>(StackFrameCount, 0.0);
};

void AddKeptPixel(TBlock& block, int64_t pixel, const std::vector<double>& row) {
    block.Kept.push_back(pixel);
    // A circular autocorrelation is symmetric, lag j equalling lag 128 - j, so lags 0 to 64 hold
    // all of it.
    for (int j = 0; j < StackFcsLags; ++j) block.Lags.push_back(float(row[size_t(j)]));
    for (int k = 0; k < StackFrameCount; ++k) {
        const double v = row[size_t(k)];
        block.Sum[size_t(k)] += v;
        block.Min[size_t(k)] = std::min(block.Min[size_t(k)], v);
        block.Max[size_t(k)] = std::max(block.Max[size_t(k)], v);
    }
}

// The block of pixels First .. First + Count - 1: gathered from the frames,
// scaled, and written back into the frames.
void CorrelateBlock(const std::vector<uint8_t*>& Frames, int64_t First, int64_t Count, TBlock& block) {
    const size_t n = size_t(Count), lags = size_t(StackFrameCount);
    std::vector<double> values(n * lags);
    // Turns frame order into pixel order: the series of pixel i lies at i * 128 to i * 128 + 127.
    for (size_t k = 0; k < lags; ++k) {
        const uint8_t* frame = Frames[k] + First;
        for (size_t i = 0; i < n; ++i) values[i * lags + k] = frame[i];
    }
    std::vector<bool> kept(n);
    std::vector<double> row(lags);
    for (size_t i = 0; i < n; ++i) {
        std::copy_n(values.begin() + ptrdiff_t(i * lags), lags, row.begin());
        kept[i] = ScalePixelCorrelation(row);
        if (!kept[i]) continue;
        std::copy(row.begin(), row.end(), values.begin() + ptrdiff_t(i * lags));
        AddKeptPixel(block, First + int64_t(i), row);
    }
    // The frames are both input and output, so writing starts only once the whole block has been
    // read. Dropped pixels still hold raw grey values in the buffer and are written as 0.
    for (size_t k = 0; k < lags; ++k) {
        uint8_t* frame = Frames[k] + First;
        for (size_t i = 0; i < n; ++i) frame[i] = kept[i] ? RoundToByte(values[i * lags + k]) : 0;
    }
}

}  // namespace

bool ScalePixelCorrelation(std::vector<double>& Row) {
    AutoCorrelation(Row, StackLog2);
    // Lag 0 is scaled last, so every lag is still divided by the
    // unscaled lag 0 and the test of lag 1 sees r_1 until then.
    for (int j = StackFrameCount - 1; j >= 0 && Row[0] != 0; --j) {
        // With Row[0] = 1 and Row[1] = 0.6, lags 127 to 1 are tested with 0.6 and lag 1 becomes
        // 153; the last pass tests 153 / 1 and sets lag 0 to 255. A ratio of exactly 0.5 fails,
        // and the zero then stored in Row[0] ends the loop.
        if (Row[1] / Row[0] > 0.5)
            Row[size_t(j)] = std::min(255.0, std::abs(Row[size_t(j)] * 255 / Row[0]));
        else
            Row[0] = 0;
    }
    if (Row[0] == 0) return false;
    const auto first = Row.begin();
    if (std::all_of(first, first + StackFrameCount, [&](double v) { return v == *first; })) {
        Row[0] = 0;
        return false;
    }
    return true;
}

TStackCorrelation CorrelateStack(const std::vector<uint8_t*>& Frames, int64_t Pixels) {
    if (Frames.size() != size_t(StackFrameCount))
        throw Exception(
            QStringLiteral("An image stack needs %1 frames, not %2").arg(StackFrameCount).arg(Frames.size()));
    const int64_t count = std::max<int64_t>(Pixels, 0);
    // Rounded up so that a partial block counts: 2500 pixels give 3 blocks, the last with 452
    // pixels.
    std::vector<TBlock> blocks(size_t((count + BlockPixels - 1) / BlockPixels));
    ParallelFor(int(blocks.size()), [&](int b) {
        const int64_t first = int64_t(b) * BlockPixels;
        CorrelateBlock(Frames, first, std::min(BlockPixels, count - first), blocks[size_t(b)]);
    });
    TStackCorrelation result;
    result.Mean.assign(StackFrameCount, 0.0);
    result.Min.assign(StackFrameCount, 255.0);
    result.Max.assign(StackFrameCount, 0.0);
    // Going by block index, not by finishing order, keeps KeptPixels ascending and its rows in
    // KeptLags aligned with it.
    for (const TBlock& block : blocks) {
        result.KeptPixels.insert(result.KeptPixels.end(), block.Kept.begin(), block.Kept.end());
        result.KeptLags.insert(result.KeptLags.end(), block.Lags.begin(), block.Lags.end());
        for (size_t k = 0; k < size_t(StackFrameCount); ++k) {
            result.Mean[k] += block.Sum[k];
            result.Min[k] = std::min(result.Min[k], block.Min[k]);
            result.Max[k] = std::max(result.Max[k], block.Max[k]);
        }
    }
    // Mean holds sums up to here; without kept pixels it stays 0 instead of becoming 0 / 0.
    if (result.KeptCount() > 0)
        for (double& mean : result.Mean) mean /= double(result.KeptCount());
    return result;
}

}  // namespace zentrel
