// The image stack of the laser camera's test series: steps 3 to 7 (the
// per-pixel circular autocorrelation of 128 frames of 1024 x 1024, the
// scaling and selection, the frames overwritten with the scaled values and
// the mean, minimum and maximum per lag) in seconds, the time the window is
// blocked for them; the same steps in numpy in the same run, and ours /
// numpy. The frames are a speckle whose grains live a few frames each over
// a background of slowly drifting light, so some pixels are kept and some
// dropped.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryFile>
#include <cmath>
#include <cstdio>
#include <optional>
#include <random>

#include "PythonPeer.h"
#include "RecordingReporter.h"
#include "app/testseries/StackCorrelation.h"

using namespace zentrel;

namespace {

constexpr int64_t kPixels = 1024 * 1024;

std::vector<std::vector<uint8_t>> MakeFrames() {
    std::vector<std::vector<uint8_t>> frames(StackFrameCount, std::vector<uint8_t>(kPixels));
    std::mt19937 random(29);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<double> level(kPixels), grain(kPixels);
    for (int64_t p = 0; p < kPixels; ++p) {
        level[size_t(p)] = p % 11 == 0 ? 0.0 : 120.0 * unit(random);  // some pixels stay dark
        grain[size_t(p)] = unit(random);
    }
    for (int k = 0; k < StackFrameCount; ++k)
        for (int64_t p = 0; p < kPixels; ++p) {
            // Each grain renews itself with a chance of one in four per frame.
            if (unit(random) < 0.25) grain[size_t(p)] = unit(random);
            const double v = level[size_t(p)] * (0.4 + 1.2 * grain[size_t(p)]);
            frames[size_t(k)][size_t(p)] = uint8_t(std::min(255.0, v));
        }
    return frames;
}

const std::vector<std::vector<uint8_t>>& Frames() {
    static const std::vector<std::vector<uint8_t>> frames = MakeFrames();
    return frames;
}

int64_t gKept = 0;
double gMean1 = 0;

void BM_StackCorrelation(benchmark::State& state) {
    std::vector<std::vector<uint8_t>> work;
    for (auto _ : state) {
        state.PauseTiming();
        work = Frames();
        std::vector<uint8_t*> buffers;
        for (auto& frame : work) buffers.push_back(frame.data());
        state.ResumeTiming();
        const TStackCorrelation result = CorrelateStack(buffers, kPixels);
        gKept = result.KeptCount();
        gMean1 = result.Mean[1];
    }
}

struct TPeer {
    double Seconds = 0;
    int64_t Kept = 0;
    double Mean1 = 0;
};

std::optional<TPeer> RunNumpy() {
    QTemporaryFile file;
    if (!file.open()) return std::nullopt;
    for (const auto& frame : Frames()) file.write(reinterpret_cast<const char*>(frame.data()), qint64(frame.size()));
    file.flush();
    const std::optional<QByteArray> output =
        bench::RunPython({QStringLiteral(ZENTREL_STACK_PEER), file.fileName()}, 1800000);
    if (!output) return std::nullopt;
    const QList<QByteArray> fields = output->trimmed().split(' ');
    if (fields.size() < 6) return std::nullopt;
    return TPeer{fields[1].toDouble() / 1000.0, fields[3].toLongLong(), fields[5].toDouble()};
}

}  // namespace

int main(int argc, char** argv) {
    Frames();
    benchmark::RegisterBenchmark("StackCorrelation/1024x1024x128", BM_StackCorrelation)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1)
        ->Repetitions(3);
    TRecordingReporter reporter;
    RunBenchmarks(argc, argv, reporter);
    const double ours = reporter.MedianSeconds("StackCorrelation/1024x1024x128");
    std::printf("\nImage stack, steps 3 to 7, 128 frames of 1024 x 1024 (window blocked):\n");
    std::printf("  ours:  %.3f s  (%lld pixels kept, mean of lag 1 %.6f)\n", ours, static_cast<long long>(gKept),
                gMean1);
    if (ours <= 0) return 0;  // not selected on the command line
    const std::optional<TPeer> peer = RunNumpy();
    if (!peer) {
        std::printf("  numpy: did not run (/usr/bin/python3 with python3-numpy)\n");
        return 0;
    }
    std::printf("  numpy: %.3f s  (%lld pixels kept, mean of lag 1 %.6f)\n", peer->Seconds,
                static_cast<long long>(peer->Kept), peer->Mean1);
    std::printf("  ours / numpy: %.2f\n", ours / peer->Seconds);
    benchmark::Shutdown();
    return 0;
}
