// Times every filter and extractor of the registries on one 512 x 512 colony
// image (the Zernike extractors at orders 20 and 100), THaralick against
// scikit-image's graycomatrix + graycoprops on the same image in the same
// run, and the feature executor over 500 samples with every member checked,
// on all workers of the shared pool and sample after sample on one thread.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryFile>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "PythonPeer.h"
#include "RecordingReporter.h"
#include "analysis/FeatureData.h"
#include "analysis/FeatureRegistry.h"
#include "analysis/executor/FeatureExecutor.h"
#include "analysis/plates/Sample.h"
#include "core/threads/UMultiThread.h"

namespace {

using namespace zentrel;

// Measures the registered filters and extractors one at a time on a generated image, then the
// executor with all of them together on many samples. The members live in shared registries, so
// the parameters and check marks a benchmark sets stay for the next one; the benchmarks therefore
// set what they need before calling Init. main must register the members and start the pool before
// it runs the benchmarks, and it collects the times by benchmark name for the summary and the
// comparison with scikit-image.
constexpr int Side = 512;
constexpr int SampleCount = 500;

// A colony: a bright textured disc fading to a dark background.
const std::vector<uint8_t>& Colony() {
    // Built once, on the first call; later calls return the same constant image, so its cost falls
    // outside the loops that copy it.
    static const std::vector<uint8_t> image = [] {
        std::vector<uint8_t> m(size_t(Side) * Side);
        for (int y = 0; y < Side; ++y)
            for (int x = 0; x < Side; ++x) {
                // Distance from the point (250, 262) in units of 180 pixels.
                const double r = std::hypot(x - 250.0, y - 262.0) / 180.0;
                // The fourth power gives a flat disc with a steep edge: the factor is 0.94 at r =
                // 0.5, 0.37 at r = 1 and nearly 0 at r = 2. Values stay between 30 and 200.
                const double v = 30 + 170 * std::exp(-r * r * r * r) * (0.8 + 0.2 * std::sin(x * 0.21) * std::cos(y * 0.17));
                m[size_t(y) * Side + size_t(x)] = uint8_t(std::clamp(v, 0.0, 255.0));
            }
        return m;
    }();
    return image;
}

void BM_Member(benchmark::State& state, const char* id, bool filter, int order) {
    TFeatureExtractorList* list = filter ? RegisteredFilters() : RegisteredExtractors();
    TFeatureExtractor* member = list->Extractor(QString::fromLatin1(id));
    // An order of 0 means the member keeps its current parameter.
    if (order > 0) member->SetParValue(0, order);
    if (QString::fromLatin1(id) == "GLCMCorr") {
        member->SetParValue(0, 10);
        member->SetParValue(1, 3);
    }
    if (QString::fromLatin1(id) == "Haralick") member->SetParValue(0, 1);
    // Comes after the parameters, so that Init sees the values this benchmark is meant to run
    // with.
    member->Init(Side);
    std::vector<uint8_t> image = Colony();
    for (auto _ : state) {
        if (filter) {
            // A filter changes the image in place, so it gets a new copy per iteration; without
            // it, later iterations would filter filtered data. The copy of 262,144 bytes is part
            // of the measured time.
            image = Colony();
            member->Filter(image.data());
            benchmark::DoNotOptimize(image.data());
        } else {
            // A new result object per iteration keeps features from piling up across iterations.
            TFeatureData fp;
            member->Extraction(image.data(), fp);
            benchmark::DoNotOptimize(fp.Data.data());
        }
    }
}

BENCHMARK_CAPTURE(BM_Member, STANDARD, "STANDARD", true, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Member, HISTOEQU, "HISTOEQU", true, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Member, ROUNDSQR, "ROUNDSQR", true, 0)->Unit(benchmark::kMillisecond);
// main looks this time up as "BM_Member/Haralick", so the capture name must change together with
// that lookup.
BENCHMARK_CAPTURE(BM_Member, Haralick, "Haralick", false, 0)->Unit(benchmark::kMillisecond);
// The id has a trailing space, which fills it to eight characters like the other ids. The two
// orders share one member and differ in the parameter that BM_Member sets.
BENCHMARK_CAPTURE(BM_Member, Zernike20, "Zernike ", false, 20)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Member, Zernike100, "Zernike ", false, 100)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Member, PZernike20, "PZernike", false, 20)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Member, PZernike100, "PZernike", false, 100)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Member, TestTest, "TestTest", false, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Member, MaxFrequ, "MaxFrequ", false, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Member, GLCMCorr, "GLCMCorr", false, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Member, Radialds, "Radialds", false, 0)->Unit(benchmark::kMillisecond);

std::vector<std::unique_ptr<TSample>> Samples() {
    std::vector<std::unique_ptr<TSample>> samples;
    TByteMatrix rows(Side);
    for (int y = 0; y < Side; ++y)
        rows[size_t(y)].assign(Colony().begin() + y * Side, Colony().begin() + (y + 1) * Side);
    for (int i = 0; i < SampleCount; ++i) {
        auto image = std::make_unique<TSampleBitmap>();
        // rows is kept between samples, so the changes add up: sample i differs from the colony in
        // i + 1 diagonal pixels. With 500 samples and 512 rows no pixel is flipped twice, so no
        // two samples are equal.
        rows[size_t(i % Side)][size_t(i % Side)] ^= 0x55;  // every sample a little different
        image->Assign(rows);
        samples.push_back(std::make_unique<TSample>());
        samples.back()->SetImage(std::move(image));
    }
    return samples;
}

// Every member checked, the Zernike extractors at order 20.
void CheckAll() {
    RegisteredFilters()->CheckAll(true);
    RegisteredExtractors()->CheckAll(true);
    // Set again here because BM_Member may have left these shared members at order 100.
    RegisteredExtractors()->Extractor("Zernike ")->SetParValue(0, 20);
    RegisteredExtractors()->Extractor("PZernike")->SetParValue(0, 20);
    RegisteredFilters()->Init(Side);
    RegisteredExtractors()->Init(Side);
}

// Argument 1 hands the whole set to Extract; argument 0 calls ExtractFeaturesNew for one sample
// after another on this thread.
void BM_Executor(benchmark::State& state) {
    const bool pooled = state.range(0) != 0;
    CheckAll();
    TFeatureDataList set;
    set.Add(std::make_unique<TFeatureData>());
    for (auto _ : state) {
        // Building 500 samples is kept out of the measured time.
        state.PauseTiming();
        auto samples = Samples();
        std::vector<TSample*> pointers;
        // The executor gets plain pointers; samples owns the objects and is declared first, so it
        // outlives the executor.
        for (auto& s : samples) pointers.push_back(s.get());
        TFeatureExecutor executor(&set, pointers);
        state.ResumeTiming();
        if (pooled) {
            executor.Extract(nullptr);
        } else {
            for (TSample* s : pointers) executor.ExtractFeaturesNew(*s);
        }
    }
    state.counters["images_per_s"] = benchmark::Counter(double(SampleCount), benchmark::Counter::kIsIterationInvariantRate);
    // Clears the check marks in the shared registries, so they do not carry over into a later
    // benchmark.
    RegisteredFilters()->CheckAll(false);
    RegisteredExtractors()->CheckAll(false);
}

// Wall time is used because the pool's work happens on other threads, which the CPU time of this
// thread would miss. Iterations and UseRealTime both add to the benchmark's name, and main looks
// for exactly that name.
BENCHMARK(BM_Executor)->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

// scikit-image's seconds per image, or a negative value when it cannot run.
double SkimagePeer() {
    QTemporaryFile file;
    if (!file.open()) return -1;
    file.write(reinterpret_cast<const char*>(Colony().data()), qint64(Colony().size()));
    // Pushes the buffered bytes to disk before the other process opens the file. The file is
    // deleted when this function returns, after the peer has finished.
    file.flush();
    const std::optional<QByteArray> output = bench::RunPython({QStringLiteral(SKIMAGE_PEER), file.fileName(), "200"});
    return output ? output->trimmed().toDouble() : -1;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // The benchmark bodies look members up by id, so registration has to come before
    // RunSpecifiedBenchmarks.
    RegisterFeatureExtractors();
    StartSharedPool();
    // Read while the pool exists; it is stopped before the summary that prints this number.
    const int workers = SharedPool()->NumberOfThreads();
    TRecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    StopSharedPool();
    UnregisterFeatureExtractors();
    std::printf("\nper 512 x 512 colony image:\n");
    for (const auto& [name, ms] : reporter.Times)
        if (name.rfind("BM_Member/", 0) == 0) std::printf("  %-12s %9.3f ms\n", name.c_str() + 10, ms);
    const double one = reporter.Times["BM_Executor/0/iterations:1/real_time"];
    const double all = reporter.Times["BM_Executor/1/iterations:1/real_time"];
    // Needs both runs, so the line is left out when a benchmark filter skipped one. These times
    // are in seconds, so samples divided by time is images per second.
    if (one > 0 && all > 0)
        std::printf("executor, %d samples, all checked: 1 worker %.1f images/s, %d workers %.1f images/s\n",
                    SampleCount, SampleCount / one, workers, SampleCount / all);
    // Member times are in milliseconds and the peer reports seconds, so this one is converted
    // before the ratio is taken.
    const double haralick = reporter.Times["BM_Member/Haralick"] / 1e3;
    const double peer = SkimagePeer();
    if (peer < 0) {
        std::printf("scikit-image: not available (needs /usr/bin/python3 with python3-skimage)\n");
        // A missing peer is not an error: our own times are already printed, so the exit code
        // stays 0.
        return 0;
    }
    std::printf("THaralick %.3f ms, graycomatrix + graycoprops %.3f ms, ratio ours / scikit-image %.3f\n",
                haralick * 1e3, peer * 1e3, haralick / peer);
    return 0;
}
