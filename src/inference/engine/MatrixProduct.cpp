#include "inference/engine/MatrixProduct.h"

#include <Eigen/Core>
#include <immintrin.h>

namespace zentrel::dravik {

namespace {

using RowMatrix = Eigen::Matrix<float, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;

// Adds rows R of A times columns 8V of B to C, keeping the R x 8V block of
// sums in registers for the whole k loop. The loops over R and V must be
// unrolled for the sums to stay in registers.
template <int R, int V>
__attribute__((target("avx2,fma"), always_inline)) inline void Block(const float* a, std::size_t lda,
                                                                     const float* b, std::size_t ldb,
                                                                     float* c, std::size_t ldc, std::size_t k) {
    __m256 sum[R][V];
#pragma GCC unroll 16
    for (int i = 0; i < R; ++i)
#pragma GCC unroll 4
        for (int v = 0; v < V; ++v)
            sum[i][v] = _mm256_loadu_ps(c + i * ldc + 8 * v);
    for (std::size_t p = 0; p < k; ++p) {
        __m256 row[V];
#pragma GCC unroll 4
        for (int v = 0; v < V; ++v)
            row[v] = _mm256_loadu_ps(b + p * ldb + 8 * v);
#pragma GCC unroll 16
        for (int i = 0; i < R; ++i) {
            const __m256 factor = _mm256_broadcast_ss(a + i * lda + p);
#pragma GCC unroll 4
            for (int v = 0; v < V; ++v)
                sum[i][v] = _mm256_fmadd_ps(factor, row[v], sum[i][v]);
        }
    }
#pragma GCC unroll 16
    for (int i = 0; i < R; ++i)
#pragma GCC unroll 4
        for (int v = 0; v < V; ++v)
            _mm256_storeu_ps(c + i * ldc + 8 * v, sum[i][v]);
}

// All columns of R rows: blocks of 16 and 8 columns, then the columns past
// the last multiple of 8 one by one. The R rows of A stay in the cache
// while every column block uses them.
template <int R>
__attribute__((target("avx2,fma"), always_inline)) inline void Rows(const float* a, const float* b, float* c,
                                                                    std::size_t k, std::size_t n) {
    std::size_t j = 0;
    for (; j + 16 <= n; j += 16)
        Block<R, 2>(a, k, b + j, n, c + j, n, k);
    for (; j + 8 <= n; j += 8)
        Block<R, 1>(a, k, b + j, n, c + j, n, k);
    for (; j < n; ++j)
        for (int i = 0; i < R; ++i) {
            float sum = c[i * n + j];
            for (std::size_t p = 0; p < k; ++p)
                sum += a[i * k + p] * b[p * n + j];
            c[i * n + j] = sum;
        }
}

}  // namespace

bool Avx2KernelAvailable() {
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}

__attribute__((target("avx2,fma"))) void MultiplyAddAvx2(const float* a, const float* b, float* c,
                                                         std::size_t rows, std::size_t k, std::size_t n) {
    std::size_t r = 0;
    for (; r + 6 <= rows; r += 6)
        Rows<6>(a + r * k, b, c + r * n, k, n);
    for (; r < rows; ++r)
        Rows<1>(a + r * k, b, c + r * n, k, n);
}

void MultiplyAddPortable(const float* a, const float* b, float* c, std::size_t rows, std::size_t k,
                         std::size_t n) {
    const auto r = static_cast<Eigen::Index>(rows), kk = static_cast<Eigen::Index>(k),
               nn = static_cast<Eigen::Index>(n);
    Eigen::Map<RowMatrix>(c, r, nn).noalias() +=
        Eigen::Map<const RowMatrix>(a, r, kk) * Eigen::Map<const RowMatrix>(b, kk, nn);
}

void MultiplyAdd(const float* a, const float* b, float* c, std::size_t rows, std::size_t k, std::size_t n) {
    if (Avx2KernelAvailable())
        MultiplyAddAvx2(a, b, c, rows, k, n);
    else
        MultiplyAddPortable(a, b, c, rows, k, n);
}

}  // namespace zentrel::dravik
