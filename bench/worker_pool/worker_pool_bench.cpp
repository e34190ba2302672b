// Speed of the worker pool on a per-row image task: a sliding 20 % rank
// filter (window 31) along every row of a 4096 x 4096 byte image, the kind
// of row pass the plate-image background filter runs. The peer is the same
// loop on one thread; the program prints the pool's speed-up over it for 1,
// 2, 4 and all logical processors.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/threads/UMultiThread.h"
#include "RecordingReporter.h"

namespace {

constexpr int Size = 4096;
constexpr int Window = 31;
constexpr int RankPercent = 20;

struct TImage {
    std::vector<uint8_t> in = std::vector<uint8_t>(Size * Size);
    std::vector<uint8_t> out = std::vector<uint8_t>(Size * Size);
    TImage() {
        std::mt19937 random(7);
        for (auto& p : in) p = static_cast<uint8_t>(random());
    }
};

TImage& Image() {
    static TImage image;
    return image;
}

// The rank value of a running histogram over the window around each pixel.
void FilterRow(const uint8_t* in, uint8_t* out) {
    int histogram[256] = {};
    const int half = Window / 2;
    int count = 0;
    for (int x = 0; x < half && x < Size; ++x, ++count) ++histogram[in[x]];
    for (int x = 0; x < Size; ++x) {
        if (x + half < Size) ++histogram[in[x + half]], ++count;
        if (x - half - 1 >= 0) --histogram[in[x - half - 1]], --count;
        const int wanted = count * RankPercent / 100;
        int seen = 0;
        int value = 0;
        while (seen + histogram[value] <= wanted) seen += histogram[value++];
        out[x] = static_cast<uint8_t>(value);
    }
}

void FilterRows(int first, int count) {
    TImage& image = Image();
    for (int row = first; row < first + count; ++row)
        FilterRow(&image.in[row * Size], &image.out[row * Size]);
}

void BM_OneThread(benchmark::State& state) {
    for (auto _ : state) {
        FilterRows(0, Size);
        benchmark::DoNotOptimize(Image().out.data());
    }
}

void BM_Pool(benchmark::State& state) {
    zentrel::TMultiThread pool(static_cast<int>(state.range(0)));
    pool.ProcessItem = [](int, int index, int size, std::atomic<int>& count, std::atomic<bool>&) {
        FilterRows(index, size);
        count += size;
    };
    for (auto _ : state) {
        pool.RunAndWait(Size);
        benchmark::DoNotOptimize(Image().out.data());
    }
}

std::vector<int> ThreadCounts() {
    const int all = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    std::vector<int> counts{1, 2, 4};
    if (std::find(counts.begin(), counts.end(), all) == counts.end()) counts.push_back(all);
    return counts;
}

}  // namespace

int main(int argc, char** argv) {
    Image();
    benchmark::RegisterBenchmark("OneThread", BM_OneThread)->Unit(benchmark::kMillisecond)->UseRealTime();
    for (int threads : ThreadCounts())
        benchmark::RegisterBenchmark("Pool", BM_Pool)
            ->Arg(threads)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    benchmark::Initialize(&argc, argv);
    TRecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const auto peer = reporter.Times.find("OneThread/real_time");
    if (peer == reporter.Times.end()) return 0;
    std::printf("\nPer-row rank filter, %d x %d bytes: speed-up of the pool over one thread\n",
                Size, Size);
    for (int threads : ThreadCounts()) {
        const auto pool = reporter.Times.find("Pool/" + std::to_string(threads) + "/real_time");
        if (pool == reporter.Times.end()) continue;
        std::printf("  %2d workers: %.2f x (%.1f ms against %.1f ms)\n", threads,
                    peer->second / pool->second, pool->second, peer->second);
    }
    return 0;
}
