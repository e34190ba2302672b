// One prediction of a two-layer LSTM (128 units, 200 steps of 32 features)
// and of a Conv1D stack (four layers with pooling over 2160 samples) in
// Dravik's engine on one thread, against the same nets in torch on one
// thread. The torch peer writes the model files and reports its times in
// the same run; the program prints Dravik's time and the ratio Dravik /
// torch per net (medians).

#include "inference/engine/ModelLoader.h"

#include <benchmark/benchmark.h>

#include "RecordingReporter.h"
#include "TorchPeer.h"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace dravik = zentrel::dravik;

struct Net {
    std::string name;
    std::size_t steps, features;
};

const std::vector<Net> Nets = {{"lstm", 200, 32}, {"conv1d", 2160, 1}};

void PredictOnce(benchmark::State& state, const dravik::Model& model, const Net& net) {
    dravik::Shape shape;
    shape[dravik::Width] = net.steps;
    shape[dravik::Depth] = net.features;
    shape.rank = 2;
    std::vector<float> values(net.steps * net.features);
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<float>((i * 2654435761u) >> 24) / 255.0f;
    const dravik::Tensor input(shape, values);
    for (auto _ : state) {
        dravik::Tensors outputs = model.Predict({input});
        benchmark::DoNotOptimize(outputs);
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "dravik-bench-sequence";
    std::filesystem::create_directories(folder);
    const std::map<std::string, double> torchMs =
        zentrel::bench::RunTorchPeer(SEQUENCE_PEER, "'" + folder.string() + "' 1");
    std::vector<std::unique_ptr<dravik::Model>> models;
    for (const Net& net : Nets) {
        try {
            models.push_back(dravik::LoadModelFromFile((folder / (net.name + ".json")).string(), false, 0.001f,
                                                       [](const std::string&) {}));
        } catch (const std::exception& e) {
            std::cerr << e.what() << " (the torch peer writes the model files)\n";
            return 1;
        }
        const dravik::Model& model = *models.back();
        benchmark::RegisterBenchmark(("DravikPredict/" + net.name).c_str(),
                                     [&model, &net](benchmark::State& s) { PredictOnce(s, model, net); })
            ->Unit(benchmark::kMillisecond)
            ->MinTime(0.5)
            ->Repetitions(7)
            ->ReportAggregatesOnly(true);
    }
    TRecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const Net& net : Nets) {
        const auto torch = torchMs.find(net.name);
        const auto* median = reporter.Find("DravikPredict/" + net.name, "median");
        if (torch == torchMs.end() || !median || median->error_occurred)
            continue;
        const double ours = median->GetAdjustedRealTime();  // the runs report milliseconds
        std::printf("%s: Dravik %.3f ms, torch %.3f ms (1 thread each), ratio Dravik/torch %.2f\n", net.name.c_str(),
                    ours, torch->second, ours / torch->second);
    }
    return 0;
}
