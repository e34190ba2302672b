// The camera driver's mapping of a 2048 x 2048 frame of 12-bit samples to
// 8 bits, for each of the three mappings (linear shift, sinh table, log
// table), in megapixels per second. The peer is Qt's conversion of the same
// samples as a 16-bit grey image to an 8-bit grey image, measured in the same
// run; the summary prints each mapping's speed and its ratio to the peer.

#include "cameras/drivers/MapTo255.h"
#include "RecordingReporter.h"

#include <QImage>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

namespace {

using namespace zentrel;

constexpr int Side = 2048;
constexpr int Bits = 12;
constexpr double Megapixels = Side * double(Side) / 1e6;

std::vector<uint16_t> TwelveBitFrame() {
    std::mt19937 gen(1);
    std::vector<uint16_t> frame(std::size_t(Side) * Side);
    for (auto& v : frame) v = uint16_t(gen() & 0x0FFF);
    return frame;
}

void SetRate(benchmark::State& state) {
    state.counters["MP/s"] = benchmark::Counter(Megapixels, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_MapTo255(benchmark::State& state) {
    const auto type = static_cast<TMapTo255Type>(state.range(0));
    const auto frame = TwelveBitFrame();
    const std::vector<uint8_t> table = type == mtSinh ? BuildMap255Sinh(Bits) : BuildMap255Log(Bits);
    std::vector<uint8_t> out(frame.size());
    for (auto _ : state) {
        MapSamplesTo255(type, Bits, table, frame.data(), out.data(), frame.size());
        benchmark::DoNotOptimize(out.data());
    }
    SetRate(state);
}

void BM_QtGrey16To8(benchmark::State& state) {
    const auto frame = TwelveBitFrame();
    QImage grey16(Side, Side, QImage::Format_Grayscale16);
    for (int y = 0; y < Side; ++y)
        std::memcpy(grey16.scanLine(y), frame.data() + std::size_t(y) * Side, Side * sizeof(uint16_t));
    for (auto _ : state) {
        QImage grey8 = grey16.convertToFormat(QImage::Format_Grayscale8);
        benchmark::DoNotOptimize(grey8.constBits());
    }
    SetRate(state);
}

BENCHMARK(BM_MapTo255)->Arg(mtLinear)->Arg(mtSinh)->Arg(mtLog)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QtGrey16To8)->Unit(benchmark::kMillisecond)->UseRealTime();

void PrintSummary(const TRecordingReporter& reporter) {
    const double peer = reporter.Seconds("BM_QtGrey16To8");
    if (peer <= 0) return;
    const char* names[] = {"linear", "sinh", "log"};
    for (int type = mtLinear; type <= mtLog; ++type) {
        const double seconds = reporter.Seconds("BM_MapTo255/" + std::to_string(type));
        if (seconds <= 0) continue;
        std::printf("MapTo255 %s of %d x %d 12-bit: %.0f MP/s; Qt 16-to-8-bit grey conversion %.0f MP/s; "
                    "peer time / ours = %.2f\n",
                    names[type], Side, Side, Megapixels / seconds, Megapixels / peer, peer / seconds);
    }
}

}  // namespace

int main(int argc, char** argv) {
    return RunAndSummarise(argc, argv, PrintSummary);
}
