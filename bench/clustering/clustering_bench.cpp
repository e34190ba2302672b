// Times the clustering routines and, in the same run, their peers on the
// same data: RunKMeans (20,000 x 30, K 8, 5 restarts) against scikit-learn's
// KMeans (k-means++, Lloyd, 5 inits, one thread); HGCluster on 1,000 and
// 3,000 x 30 with average (cdMean) and Ward linkage against SciPy's linkage;
// RCutCluster on 3,000 rows. Prints every time and the ratio ours / peer.

#include "analysis/clustering/Cluster.h"
#include "analysis/clustering/Rclustering.h"
#include "analysis/clustering/kmeans.h"
#include "platform/Random.h"
#include "PythonPeer.h"
#include "RecordingReporter.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QProcessEnvironment>

#include <cstdio>
#include <map>
#include <random>
#include <string>

namespace {

using namespace zentrel;

constexpr int Columns = 30;

// Points around 12 centres with unit noise, fixed by the seed.
const TDoubleMatrix& Points(int rows) {
    // Keeps one matrix per row count for the life of the program, so the timed code and its peer
    // read the same numbers. The returned reference stays valid when another size is added later,
    // because std::map does not move its elements on insertion.
    static std::map<int, TDoubleMatrix> made;
    auto [it, inserted] = made.try_emplace(rows);
    if (inserted) {
        // The row count is part of the seed (1000 rows use 1039), so the 1,000 row set is not the
        // beginning of the 3,000 row set: its centres differ too.
        std::mt19937 gen(39 + rows);
        std::normal_distribution<double> noise(0.0, 1.0);
        std::uniform_real_distribution<double> centre(-10.0, 10.0);
        TDoubleMatrix centres(12, TDoubleVector(Columns));
        for (TDoubleVector& c : centres)
            for (double& x : c) x = centre(gen);
        it->second.assign(rows, TDoubleVector(Columns));
        // Row i belongs to centre i % 12, which keeps the groups equal to within one row: 1000
        // rows give 84 to each of the first four centres and 83 to each of the other eight.
        for (int i = 0; i < rows; ++i)
            for (int j = 0; j < Columns; ++j) it->second[i][j] = centres[i % 12][j] + noise(gen);
    }
    return it->second;
}

void BM_RunKMeans(benchmark::State& state) {
    // Fetched before the loop so that generating the points is never part of the measured time.
    const TDoubleMatrix& XY = Points(20000);
    // Seeded once per call of this function, not per iteration.
    SetRandomSeed(1);
    for (auto _ : state) {
        int32_t Info = 0;
        TDoubleMatrix C;
        TIntVector XYC;
        // K 8 is below the 12 centres in the data, so at least one cluster has to take rows from
        // several centres.
        RunKMeans(XY, 20000, Columns, 8, 5, Info, C, XYC, false);
        benchmark::DoNotOptimize(XYC);
    }
}
// MinTime and UseRealTime add "/min_time:2.000/real_time" to the reported name. The lookup in main
// spells that out, so change both together.
BENCHMARK(BM_RunKMeans)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_HGCluster(benchmark::State& state) {
    const TDoubleMatrix& Mat = Points(int(state.range(0)));
    for (auto _ : state) {
        THgCluster hg;
        hg.DistanceFunction = EuclideanDistance;
        // The linkage travels through the benchmark arguments as a plain integer and is turned
        // back into the enum here.
        hg.ClusterMetric = TClusterDistance(state.range(1));
        benchmark::DoNotOptimize(hg.HGCluster(Mat));
    }
}
// Each pair is rows, then linkage. Both numbers appear in the reported name, and the table in main
// must list the same pairs to find the times.
BENCHMARK(BM_HGCluster)
    ->Args({1000, cdMean})
    ->Args({1000, cdWard})
    ->Args({3000, cdMean})
    ->Args({3000, cdWard})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(1.0);

void BM_RCutCluster(benchmark::State& state) {
    const TDoubleMatrix& Mat = Points(3000);
    for (auto _ : state) {
        TIntVector labels;
        int32_t kn = 0;
        RCutCluster(labels, Mat, EuclideanDistance, kn);
        benchmark::DoNotOptimize(labels);
    }
}
BENCHMARK(BM_RCutCluster)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

// Mean seconds of the peer's code on the rows of Points(rows), or a
// negative value when /usr/bin/python3 with the peer is not available.
double PeerSeconds(int rows, const QString& body) {
    // The body replaces %3 inside the indented loop, so it has to be a single line, with
    // statements joined by semicolons. The printed result is the mean of three passes.
    const QString script = QStringLiteral(
        "import os, sys, time\n"
        "import numpy as np\n"
        "from threadpoolctl import threadpool_limits\n"
        "a = np.fromfile(sys.argv[1], dtype=np.float64).reshape(%1, %2)\n"
        "times = []\n"
        "with threadpool_limits(limits=1):\n"
        "    for _ in range(3):\n"
        "        t = time.perf_counter()\n"
        "        %3\n"
        "        times.append(time.perf_counter() - t)\n"
        "print(sum(times) / len(times))\n")
                               .arg(rows)
                               .arg(Columns)
                               .arg(body);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Set in the environment because OpenMP reads it when its runtime starts, before the script
    // could change it.
    env.insert(QStringLiteral("OMP_NUM_THREADS"), QStringLiteral("1"));
    const std::optional<QByteArray> output = bench::RunPythonPeer(script, Points(rows), 1200000, env);
    // No output becomes -1.0, which PrintComparison recognises by its sign.
    return output ? output->trimmed().toDouble() : -1.0;
}

void PrintComparison(const char* ours, double oursSeconds, const char* peer, double peerSeconds) {
    std::printf("%-28s %9.1f ms", ours, oursSeconds * 1000.0);
    // A ratio below 1 means ours is faster: 150 ms against 300 ms prints 0.50.
    if (peerSeconds < 0)
        std::printf("   %s: not available (needs /usr/bin/python3 with it)\n", peer);
    else
        std::printf("   %-38s %9.1f ms   ratio ours / peer %.2f\n", peer, peerSeconds * 1000.0,
                    oursSeconds / peerSeconds);
}

}  // namespace

int main(int argc, char** argv) {
    TRecordingReporter reporter;
    // Has to come before any call of ours, which reads the times the reporter collected during
    // this run.
    RunBenchmarks(argc, argv, reporter);
    auto ours = [&](const char* name) { return reporter.Seconds(name); };
    const QString kmeans = QStringLiteral(
        "from sklearn.cluster import KMeans; "
        "KMeans(n_clusters=8, init='k-means++', n_init=5, algorithm='lloyd').fit(a)");
    // Its %1 is filled with the method name before the text reaches PeerSeconds, which has
    // placeholders of its own.
    const QString linkage = QStringLiteral(
        "from scipy.cluster.hierarchy import linkage; linkage(a, method='%1')");
    std::printf("\n");
    PrintComparison("RunKMeans 20000x30 K 8 x5", ours("BM_RunKMeans/min_time:2.000/real_time"),
                    "sklearn KMeans lloyd n_init 5", PeerSeconds(20000, kmeans));
    const struct {
        int rows;
        const char* method;
        int metric;
        const char* label;
    } trees[] = {{1000, "average", cdMean, "HGCluster 1000x30 cdMean"},
                 {1000, "ward", cdWard, "HGCluster 1000x30 cdWard"},
                 {3000, "average", cdMean, "HGCluster 3000x30 cdMean"},
                 {3000, "ward", cdWard, "HGCluster 3000x30 cdWard"}};
    for (const auto& t : trees) {
        // Rebuilds the registered name from rows, the enum's integer value and the MinTime suffix;
        // it must match character for character.
        const std::string name = "BM_HGCluster/" + std::to_string(t.rows) + "/" +
                                 std::to_string(t.metric) + "/min_time:1.000/real_time";
        const std::string peer = std::string("scipy linkage ") + t.method;
        PrintComparison(t.label, ours(name.c_str()), peer.c_str(),
                        PeerSeconds(t.rows, linkage.arg(QLatin1String(t.method))));
    }
    // Printed without a ratio, as no peer is run for this routine.
    std::printf("%-28s %9.1f ms\n", "RCutCluster 3000x30",
                ours("BM_RCutCluster/min_time:1.000/real_time") * 1000.0);
    return 0;
}
