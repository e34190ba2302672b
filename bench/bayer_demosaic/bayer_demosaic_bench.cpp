// Bayer demosaicing of a 2592 x 1944 frame (a 5-megapixel camera), 8-bit and
// 16-bit input, in megapixels per second. The peer is a pass that reads the
// same raw frame and writes the same 48-bit buffer with no arithmetic (each
// raw value widened to grey): it moves exactly the bytes the demosaic must
// move, so it is the memory-bandwidth bound. Printed after the table: bytes
// read and written per pixel and the demosaic's speed as a fraction of the bound.

#include "imaging/images/Bayer.h"
#include "RecordingReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

using zentrel::TRGB48;

constexpr int W = 2592;
constexpr int H = 1944;
constexpr double Megapixels = W * double(H) / 1e6;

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

void BM_DemosaicBayer8(benchmark::State& state) {
    const auto raw = RandomFrame<uint8_t>();
    std::vector<TRGB48> out(raw.size());
    for (auto _ : state) {
        zentrel::DemosaicBayer8(raw, W, H, out);
        benchmark::DoNotOptimize(out.data());
    }
    SetCounters(state, 1);
}

void BM_DemosaicBayer16(benchmark::State& state) {
    const auto raw = RandomFrame<uint16_t>();
    std::vector<TRGB48> out(raw.size());
    for (auto _ : state) {
        zentrel::DemosaicBayer16(raw, W, H, out);
        benchmark::DoNotOptimize(out.data());
    }
    SetCounters(state, 2);
}

void BM_BandwidthBound8(benchmark::State& state) {
    const auto raw = RandomFrame<uint8_t>();
    std::vector<TRGB48> out(raw.size());
    for (auto _ : state) {
        WidenToGrey(raw, out);
        benchmark::DoNotOptimize(out.data());
    }
    SetCounters(state, 1);
}

void BM_BandwidthBound16(benchmark::State& state) {
    const auto raw = RandomFrame<uint16_t>();
    std::vector<TRGB48> out(raw.size());
    for (auto _ : state) {
        WidenToGrey(raw, out);
        benchmark::DoNotOptimize(out.data());
    }
    SetCounters(state, 2);
}

BENCHMARK(BM_DemosaicBayer8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BandwidthBound8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DemosaicBayer16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BandwidthBound16)->Unit(benchmark::kMillisecond);

void PrintSummary(const TRecordingReporter& reporter, const char* bits, int rawBytes) {
    const std::string demosaicName = std::string("BM_DemosaicBayer") + bits;
    const std::string boundName = std::string("BM_BandwidthBound") + bits;
    if (!reporter.Find(demosaicName) || !reporter.Find(boundName)) return;
    const double demosaic = reporter.Seconds(demosaicName), bound = reporter.Seconds(boundName);
    const int bytes = rawBytes + int(sizeof(TRGB48));
    std::printf("%s-bit demosaic of %d x %d: %.1f MP/s; memory-bandwidth bound %.1f MP/s "
                "(%d B read + %d B written = %d B per pixel); demosaic / bound = %.2f\n",
                bits, W, H, Megapixels / demosaic, Megapixels / bound, rawBytes,
                int(sizeof(TRGB48)), bytes, bound / demosaic);
}

}  // namespace

int main(int argc, char** argv) {
    TRecordingReporter reporter;
    RunBenchmarks(argc, argv, reporter);
    PrintSummary(reporter, "8", 1);
    PrintSummary(reporter, "16", 2);
    benchmark::Shutdown();
    return 0;
}
