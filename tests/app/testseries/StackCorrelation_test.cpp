// The image stack's correlation against the plain sums of every lag: the
// pixels that are kept and dropped, the scaled values written back into the
// frames, and the mean, minimum and maximum per lag. The pixels are worked
// on the parallel loop, so the suite runs under ThreadSanitizer too.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

#include "StackSupport.h"
#include "platform/Exceptions.h"
#include "platform/Rounding.h"

namespace zentrel::test {
namespace {

std::vector<uint8_t*> Buffers(std::vector<std::vector<uint8_t>>& frames) {
    std::vector<uint8_t*> buffers;
    for (auto& frame : frames) buffers.push_back(frame.data());
    return buffers;
}

struct TPixelCase {
    const char* Name;
    std::function<uint8_t(int k)> Value;
    bool Kept;
};

// Pixels whose fate the description fixes, each on its own.
TEST(StackCorrelation, PixelsAreKeptOnlyWhenCorrelatedAboveOneHalfAndNotConstant) {
    const TPixelCase cases[] = {
        {"dark in every frame", [](int) { return uint8_t(0); }, false},
        {"constant and bright", [](int) { return uint8_t(100); }, false},
        {"lag-1 correlation exactly 0.5 (2, 2, 0, 0, ...)", [](int k) { return uint8_t(k % 4 < 2 ? 2 : 0); }, false},
        {"alternating (lag-1 correlation 0)", [](int k) { return uint8_t(k % 2 ? 200 : 0); }, false},
        {"lag-1 correlation 0.55 (20, 20, 1, 1, ...)", [](int k) { return uint8_t(k % 4 < 2 ? 20 : 1); }, true},
        {"one slow wave", [](int k) { return uint8_t(128 + 100 * std::sin(2 * std::numbers::pi * k / 128)); }, true},
        {"a single flash", [](int k) { return uint8_t(k == 5 ? 255 : 0); }, false},
    };
    for (const TPixelCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<double> row;
        for (int k = 0; k < StackFrameCount; ++k) row.push_back(c.Value(k));
        const TPlainCorrelation plain = PlainCorrelation(row);
        ASSERT_EQ(plain.Kept, c.Kept) << "the case itself";
        EXPECT_EQ(ScalePixelCorrelation(row), c.Kept);
        if (!c.Kept) {
            EXPECT_EQ(row[0], 0.0);
            continue;
        }
        EXPECT_EQ(row[0], 255.0);
        for (int j = 1; j < StackFrameCount; ++j) EXPECT_NEAR(row[size_t(j)], plain.Scaled[size_t(j)], 1e-9) << j;
    }
}

TEST(StackCorrelation, FramesMeansAndKeptPixelsFollowThePlainSums) {
    // Not a whole number of the loop's blocks; random pixels (mostly kept),
    // dark ones, constant ones and alternating ones (dropped).
    const int64_t pixels = 2500;
    std::mt19937 random(7);
    std::vector<uint8_t> noise(size_t(pixels) * StackFrameCount);
    for (uint8_t& v : noise) v = uint8_t(random() % 256);
    auto frames = MakeStack(pixels, [&](int64_t p, int k) -> uint8_t {
        switch (p % 7) {
            case 0: return 0;
            case 1: return 77;
            case 2: return k % 2 ? 0 : 180;
            default: return noise[size_t(p) * StackFrameCount + size_t(k)];
        }
    });
    const auto original = frames;
    const TStackCorrelation result = CorrelateStack(Buffers(frames), pixels);

    std::vector<int64_t> kept;
    std::vector<double> sum(StackFrameCount, 0.0), lo(StackFrameCount, 255.0), hi(StackFrameCount, 0.0);
    for (int64_t p = 0; p < pixels; ++p) {
        const TPlainCorrelation plain = PlainCorrelation(SeriesOf(original, p));
        for (int k = 0; k < StackFrameCount; ++k) {
            const double s = plain.Kept ? plain.Scaled[size_t(k)] : 0.0;
            // Away from a half, the rounding cannot depend on the last bits.
            if (std::abs(s - std::floor(s) - 0.5) > 1e-6) {
                ASSERT_EQ(frames[size_t(k)][size_t(p)], RoundToByte(s)) << "pixel " << p << " frame " << k;
            }
        }
        if (!plain.Kept) continue;
        const size_t row = kept.size();
        kept.push_back(p);
        for (int j = 0; j < StackFcsLags; ++j)
            ASSERT_NEAR(result.KeptLags[row * StackFcsLags + size_t(j)], plain.Scaled[size_t(j)], 1e-4);
        for (int k = 0; k < StackFrameCount; ++k) {
            sum[size_t(k)] += plain.Scaled[size_t(k)];
            lo[size_t(k)] = std::min(lo[size_t(k)], plain.Scaled[size_t(k)]);
            hi[size_t(k)] = std::max(hi[size_t(k)], plain.Scaled[size_t(k)]);
        }
    }
    ASSERT_EQ(result.KeptPixels, kept);
    ASSERT_GT(kept.size(), size_t(pixels / 2));
    ASSERT_EQ(result.KeptLags.size(), kept.size() * StackFcsLags);
    for (int k = 0; k < StackFrameCount; ++k) {
        EXPECT_NEAR(result.Mean[size_t(k)], sum[size_t(k)] / double(kept.size()), 1e-9) << k;
        EXPECT_NEAR(result.Min[size_t(k)], lo[size_t(k)], 1e-9) << k;
        EXPECT_NEAR(result.Max[size_t(k)], hi[size_t(k)], 1e-9) << k;
    }
    EXPECT_EQ(result.Mean[0], 255.0);
    // The same stack again gives the same figures to the last bit.
    auto again = original;
    const TStackCorrelation second = CorrelateStack(Buffers(again), pixels);
    EXPECT_EQ(second.Mean, result.Mean);
    EXPECT_EQ(second.KeptLags, result.KeptLags);
    EXPECT_EQ(again, frames);
}

TEST(StackCorrelation, WithoutKeptPixelsTheFramesAreBlackAndTheFiguresAtTheirStart) {
    auto frames = MakeStack(300, [](int64_t p, int) { return uint8_t(p % 3 ? 0 : 50); });
    const TStackCorrelation result = CorrelateStack(Buffers(frames), 300);
    EXPECT_EQ(result.KeptCount(), 0);
    EXPECT_TRUE(result.KeptLags.empty());
    EXPECT_EQ(result.Mean, std::vector<double>(StackFrameCount, 0.0));
    EXPECT_EQ(result.Min, std::vector<double>(StackFrameCount, 255.0));
    EXPECT_EQ(result.Max, std::vector<double>(StackFrameCount, 0.0));
    for (const auto& frame : frames) EXPECT_EQ(frame, std::vector<uint8_t>(300, 0));
}

TEST(StackCorrelation, AStackOfAnotherLengthIsRefused) {
    std::vector<std::vector<uint8_t>> frames(StackFrameCount - 1, std::vector<uint8_t>(4, 1));
    EXPECT_THROW(CorrelateStack(Buffers(frames), 4), Exception);
    // No pixels at all: nothing kept, nothing touched.
    auto empty = MakeStack(0, [](int64_t, int) { return uint8_t(0); });
    EXPECT_EQ(CorrelateStack(Buffers(empty), 0).KeptCount(), 0);
}

}  // namespace
}  // namespace zentrel::test
