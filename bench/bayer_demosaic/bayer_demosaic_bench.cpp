// Bayer demosaicing of a 2592 x 1944 frame (a 5-megapixel camera), 8-bit and
// 16-bit input, in megapixels per second. The peer is a pass that reads the
// same raw frame and writes the same 48-bit buffer with no arithmetic (each
// raw value widened to grey): it moves exactly the bytes the demosaic must
// move, so it is the memory-bandwidth bound. Printed after the table: bytes
// read and written per pixel and the demosaic's speed as a fraction of the
// bound, for the default form (SSE2 on x86-64) and the portable one; each the
// median of Repetitions runs, the runs of the three mixed.

#include "imaging/images/Bayer.h"
#include "imaging/images/BayerPaths.h"
#include "RecordingReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using zentrel::TRGB48;

constexpr int W = 2592;
constexpr int H = 1944;
constexpr double Megapixels = W * double(H) / 1e6;
constexpr int Repetitions = 9;

template <typename T>
std::vector<T> RandomFrame() {
    std::mt19937 gen(1);
    std::vector<T> raw(std::size_t(W) * H);
    for (auto& v : raw) v = T(gen());
    return raw;
}

template <typename T>
void WidenToGrey(const std::vector<T>& raw, std::vector<TRGB48>& out) {
    for (std::size_t i = 0; i < raw.size(); ++i) out[i] = {raw[i], raw[i], raw[i]};
}

void SetCounters(benchmark::State& state, int rawBytes) {
    state.counters["MP/s"] = benchmark::Counter(Megapixels, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["B/px"] = rawBytes + int(sizeof(TRGB48));
}

void Convert(const std::vector<uint8_t>& raw, std::vector<TRGB48>& out, zentrel::TDemosaicPath path) {
    zentrel::DemosaicBayer8(raw, W, H, out, path);
}
void Convert(const std::vector<uint16_t>& raw, std::vector<TRGB48>& out, zentrel::TDemosaicPath path) {
    zentrel::DemosaicBayer16(raw, W, H, out, path);
}

// The demosaic of T values by the form path, or with no form the bound.
template <typename T>
void Run(benchmark::State& state, std::optional<zentrel::TDemosaicPath> path) {
    const auto raw = RandomFrame<T>();
    std::vector<TRGB48> out(raw.size());
    for (auto _ : state) {
        if (path)
            Convert(raw, out, *path);
        else
            WidenToGrey(raw, out);
        benchmark::DoNotOptimize(out.data());
    }
    SetCounters(state, int(sizeof(T)));
}

template <typename T>
void Register(const std::string& bits) {
    const std::pair<std::string, std::optional<zentrel::TDemosaicPath>> runs[] = {
        {"BM_DemosaicBayer", zentrel::DemosaicPaths().back()},
        {"BM_PortableBayer", zentrel::TDemosaicPath::Portable},
        {"BM_BandwidthBound", std::nullopt}};
    for (const auto& run : runs)
        benchmark::RegisterBenchmark((run.first + bits).c_str(),
                                     [path = run.second](benchmark::State& state) { Run<T>(state, path); })
            ->Unit(benchmark::kMillisecond)
            ->Repetitions(Repetitions);
}

void PrintSummary(const TRecordingReporter& reporter, const char* bits, int rawBytes) {
    const std::string demosaicName = std::string("BM_DemosaicBayer") + bits;
    const std::string portableName = std::string("BM_PortableBayer") + bits;
    const std::string boundName = std::string("BM_BandwidthBound") + bits;
    const double demosaic = reporter.MedianSeconds(demosaicName), bound = reporter.MedianSeconds(boundName);
    const double portable = reporter.MedianSeconds(portableName);
    if (demosaic <= 0 || bound <= 0) return;
    const int bytes = rawBytes + int(sizeof(TRGB48));
    std::printf("%s-bit demosaic of %d x %d: %.1f MP/s; memory-bandwidth bound %.1f MP/s "
                "(%d B read + %d B written = %d B per pixel); demosaic / bound = %.2f",
                bits, W, H, Megapixels / demosaic, Megapixels / bound, rawBytes,
                int(sizeof(TRGB48)), bytes, bound / demosaic);
    if (portable > 0) std::printf(" (portable form: %.1f MP/s, %.2f)", Megapixels / portable, bound / portable);
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    TRecordingReporter reporter;
    // The runs of the demosaic and its bound mixed, so that a change of the
    // machine's load meets both.
    std::vector<char*> args(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave.data());
    int count = static_cast<int>(args.size());
    Register<uint8_t>("8");
    Register<uint16_t>("16");
    RunBenchmarks(count, args.data(), reporter);
    PrintSummary(reporter, "8", 1);
    PrintSummary(reporter, "16", 2);
    benchmark::Shutdown();
    return 0;
}
