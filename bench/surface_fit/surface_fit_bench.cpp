// Times TSurfaceFit::Selftest (order 3 fitted to 1000 x 1000 grid points of
// the sum of the ten order-3 terms, then every residual) on a fresh record,
// and reports the largest absolute residual of the last run beside the time.

#include "imaging/geometry/U2DFit.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

using namespace zentrel;

double LargestResidual = 0.0;

void BM_SurfaceFitSelftest(benchmark::State& state) {
    for (auto _ : state) {
        TSurfaceFit fit;
        LargestResidual = fit.Selftest();
    }
    state.counters["largest_residual"] = LargestResidual;
}
BENCHMARK(BM_SurfaceFitSelftest)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\nSurface fit self-test, 10^6 points at order 3: largest residual %.3g\n",
                LargestResidual);
    return 0;
}
