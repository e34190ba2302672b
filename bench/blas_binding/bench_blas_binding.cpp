// A 512 x 512 matrix product (double) and inversion (single, LU through
// LAPACKE) through the run-time OpenBLAS binding, against Eigen on the same
// data, each on one thread; the binding is also timed with four threads.
// Prints the time ratio binding / Eigen for each operation.

#include "core/numerics/LibCBLAS.h"
#include "RecordingReporter.h"

#include <Eigen/Dense>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace zentrel;

// Times one matrix product and one matrix inversion, each through the CBLAS() function table and
// through Eigen. main loads the library before any benchmark runs, since the binding benchmarks
// call through its pointers, and releases it after the last one. The reporter keeps the times by
// benchmark name, and PrintRatio divides them in pairs once the run is over.
constexpr int N = 512;

// Eigen's Random draws from std::rand, so reseeding here gives the binding and the Eigen benchmark
// identical matrices for the same seed.
Eigen::MatrixXd ProductInput(unsigned seed) {
    std::srand(seed);
    return Eigen::MatrixXd::Random(N, N);
}

// Random entries with a strong diagonal: well conditioned for inversion.
Eigen::MatrixXf InversionInput() {
    std::srand(3);
    Eigen::MatrixXf m = Eigen::MatrixXf::Random(N, N);
    // Random entries lie in -1..1, so a diagonal entry ends up between 511 and 513, while the
    // other 511 entries of its row sum to at most 511 in magnitude.
    m.diagonal().array() += static_cast<float>(N);
    return m;
}

// The thread count is global to OpenBLAS and outlasts a benchmark, so each binding benchmark sets
// its own before its loop.
void SetBlasThreads(int threads) { CBLAS().openblas_set_num_threads(threads); }

void BM_ProductBinding(benchmark::State& state) {
    SetBlasThreads(static_cast<int>(state.range(0)));
    const Eigen::MatrixXd a = ProductInput(1), b = ProductInput(2);
    Eigen::MatrixXd c(N, N);
    for (auto _ : state) {
        // Eigen stores these matrices column by column without gaps, hence the leading dimension
        // N. The factor 0.0 for c makes the call overwrite it, so its uninitialised contents don't
        // matter.
        CBLAS().cblas_dgemm(CblasColMajor, CblasNoTrans, CblasNoTrans, N, N, N, 1.0, a.data(), N, b.data(), N,
                            0.0, c.data(), N);
        benchmark::DoNotOptimize(c.data());
    }
}

void BM_ProductEigen(benchmark::State& state) {
    const Eigen::MatrixXd a = ProductInput(1), b = ProductInput(2);
    Eigen::MatrixXd c(N, N);
    for (auto _ : state) {
        // Without noalias Eigen would build the product in a temporary and then copy it; dgemm has
        // no such step.
        c.noalias() = a * b;
        benchmark::DoNotOptimize(c.data());
    }
}

void BM_InversionBinding(benchmark::State& state) {
    SetBlasThreads(static_cast<int>(state.range(0)));
    const Eigen::MatrixXf input = InversionInput();
    Eigen::MatrixXf m(N, N);
    std::vector<lapack_int> pivots(N);
    for (auto _ : state) {
        // The factorisation and the inversion both work in place, so m must be restored on each
        // pass. This 1 MB copy is part of the measured time.
        m = input;
        CBLAS().LAPACKE_sgetrf(LAPACK_COL_MAJOR, N, N, m.data(), N, pivots.data());
        // Takes the LU factors in m and the row swaps in pivots, both left by sgetrf.
        CBLAS().LAPACKE_sgetri(LAPACK_COL_MAJOR, N, m.data(), N, pivots.data());
        benchmark::DoNotOptimize(m.data());
    }
}

void BM_InversionEigen(benchmark::State& state) {
    const Eigen::MatrixXf input = InversionInput();
    Eigen::MatrixXf m(N, N);
    for (auto _ : state) {
        m = input.partialPivLu().inverse();
        benchmark::DoNotOptimize(m.data());
    }
}

void PrintRatio(const TRecordingReporter& reporter, const char* what, const std::string& binding,
                const std::string& eigen) {
    // A benchmark filter on the command line can leave out either side; the ratio is then not
    // printed. A value below 1 means the binding was faster.
    if (!reporter.Find(binding) || !reporter.Find(eigen)) return;
    std::printf("%-44s binding / Eigen = %.2f\n", what, reporter.Time(binding) / reporter.Time(eigen));
}

}  // namespace

// Each Arg is appended to the name, giving the "/1" and "/4" that main looks up.
BENCHMARK(BM_ProductBinding)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProductEigen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InversionBinding)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InversionEigen)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    StartLibCBLAS();
    if (!LibCBLASLoaded() || !CBLAS().LAPACKE_sgetrf || !CBLAS().LAPACKE_sgetri) {
        std::fprintf(stderr, "OpenBLAS (%s) or its LAPACKE interface could not be loaded\n", OpenBLASFileName);
        return 1;
    }
    TRecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    PrintRatio(reporter, "512 x 512 product, 1 thread:", "BM_ProductBinding/1", "BM_ProductEigen");
    PrintRatio(reporter, "512 x 512 product, 4 binding threads:", "BM_ProductBinding/4", "BM_ProductEigen");
    PrintRatio(reporter, "512 x 512 inversion, 1 thread:", "BM_InversionBinding/1", "BM_InversionEigen");
    PrintRatio(reporter, "512 x 512 inversion, 4 binding threads:", "BM_InversionBinding/4", "BM_InversionEigen");
    StopLibCBLAS();
    benchmark::Shutdown();
    return 0;
}
