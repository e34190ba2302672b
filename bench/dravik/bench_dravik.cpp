// One prediction of a convolutional image scorer (four 3x3 convolutions with
// pooling, then a sigmoid score) at 128 x 128 and 512 x 512, in Dravik on
// one thread, against the same net in torch on one thread. The torch peer
// writes the model file and reports its times in the same run; the program
// prints Dravik's time and the ratio Dravik / torch per size (medians).

#include "inference/DravikApi.h"
#include "RecordingReporter.h"
#include "TorchPeer.h"

#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

const std::vector<int> Sizes = {128, 512};

struct Library {
    void* handle = nullptr;
    decltype(&::LoadModel) LoadModel = nullptr;
    decltype(&::Predict) Predict = nullptr;
    decltype(&::Delete) Delete = nullptr;

    Library() {
        handle = dlopen(DRAVIK_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            throw std::runtime_error(dlerror());
        LoadModel = reinterpret_cast<decltype(LoadModel)>(dlsym(handle, "LoadModel"));
        Predict = reinterpret_cast<decltype(Predict)>(dlsym(handle, "Predict"));
        Delete = reinterpret_cast<decltype(Delete)>(dlsym(handle, "Delete"));
    }
};

void PredictOnce(benchmark::State& state, Library& dravik, int id) {
    const int size = static_cast<int>(state.range(0));
    std::vector<std::uint8_t> image(static_cast<std::size_t>(size) * size);
    for (std::size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 24);
    for (auto _ : state) {
        std::uint64_t* shapes = nullptr;
        float* values = nullptr;
        int count = 0, total = 0;
        dravik.Predict(id, image.data(), size, size, &shapes, &count, &values, &total);
        if (!values)
            state.SkipWithError("prediction failed");
        benchmark::DoNotOptimize(values);
        dravik.Delete(reinterpret_cast<void**>(&shapes));
        dravik.Delete(reinterpret_cast<void**>(&values));
    }
    state.counters["size"] = size;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const std::string modelPath = (std::filesystem::temp_directory_path() / "dravik-bench-scorer.json").string();
    std::string sizes;
    for (int size : Sizes)
        sizes += " " + std::to_string(size);
    const std::map<std::string, double> torchMs = zentrel::bench::RunTorchPeer(TORCH_PEER, "'" + modelPath + "' 1" + sizes);
    Library dravik;
    const int id = dravik.LoadModel(modelPath.c_str(), false, 0.001f);
    if (id == 0) {
        std::cerr << "cannot load " << modelPath << " (the torch peer writes it; it needs Debian's python3-torch)\n";
        return 1;
    }
    for (int size : Sizes)
        benchmark::RegisterBenchmark("DravikPredict/scorer", [&](benchmark::State& s) { PredictOnce(s, dravik, id); })
            ->Arg(size)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(0.5)
            ->Repetitions(7)
            ->ReportAggregatesOnly(true);
    TRecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (int size : Sizes) {
        const auto torch = torchMs.find(std::to_string(size));
        const auto* median = reporter.Find("DravikPredict/scorer/" + std::to_string(size), "median");
        if (torch == torchMs.end() || !median || median->error_occurred)
            continue;
        const double ours = median->GetAdjustedRealTime();  // the runs report milliseconds
        std::printf("%d x %d: Dravik %.3f ms, torch %.3f ms (1 thread each), ratio Dravik/torch %.2f\n", size,
                    size, ours, torch->second, ours / torch->second);
    }
    return 0;
}
