// Colony tour ordering (TSalesman::Start) on random colonies of a 90 mm plate,
// the stage starting at the plate's centre. BM_Start reports the time per
// colony in milliseconds beside the scan's budget of 5 ms per colony (which
// also pays for the stage moves), and the path length against nearest
// neighbour alone (the same integer distances, ties to the lowest stop).
// BM_Optimum9 compares the path on 9 colonies with the exhaustive optimum
// over all 9! orders, as the mean and the worst ratio over 200 plates.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numeric>
#include <random>

#include "cameras/acquisition/USalesman.h"

namespace {

using namespace zentrel;

constexpr double PlateRadius = 42.0;  // colonies keep clear of the 45 mm rim
constexpr double BudgetMs = 5.0;

TPointDoubleList RandomColonies(int count, std::mt19937& random) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    TPointDoubleList list;
    while (list.Count() < count) {
        const double x = (2.0 * unit(random) - 1.0) * PlateRadius;
        const double y = (2.0 * unit(random) - 1.0) * PlateRadius;
        if (std::hypot(x, y) <= PlateRadius) list.Add(x, y, list.Count() + 1);
    }
    return list;
}

int64_t PathLength(const std::vector<std::vector<int>>& d, const std::vector<int>& order) {
    int64_t sum = 0;
    for (size_t k = 1; k < order.size(); ++k)
        sum += d[static_cast<size_t>(order[k - 1])][static_cast<size_t>(order[k])];
    return sum;
}

int64_t NearestNeighbourLength(const std::vector<std::vector<int>>& d) {
    std::vector<int> order{0};
    std::vector<bool> visited(d.size(), false);
    visited[0] = true;
    for (size_t k = 1; k < d.size(); ++k) {
        const auto& row = d[static_cast<size_t>(order.back())];
        size_t best = 0;
        for (size_t s = 1; s < d.size(); ++s)
            if (!visited[s] && (best == 0 || row[s] < row[best])) best = s;
        visited[best] = true;
        order.push_back(static_cast<int>(best));
    }
    return PathLength(d, order);
}

int64_t OptimumLength(const std::vector<std::vector<int>>& d) {
    std::vector<int> order(d.size());
    std::iota(order.begin(), order.end(), 0);
    int64_t best = PathLength(d, order);
    while (std::next_permutation(order.begin() + 1, order.end()))
        best = std::min(best, PathLength(d, order));
    return best;
}

void BM_Start(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    std::mt19937 random(2026);
    double seconds = 0.0, ratio = 0.0;
    int64_t runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TPointDoubleList list = RandomColonies(count, random);
        TSalesman salesman;
        state.ResumeTiming();
        const auto begin = std::chrono::steady_clock::now();
        salesman.Start(0.0, 0.0, list);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        state.PauseTiming();
        ratio += salesman.traveldist * 100.0 /
                 static_cast<double>(NearestNeighbourLength(salesman.distances));
        ++runs;
        state.ResumeTiming();
    }
    const double msPerColony = seconds * 1000.0 / static_cast<double>(runs * count);
    state.counters["ms_per_colony"] = msPerColony;
    state.counters["budget_share"] = msPerColony / BudgetMs;
    state.counters["length_vs_nn"] = ratio / static_cast<double>(runs);
}
BENCHMARK(BM_Start)->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_Optimum9(benchmark::State& state) {
    constexpr int Plates = 200;
    std::mt19937 random(9);
    double mean = 0.0, worst = 0.0, nn = 0.0;
    int optimal = 0;
    for (auto _ : state) {
        for (int plate = 0; plate < Plates; ++plate) {
            TPointDoubleList list = RandomColonies(9, random);
            TSalesman salesman;
            salesman.Start(0.0, 0.0, list);
            const double optimum = static_cast<double>(OptimumLength(salesman.distances));
            const double ratio = salesman.traveldist * 100.0 / optimum;
            mean += ratio;
            worst = std::max(worst, ratio);
            nn += static_cast<double>(NearestNeighbourLength(salesman.distances)) / optimum;
            optimal += ratio <= 1.0;
        }
    }
    const double total = static_cast<double>(state.iterations() * Plates);
    state.counters["length_vs_optimum"] = mean / total;
    state.counters["worst_vs_optimum"] = worst;
    state.counters["nn_vs_optimum"] = nn / total;
    state.counters["optimal_share"] = optimal / total;
}
BENCHMARK(BM_Optimum9)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
