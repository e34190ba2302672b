// Times the sample stream on one colony sample: a 512 x 512 scatter pattern
// (rings fading out from the centre, with camera noise), a fingerprint of
// 363 values and one acquisition record. Writing encodes the image as PNG;
// reading walks and decodes it, sets it (thumbnail, centre) and reads the
// rest. Prints milliseconds per sample and the stream's size.

#include "analysis/plates/Sample.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <random>

namespace {

using namespace zentrel;

std::unique_ptr<TSample> ColonySample() {
    std::mt19937 gen(27);
    std::normal_distribution<double> noise(0.0, 2.0);
    TByteMatrix m(512, TByteVector(512));
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x) {
            const double r = std::hypot(x - 255.5, y - 255.5);
            const double v = 20 + 200 * std::exp(-r / 120) * (0.6 + 0.4 * std::cos(r / 6)) + noise(gen);
            m[y][x] = uint8_t(std::clamp(v, 0.0, 255.0));
        }
    auto image = std::make_unique<TSampleBitmap>();
    image->Assign(m);
    auto sample = std::make_unique<TSample>();
    sample->SetImage(std::move(image));
    sample->Fingerprint = sample->Image()->IntensityDistributionNorm1();
    sample->History.resize(1);
    sample->xydr.ind = 41;
    sample->SetDefaultName();
    return sample;
}

QByteArray Written(const TSample& s) {
    TMemoryStream st;
    s.SaveToStream(st);
    return st.Bytes();
}

void BM_WriteSample(benchmark::State& state) {
    const auto sample = ColonySample();
    for (auto _ : state) benchmark::DoNotOptimize(Written(*sample));
    state.counters["bytes"] = double(Written(*sample).size());
}
BENCHMARK(BM_WriteSample)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_ReadSample(benchmark::State& state) {
    const QByteArray bytes = Written(*ColonySample());
    for (auto _ : state) {
        TSample s;
        TMemoryStream st(bytes);
        s.LoadFromStream(st, true);
        benchmark::DoNotOptimize(s.Image());
    }
}
BENCHMARK(BM_ReadSample)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_WriteAndReadSample(benchmark::State& state) {
    const auto sample = ColonySample();
    for (auto _ : state) {
        TSample s;
        TMemoryStream st(Written(*sample));
        s.LoadFromStream(st, true);
        benchmark::DoNotOptimize(s.Image());
    }
}
BENCHMARK(BM_WriteAndReadSample)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
