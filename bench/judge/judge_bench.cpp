// Cost of the background judge: 100 synthetic colony images of 512 x 512
// bytes go through TCorvel with the installed judge model, timed from the
// first Judge to the last WM_GOODNESS received by a window on this thread.
// The peer is 100 direct Predict calls of Dravik on the same images and the
// same model. The program prints the time per image of both and the judge's
// overhead as a ratio.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "analysis/inference/purgatory.h"
#include "RecordingReporter.h"

using namespace zentrel;

namespace {

constexpr int Images = 100;

// A grey colony: a bright disc with a soft edge on a noisy agar background.
std::vector<uint8_t> ColonyImage(int seed) {
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0.0, 6.0);
    const double radius = 60.0 + seed % 90;
    std::vector<uint8_t> image(CorvelImageSize);
    for (int y = 0; y < CorvelImageSide; ++y)
        for (int x = 0; x < CorvelImageSide; ++x) {
            const double r = std::hypot(x - 256.0, y - 256.0);
            const double colony = 150.0 / (1.0 + std::exp((r - radius) / 4.0));
            image[y * CorvelImageSide + x] =
                static_cast<uint8_t>(std::clamp(60.0 + colony + noise(random), 0.0, 255.0));
        }
    return image;
}

const std::vector<std::vector<uint8_t>>& ColonyImages() {
    static const std::vector<std::vector<uint8_t>> images = [] {
        std::vector<std::vector<uint8_t>> all;
        for (int i = 0; i < Images; ++i) all.push_back(ColonyImage(i));
        return all;
    }();
    return images;
}

QString ModelFile() { return QStringLiteral(ZENTREL_MODELS_FOLDER) + CorvelModelFileName; }

void BM_DirectPredict(benchmark::State& state) {
    const int id = LibLoadModel(ModelFile());
    const TDravikEntryPoints& dravik = DravikEntries();
    for (auto _ : state) {
        for (const auto& image : ColonyImages()) {
            uint64_t* shapes = nullptr;
            float* values = nullptr;
            int count = 0, total = 0;
            dravik.Predict(id, image.data(), CorvelImageSide, CorvelImageSide, &shapes, &count, &values, &total);
            benchmark::DoNotOptimize(values[0]);
            dravik.Delete(reinterpret_cast<void**>(&shapes));
            dravik.Delete(reinterpret_cast<void**>(&values));
        }
    }
    LibDeleteModel(id);
    state.counters["per_image_ms"] = benchmark::Counter(Images, benchmark::Counter::kIsIterationInvariantRate |
                                                                     benchmark::Counter::kInvert);
}

void BM_Judge(benchmark::State& state) {
    int answered = 0;
    TMessageWindow window([&](unsigned msg, WPARAM, LPARAM) {
        if (msg == WM_GOODNESS) ++answered;
        return LRESULT(0);
    });
    TCorvel judge(ModelFile());
    // The model loads on the worker; one answered request shows it is ready.
    judge.Judge(std::make_unique<TCorvelData>(window.Handle(), 0, ColonyImages()[0].data(), CorvelImageSize));
    while (answered < 1) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    for (auto _ : state) {
        answered = 0;
        for (int i = 0; i < Images; ++i)
            judge.Judge(std::make_unique<TCorvelData>(window.Handle(), i, ColonyImages()[i].data(), CorvelImageSize));
        while (answered < Images) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    state.counters["per_image_ms"] = benchmark::Counter(Images, benchmark::Counter::kIsIterationInvariantRate |
                                                                     benchmark::Counter::kInvert);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    LoadInferenceLibrary();
    if (!InferenceLibraryLoaded()) {
        std::fprintf(stderr, "libdravik.so could not be loaded\n");
        return 1;
    }
    ColonyImages();
    // Medians of several runs: the machine's other work moves single runs a lot.
    for (auto* b : {benchmark::RegisterBenchmark("DirectPredict", BM_DirectPredict),
                    benchmark::RegisterBenchmark("Judge", BM_Judge)})
        b->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(7)->ReportAggregatesOnly(true);
    TRecordingReporter reporter;
    RunBenchmarks(argc, argv, reporter);

    const double direct = reporter.Time("DirectPredict", "median"), judge = reporter.Time("Judge", "median");
    if (reporter.Find("DirectPredict", "median") && reporter.Find("Judge", "median"))
        std::printf("\n%d colony images of %d x %d: judge %.3f ms per image, direct Predict %.3f ms per image;"
                    " judge / direct = %.3f\n",
                    Images, CorvelImageSide, CorvelImageSide, judge / Images, direct / Images, judge / direct);
    StopInferenceLibrary();
    return 0;
}
