/*
 * Measures how fast a TSortStringGrid takes in 10,000 rows of 14 columns and sorts them by three
 * columns, with std::sort on the same keys as the yardstick, and how fast GroupByPosition groups
 * the colonies of ten plates. Both sorting paths get their rows from MakeRows, whose fixed seed
 * gives them equal data. The registered benchmarks run first; then main times one further pass of
 * each sorting path with Seconds and prints their ratio. The platform plugin has to be chosen
 * before QApplication is constructed, so that the program also runs without a display.
 */
#include <benchmark/benchmark.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>

#include "analysis/plates/Plate.h"
#include "database/windows/PlateGrouping.h"
#include "database/windows/SortStringGrid.h"

namespace {

using namespace zentrel;
using Rows = std::vector<std::vector<QByteArray>>;

constexpr int RowCount = 10000;
constexpr int ColumnCount = 14;

// Column 0 holds one of 500 numbers, so about 20 rows share each value and the second key has to
// decide. The text columns have 50 values each, which still leaves some ties for the third key.
Rows MakeRows() {
    std::mt19937 random(7);
    Rows rows;
    for (int r = 0; r < RowCount; ++r) {
        std::vector<QByteArray> cells;
        cells.push_back(QByteArray::number(int(random() % 500)));
        for (int c = 1; c < ColumnCount; ++c) cells.push_back("text" + QByteArray::number(int(random() % 50)));
        rows.push_back(std::move(cells));
    }
    return rows;
}

void GridAddAndSort(const Rows& rows) {
    TSortStringGrid grid;
    grid.Fields.Add(std::make_unique<TField>(QStringLiteral("id"), TFieldType::ftNumeric));
    for (int c = 1; c < ColumnCount; ++c)
        grid.Fields.Add(std::make_unique<TField>(QStringLiteral("c%1").arg(c), TFieldType::ftString));
    grid.Add(rows);
    // Sorts by the least important key first and the main key last. This yields the order column
    // 0, then 1, then 2, provided each sort keeps the earlier order among equal cells.
    grid.Sort(2);
    grid.Sort(1);
    grid.Sort(0);
    benchmark::DoNotOptimize(grid.EnabledCount);
}

// Sorts once with a combined comparison instead of three passes. The copy is part of the measured
// work, as the Add is for the grid, and leaves the shared rows unsorted for the next iteration.
// Texts compare byte by byte, so "text10" comes before "text9".
void StdSortSameKeys(const Rows& rows) {
    Rows copy = rows;
    std::sort(copy.begin(), copy.end(), [](const auto& a, const auto& b) {
        const double na = a[0].toDouble(), nb = b[0].toDouble();
        if (na != nb) return na < nb;
        if (a[1] != b[1]) return a[1] < b[1];
        return a[2] < b[2];
    });
    benchmark::DoNotOptimize(copy.data());
}

template <typename F>
double Seconds(F work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_GridAddAndSort(benchmark::State& state) {
    const Rows rows = MakeRows();
    for (auto _ : state) GridAddAndSort(rows);
}

void BM_StdSortSameKeys(benchmark::State& state) {
    const Rows rows = MakeRows();
    for (auto _ : state) StdSortSameKeys(rows);
}

// Puts the same 300 places on ten plates, each shifted by up to 0.3 per axis. Two plates' copies
// of one place therefore differ by at most 0.6 in X and in Y, which gives the grouping real
// matches to find. The plates are built once, outside the timing.
void BM_GroupPlates(benchmark::State& state) {
    std::mt19937 random(11);
    std::uniform_real_distribution<double> place(-40.0, 40.0), jitter(-0.3, 0.3);
    std::vector<std::pair<double, double>> places;
    for (int s = 0; s < 300; ++s) places.emplace_back(place(random), place(random));
    TPlateList plates;
    for (int p = 0; p < 10; ++p) {
        auto plate = std::make_unique<TPlate>();
        plate->Barcode = QString::number(p);
        for (const auto& [x, y] : places) {
            auto sample = std::make_unique<TSample>();
            sample->xydr.X = x + jitter(random);
            sample->xydr.Y = y + jitter(random);
            plate->AppendSample(std::move(sample));
        }
        plates.Add(plate);
    }
    TSampleListList groups;
    for (auto _ : state) {
        GroupByPosition(plates, groups);
        benchmark::DoNotOptimize(groups.Count());
    }
    state.counters["ms_per_plate"] = benchmark::Counter(
        10.0 * state.iterations(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_GridAddAndSort)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdSortSameKeys)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GroupPlates)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // One pass of each in the same run, as a ratio.
    const Rows rows = MakeRows();
    // Both passes read the same rows, which are built beforehand so that generating them counts
    // for neither side.
    const double grid = Seconds([&] { GridAddAndSort(rows); });
    const double plain = Seconds([&] { StdSortSameKeys(rows); });
    std::printf("grid Add + three-key sort / std::sort: %.1f\n", grid / plain);
    return 0;
}
