#pragma once
// C += A * B for row-major float matrices: A is rows x k, B is k x n and C is
// rows x n. The convolutions spend most of their time here. On processors
// with AVX2 and FMA a register-blocked kernel runs (chosen at run time, so
// the library still runs on older processors); elsewhere Eigen's product.

#include <cstddef>

namespace zentrel::dravik {

void MultiplyAdd(const float* a, const float* b, float* c, std::size_t rows, std::size_t k, std::size_t n);

// The two implementations, for tests that compare them.
bool Avx2KernelAvailable();
void MultiplyAddAvx2(const float* a, const float* b, float* c, std::size_t rows, std::size_t k, std::size_t n);
void MultiplyAddPortable(const float* a, const float* b, float* c, std::size_t rows, std::size_t k,
                         std::size_t n);

}  // namespace zentrel::dravik
