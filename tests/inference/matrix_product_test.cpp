// Both matrix-product kernels against plain loops, on shapes with every kind
// of remainder (rows not a multiple of 6, columns not a multiple of 8).

#include "inference/engine/MatrixProduct.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace zentrel::dravik {
namespace {

using Kernel = void (*)(const float*, const float*, float*, std::size_t, std::size_t, std::size_t);

// Both kernels go through the same cases. The result matrix starts with random numbers instead of
// zeros, so a kernel that overwrites it instead of adding to it fails.
void CheckKernel(Kernel kernel) {
    std::mt19937 rng(11);
    std::normal_distribution<float> normal;
    // Each triple is rows, inner size and columns. 19 x 17 x 41 leaves one row (3*6 + 1) and one
    // column (5*8 + 1) over, while 6 x 72 x 32 leaves nothing over.
    const std::size_t shapes[][3] = {{1, 1, 1}, {7, 9, 8}, {13, 5, 16}, {6, 72, 32}, {25, 3, 3}, {19, 17, 41}};
    for (const auto& [rows, k, n] : shapes) {
        std::vector<float> a(rows * k), b(k * n), c(rows * n);
        for (std::vector<float>* v : {&a, &b, &c})
            for (float& x : *v)
                x = normal(rng);
        // The starting values must be copied before the kernel runs, because it changes c in
        // place.
        std::vector<double> expected(c.begin(), c.end());
        for (std::size_t r = 0; r < rows; ++r)
            for (std::size_t j = 0; j < n; ++j)
                for (std::size_t p = 0; p < k; ++p)
                    expected[r * n + j] += double(a[r * k + p]) * b[p * n + j];
        kernel(a.data(), b.data(), c.data(), rows, k, n);
        for (std::size_t i = 0; i < c.size(); ++i)
            ASSERT_NEAR(c[i], expected[i], 1e-4) << rows << " x " << k << " x " << n << " at " << i;
    }
}

TEST(MatrixProduct, PortableKernelMatchesPlainLoops) { CheckKernel(MultiplyAddPortable); }

TEST(MatrixProduct, Avx2KernelMatchesPlainLoops) {
    // Running the kernel on a processor without these instructions would end the whole test
    // program, so the test is skipped there.
    if (!Avx2KernelAvailable())
        GTEST_SKIP() << "this processor has no AVX2 and FMA";
    CheckKernel(MultiplyAddAvx2);
}

}  // namespace
}  // namespace zentrel::dravik
