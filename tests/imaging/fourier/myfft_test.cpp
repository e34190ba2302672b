/*
 * Checks a power-of-two FFT, its autocorrelation and the smoothing of 16-bit frames against
 * directly computed values. These functions overwrite their arguments, so a test that needs the
 * input afterwards copies it before the call. The signals come from fixed seeds, so a failing run
 * can be repeated. The FFT keeps tables shared by all threads, and the concurrency test depends on
 * clearing them between its single-threaded pass and the start of its threads.
 */
#include "imaging/fourier/myfft.h"
#include "platform/Exceptions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <latch>
#include <numbers>
#include <random>
#include <thread>

namespace zentrel {
namespace {

// The defaulted comparison is exact, element by element, with no tolerance; the tests for
// untouched data and for equal results across threads rest on that.
struct TSignal {
    TDoubleVector Re, Im;
    bool operator==(const TSignal&) const = default;
};

TSignal RandomSignal(int N, unsigned seed) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    TSignal s{TDoubleVector(N), TDoubleVector(N)};
    for (int k = 0; k < N; ++k) {
        s.Re[k] = value(gen);
        s.Im[k] = value(gen);
    }
    return s;
}

TEST(FFT, ForwardIsTheScaledDFTWithTheNegativeExponent) {
    const int N = 8;
    TSignal s = RandomSignal(N, 1);
    const TSignal original = s;
    // The third argument is the base-2 logarithm of the length, so 3 stands for the 8 points.
    FFT(s.Re, s.Im, 3, true);
    for (int u = 0; u < N; ++u) {
        std::complex<double> sum;
        for (int k = 0; k < N; ++k)
            sum += std::complex<double>(original.Re[k], original.Im[k]) *
                   std::polar(1.0, -2 * std::numbers::pi * u * k / N);
        // The forward transform carries a factor 1/sqrt(N), which the plain sum lacks. With the
        // same factor on the inverse, a round trip gives back the input without further scaling.
        EXPECT_NEAR(s.Re[u], sum.real() / std::sqrt(N), 1e-12);
        EXPECT_NEAR(s.Im[u], sum.imag() / std::sqrt(N), 1e-12);
    }
}

TEST(FFT, ForwardThenInverseReproducesTheInput) {
    // Covers 4 to 4096 points; smaller sizes are left untouched by the FFT and would pass without
    // testing anything.
    for (int log2n = 2; log2n <= 12; ++log2n) {
        TSignal s = RandomSignal(1 << log2n, log2n);
        const TSignal original = s;
        FFT(s.Re, s.Im, log2n, true);
        FFT(s.Re, s.Im, log2n, false);
        for (size_t k = 0; k < s.Re.size(); ++k) {
            EXPECT_NEAR(s.Re[k], original.Re[k], 1e-12) << log2n;
            EXPECT_NEAR(s.Im[k], original.Im[k], 1e-12) << log2n;
        }
    }
}

TEST(FFT, ImpulseGivesTheConstantOneOverRootN) {
    for (int log2n : {2, 5, 10}) {
        const int N = 1 << log2n;
        TDoubleVector re(N, 0.0), im(N, 0.0);
        re[0] = 1.0;
        FFTInPlace(log2n, re.data(), im.data(), true);
        for (int k = 0; k < N; ++k) {
            // Only k = 0 contributes to the sum, and its exponential is 1 for each u, so each
            // output is 1/sqrt(N): 0.5 for 4 points, 1/32 for 1024.
            EXPECT_NEAR(re[k], 1.0 / std::sqrt(N), 1e-15);
            EXPECT_NEAR(im[k], 0.0, 1e-15);
        }
    }
}

TEST(FFT, BelowFourPointsNothingHappens) {
    TSignal s{{3.0, -1.0}, {0.5, 2.0}};
    const TSignal original = s;
    FFT(s.Re, s.Im, 1, true);
    EXPECT_EQ(s, original);
    FFT(s.Re, s.Im, 0, false);
    EXPECT_EQ(s, original);
}

// Both arrays must hold 2^log2n elements: 7 is one short of 8, whether it is the real or the
// imaginary part. The exponent 31 must be refused as well, before 2^31 elements are touched.
TEST(FFT, ShortArraysAndHugeSizesRaise) {
    TDoubleVector re(7), im(8);
    EXPECT_THROW(FFT(re, im, 3, true), Exception);
    EXPECT_THROW(FFT(im, re, 3, true), Exception);
    EXPECT_THROW(FFT(im, im, 31, true), Exception);
    TDoubleVector data(3);
    EXPECT_THROW(AutoCorrelation(data, 2), Exception);
}

TEST(FFT, AutoCorrelation) {
    TDoubleVector constant(16, 2.5);
    AutoCorrelation(constant, 4);
    for (double v : constant) EXPECT_NEAR(v, 1.0, 1e-12);
    TDoubleVector zeros(16, 0.0);
    AutoCorrelation(zeros, 4);
    // With all zeros, dividing by the value at lag 0 would be 0/0; the result is defined as
    // exactly 1 for each lag.
    EXPECT_EQ(zeros, TDoubleVector(16, 1.0));
    // A square wave of period 4: lag 2 is anti-correlated, lags 1 and 3 not.
    TDoubleVector square{1, 1, -1, -1, 1, 1, -1, -1, 9};
    // Lags wrap around within the first 8 elements and are divided by lag 0: lag 2 sums to -8
    // against 8, giving -1, and lag 1 sums to 0. The ninth element lies beyond 2^3 and must keep
    // its 9.
    AutoCorrelation(square, 3);
    const TDoubleVector expected{1, 0, -1, 0, 1, 0, -1, 0, 9};
    for (size_t k = 0; k < expected.size(); ++k) EXPECT_NEAR(square[k], expected[k], 1e-12) << k;
}

// Transforms of several sizes run on several threads at once, starting from
// empty tables so that the tables grow while others transform, give the
// single-threaded results bit for bit.
TEST(FFT, ConcurrentTransformsEqualSingleThreadedResults) {
    constexpr int Threads = 8, Sizes = 11;
    std::vector<TSignal> inputs, expected;
    for (int k = 0; k < Sizes; ++k) {
        inputs.push_back(RandomSignal(1 << (k + 2), k));
        TSignal s = inputs.back();
        FFT(s.Re, s.Im, k + 2, true);
        expected.push_back(s);
    }
    // Has to follow the loop above, whose transforms filled the tables; otherwise the threads
    // would find them complete and never make them grow.
    FreeFFTTables();
    // Holds each thread until all 8 have arrived, so that their first transforms overlap.
    std::latch start(Threads);
    // Sized in advance so that each thread writes only to its own row and no lock is needed.
    std::vector<std::vector<TSignal>> results(Threads, std::vector<TSignal>(Sizes));
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t)
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            for (int n = 0; n < Sizes; ++n) {
                // Odd threads go from the largest size down, even ones start at t and wrap round:
                // t = 2 takes 2 to 10, then 0 and 1. Either way each size is visited once, so no
                // result stays empty.
                const int k = (t % 2) ? Sizes - 1 - n : (n + t) % Sizes;  // some grow, some reuse
                TSignal s = inputs[k];
                FFT(s.Re, s.Im, k + 2, true);
                results[t][k] = s;
            }
        });
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < Threads; ++t)
        for (int k = 0; k < Sizes; ++k) EXPECT_EQ(results[t][k], expected[k]) << t << ", " << k;
}

TEST(SmoothBackground16, ChooseBinFactor) {
    // Each factor divides both sides: 14 x 14 allows 7, while the prime 13 leaves only 1. On the
    // same 1000 x 1000 frame, sigma 10 gives 2 and sigma 5 gives 1. A NaN sigma means no binning.
    const struct {
        int32_t W, H;
        double Sigma;
        int32_t n;
    } cases[] = {{1024, 768, 40, 8},   {1000, 1000, 10, 2}, {1000, 1000, 5, 1}, {16, 8, 100, 4},
                 {2592, 1944, 160, 8}, {14, 14, 100, 7},    {13, 13, 100, 1},   {100, 100, NAN, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(ChooseBinFactor(c.W, c.H, c.Sigma), c.n) << c.W << " x " << c.H;
}

TEST(SmoothBackground16, UniformAndZeroFrames) {
    // The result is scaled so that its maximum becomes 65535, even with sigma 0, so a uniform 1234
    // turns into 65535. A zero frame has no maximum to scale by and stays zero.
    for (double sigma : {40.0, 2.0, 0.0}) {
        TWordVector frame(64 * 48, 1234);
        SmoothBackground16(frame.data(), 64, 48, sigma);
        EXPECT_EQ(frame, TWordVector(64 * 48, 65535)) << sigma;
        TWordVector zero(64 * 48, 0);
        SmoothBackground16(zero.data(), 64, 48, sigma);
        EXPECT_EQ(zero, TWordVector(64 * 48, 0)) << sigma;
    }
}

TEST(SmoothBackground16, ARampStaysARampPeakingAt65535) {
    for (double sigma : {3.0, 24.0}) {  // unbinned and binned by 8
        const int W = 64, H = 32;
        TWordVector frame(W * H);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) frame[y * W + x] = static_cast<uint16_t>(1000 + 100 * x);
        SmoothBackground16(frame.data(), W, H, sigma);
        EXPECT_EQ(*std::max_element(frame.begin(), frame.end()), 65535) << sigma;
        for (int y = 0; y < H; ++y)
            for (int x = 1; x < W; ++x) EXPECT_GE(frame[y * W + x], frame[y * W + x - 1]) << sigma;
        // The comparison of neighbours accepts equal values, so a completely flat frame would pass
        // it; this line rules that out.
        EXPECT_LT(frame[0], frame[W - 1]);
    }
}

TEST(SmoothBackground16, BlurReferenceOnASmallFrame) {
    // 1 x 3 frame, sigma 1: radius 3, weights exp(-d²/2) cut to the row.
    TWordVector frame{0, 0, 1000};
    SmoothBackground16(frame.data(), 3, 1, 1.0);
    // Each pixel is divided by the weights that fall inside the row: 1 + w1 + w2 at the ends, 1 +
    // 2 w1 in the middle. The peak v2 is about 574 and becomes 65535, so the first pixel ends at
    // 65535 w2, about 8869.
    const double w1 = std::exp(-0.5), w2 = std::exp(-2.0);
    const double v0 = 1000 * w2 / (1 + w1 + w2), v1 = 1000 * w1 / (1 + 2 * w1),
                 v2 = 1000 / (1 + w1 + w2);
    EXPECT_EQ(frame, (TWordVector{uint16_t(std::nearbyint(v0 * 65535 / v2)),
                                  uint16_t(std::nearbyint(v1 * 65535 / v2)), 65535}));
}

}  // namespace
}  // namespace zentrel
