// The matrix-product convolution against plain loops over the definition,
// on random inputs large enough to be cut into several row stripes.

#include "inference/engine/ConvLayers.h"

#include <gtest/gtest.h>

#include <random>

namespace zentrel::dravik {
namespace {

// One stride s and one dilation d serve both axes; the test passes each of them twice when it
// builds the engine's ConvGeometry.
struct Geometry {
    std::size_t h, w, cin, cout, kh, kw, s, d;
    Padding padding;
};

// The generator is taken by reference, so successive calls continue its sequence and input,
// weights and bias get different numbers.
std::vector<float> RandomValues(std::size_t n, std::mt19937& rng) {
    std::normal_distribution<float> normal;
    std::vector<float> v(n);
    for (float& x : v)
        x = normal(rng);
    return v;
}

// out[y][x][o] = bias[o] + sum in[y*s + ky*d - top][x*s + kx*d - left][c] * W[o][ky][kx][c]
Tensor PlainConvolution(const Tensor& in, const Geometry& g, const std::vector<float>& w,
                        const std::vector<float>& bias) {
    // Output sizes and leading padding are taken from PlaceWindow, so this reference checks the
    // sums and the indexing but not the placement of the windows.
    const AxisWindow rows = PlaceWindow(g.h, g.kh, g.s, g.d, g.padding);
    const AxisWindow cols = PlaceWindow(g.w, g.kw, g.s, g.d, g.padding);
    Shape shape = in.shape;
    shape[Height] = rows.out;
    shape[Width] = cols.out;
    shape[Depth] = g.cout;
    Tensor out(shape);
    for (std::size_t y = 0; y < rows.out; ++y)
        for (std::size_t x = 0; x < cols.out; ++x)
            for (std::size_t o = 0; o < g.cout; ++o) {
                // Summing in double keeps the reference's own rounding far below the tolerance of
                // 1e-4.
                double sum = bias[o];
                for (std::size_t ky = 0; ky < g.kh; ++ky)
                    for (std::size_t kx = 0; kx < g.kw; ++kx) {
                        // The subtraction is done in signed numbers because a window may start in
                        // the padding: with y = 0, ky = 0 and one row before, iy is -1, which
                        // would wrap round to a huge index in size_t.
                        const long iy = long(y * g.s + ky * g.d) - long(rows.before);
                        const long ix = long(x * g.s + kx * g.d) - long(cols.before);
                        // Positions in the padding count as zero, so skipping them leaves the sum
                        // right.
                        if (iy < 0 || ix < 0 || iy >= long(g.h) || ix >= long(g.w))
                            continue;
                        // The input channel runs fastest in the weights, then kernel column,
                        // kernel row and output. With a 3 x 3 kernel and 3 input channels, o = 1,
                        // ky = 0, kx = 2, c = 1 is weight ((1*3 + 0)*3 + 2)*3 + 1 = 34.
                        for (std::size_t c = 0; c < g.cin; ++c)
                            sum += double(in.values[in.Index(0, 0, iy, ix, c)]) *
                                   w[((o * g.kh + ky) * g.kw + kx) * g.cin + c];
                    }
                out.values[out.Index(0, 0, y, x, o)] = float(sum);
            }
    return out;
}

TEST(Convolution, MatrixFormMatchesPlainLoops) {
    // The fixed seed gives the same inputs on every run, so a failing case can be repeated.
    std::mt19937 rng(5);
    const Geometry cases[] = {
        {300, 280, 3, 5, 3, 3, 1, 1, Padding::Same},  // several row stripes
        {31, 17, 2, 4, 4, 2, 2, 1, Padding::Same},    // even kernel, odd sizes
        {20, 21, 3, 2, 3, 3, 1, 2, Padding::Valid},   // dilation
        {16, 16, 8, 6, 1, 1, 1, 1, Padding::Valid},   // pointwise without patches
        {9, 11, 1, 3, 5, 3, 3, 1, Padding::Valid},    // stride larger than one
    };
    for (const Geometry& g : cases) {
        Shape shape;
        shape[Height] = g.h;
        shape[Width] = g.w;
        shape[Depth] = g.cin;
        const Tensor in(shape, RandomValues(shape.Volume(), rng));
        const auto w = RandomValues(g.cout * g.kh * g.kw * g.cin, rng);
        const auto bias = RandomValues(g.cout, rng);
        const Tensor fast = Convolve(in, ConvGeometry{g.kh, g.kw, g.s, g.s, g.d, g.d, g.padding}, w, g.cout, bias);
        const Tensor plain = PlainConvolution(in, g, w, bias);
        // The sizes must agree before the loop below, which indexes both results by the length of
        // the plain one.
        ASSERT_TRUE(fast.shape.SameSizes(plain.shape)) << ShapeText(fast.shape);
        for (std::size_t i = 0; i < plain.values.size(); ++i)
            ASSERT_NEAR(fast.values[i], plain.values[i], 1e-4) << "case " << g.h << "x" << g.w << " at " << i;
    }
}

}  // namespace
}  // namespace zentrel::dravik
