// The whole colony count of a plate as the colony counter runs it on opening
// (grey values of the PNG, plate disc, band-pass, pit surface, noise, seeds,
// growth, both histograms) on synthetic plates of 1024 x 1024 with 150
// colonies and 2048 x 2048 with 300, against OpenCFU on the same PNG files.
// Our in-process count is timed twice: with one counter kept from count to
// count, as the colony counter window keeps its own (the time ratio uses
// this one), and with a new counter each time.
// For both programs it prints the colonies found, missed and invented (a
// placed colony is found when a detection lies within its radius), the wall
// time and the peak memory of a process that counts one plate, and the time
// ratio. OpenCFU runs from its data folder (its classifiers are read from
// ./data) with a fixed inverted threshold: its automatic threshold (-a) took
// half a minute and 17 GB on the small plate.
//
// bench_colony_count --count-one FILE DPM is the child process that counts
// one plate and prints the detected centres.

#include "RecordingReporter.h"
#include "SyntheticPlate.h"

#include "core/graphics/mycommon.h"
#include "imaging/counting/ColonyCounting.h"

#include <QImage>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using zentrel::bench::TPlacedColony;

constexpr const char* OpenCFUFolder = "/usr/share/opencfu";
constexpr const char* OpenCFU = "/usr/bin/opencfu";

struct TPlateCase {
    int Side;
    int Colonies;
    unsigned Seed;
    QString File;
    zentrel::bench::TSyntheticPlate Plate;
};

struct TDetection {
    double X, Y;
};

// What a counting process gave: its standard output, wall time and peak memory.
struct TRun {
    bool Ok = false;
    std::string Output;
    double Seconds = 0.0;
    long PeakKB = 0;
};

zentrel::TColonyCounting CountPlate(const QString& file, double dpm) {
    const QImage image = QImage(file).convertToFormat(QImage::Format_Grayscale8);
    zentrel::TColonyCounting counter;
    counter.Execute(zentrel::BitmapToDoubleMatrix(image), dpm);
    return counter;
}

// Page faults of the process so far (paging in fresh memory, the largest
// single cost of a count on a virtual machine).
long PageFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

void CountFaults(benchmark::State& state, long before) {
    state.counters["faults"] = benchmark::Counter(static_cast<double>(PageFaults() - before),
                                                  benchmark::Counter::kAvgIterations);
}

// A count as the colony counter window makes it: the counter is kept from
// one plate to the next, the plate's PNG read each time.
void CountWithKept(zentrel::TColonyCounting& counter, const QString& file, double dpm) {
    counter.Open(QImage(file).convertToFormat(QImage::Format_Grayscale8), dpm);
    counter.FilterImage();
    counter.CountColonies();
}

// The benchmark's own program file, for the counting child.
std::string SelfPath() {
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string();
}

int CountOne(const char* file, double dpm) {
    const zentrel::TColonyCounting counter = CountPlate(QString::fromLocal8Bit(file), dpm);
    for (const zentrel::TPeak& p : *counter.PeakList) std::printf("%d %d\n", p.X, p.Y);
    return 0;
}

// --measure FOLDER PROGRAM ARGS...: runs the program in FOLDER with its
// standard output passed on and its standard error dropped, then appends
// "#measure SECONDS PEAK-KB". A fresh process runs this because Linux hands a
// process's peak memory on to the children it forks, so the benchmark, big
// after counting, could not measure a child of its own.
int Measure(int argc, char** argv) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        std::freopen("/dev/null", "w", stderr);
        if (chdir(argv[2]) != 0) _exit(127);
        execv(argv[3], argv + 3);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (argc < 4 || pid < 0 || wait4(pid, &status, 0, &usage) != pid) return 1;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("#measure %.6f %ld\n", seconds, usage.ru_maxrss);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

// Runs args in folder through --measure, collecting the standard output,
// wall time and peak memory.
TRun RunProcess(const std::vector<std::string>& args, const std::string& folder) {
    TRun run;
    int out[2];
    if (pipe(out) != 0) return run;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        std::vector<std::string> all = {"/proc/self/exe", "--measure", folder};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(out[1]);
    char buffer[65536];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) run.Output.append(buffer, n);
    close(out[0]);
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return run;
    const size_t tag = run.Output.rfind("#measure ");
    if (tag == std::string::npos ||
        std::sscanf(run.Output.c_str() + tag, "#measure %lf %ld", &run.Seconds, &run.PeakKB) != 2)
        return run;
    run.Output.resize(tag);
    run.Ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

std::vector<TDetection> ParseOurs(const std::string& text) {
    std::vector<TDetection> d;
    double x, y;
    int used = 0;
    for (const char* p = text.c_str(); std::sscanf(p, "%lf %lf\n%n", &x, &y, &used) == 2; p += used)
        d.push_back({x, y});
    return d;
}

// OpenCFU's CSV: a header, then IsValid,X,Y,... per object; valid ones count.
std::vector<TDetection> ParseOpenCFU(const std::string& text) {
    std::vector<TDetection> d;
    size_t line = text.find('\n');
    while (line != std::string::npos && line + 1 < text.size()) {
        int valid = 0;
        double x, y;
        if (std::sscanf(text.c_str() + line + 1, "%d,%lf,%lf", &valid, &x, &y) == 3 && valid == 1)
            d.push_back({x, y});
        line = text.find('\n', line + 1);
    }
    return d;
}

void PrintScore(const char* who, const std::vector<TPlacedColony>& placed,
                const std::vector<TDetection>& found, const TRun& run) {
    auto within = [](const TDetection& d, const TPlacedColony& c) {
        return std::hypot(d.X - c.X, d.Y - c.Y) <= c.Radius;
    };
    int hit = 0, invented = 0;
    for (const TPlacedColony& c : placed)
        for (const TDetection& d : found)
            if (within(d, c)) {
                ++hit;
                break;
            }
    for (const TDetection& d : found) {
        bool any = false;
        for (const TPlacedColony& c : placed) any = any || within(d, c);
        invented += !any;
    }
    std::printf("  %-8s %5zu colonies: found %d, missed %d, invented %d; process %.0f ms, peak %.1f MB\n",
                who, found.size(), hit, static_cast<int>(placed.size()) - hit, invented,
                run.Seconds * 1000.0, run.PeakKB / 1024.0);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--count-one") return CountOne(argv[2], std::atof(argv[3]));
    if (argc >= 4 && std::string(argv[1]) == "--measure") return Measure(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir folder;
    std::vector<TPlateCase> cases = {{1024, 150, 1, {}, {}}, {2048, 300, 2, {}, {}}};
    for (TPlateCase& c : cases) {
        c.Plate = zentrel::bench::MakeSyntheticPlate(c.Side, c.Colonies, c.Seed);
        c.File = folder.filePath(QStringLiteral("plate%1.png").arg(c.Side));
        if (!zentrel::bench::SaveSyntheticPlate(c.Plate, c.File)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(c.File));
            return 1;
        }
        benchmark::RegisterBenchmark(("BM_ColonyCount/" + std::to_string(c.Side)).c_str(),
                                     [&c](benchmark::State& state) {
                                         zentrel::TColonyCounting counter;
                                         const long faults = PageFaults();
                                         for (auto _ : state) {
                                             CountWithKept(counter, c.File, c.Plate.DPM);
                                             benchmark::DoNotOptimize(counter.Count());
                                         }
                                         CountFaults(state, faults);
                                     })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("BM_ColonyCountFresh/" + std::to_string(c.Side)).c_str(),
                                     [&c](benchmark::State& state) {
                                         const long faults = PageFaults();
                                         for (auto _ : state)
                                             benchmark::DoNotOptimize(CountPlate(c.File, c.Plate.DPM).Count());
                                         CountFaults(state, faults);
                                     })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    TRecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const bool peer = access(OpenCFU, X_OK) == 0;
    for (const TPlateCase& c : cases) {
        const double ours = reporter.MedianSeconds("BM_ColonyCount/" + std::to_string(c.Side));
        const double fresh = reporter.MedianSeconds("BM_ColonyCountFresh/" + std::to_string(c.Side));
        std::printf("\n%d x %d plate, %d colonies, DPM %.2f: our count %.1f ms with the counter kept, "
                    "%.1f ms with a new one (medians)\n",
                    c.Side, c.Side, c.Colonies, c.Plate.DPM, ours * 1000.0, fresh * 1000.0);
        const std::string file = c.File.toStdString();
        const TRun self =
            RunProcess({SelfPath(), "--count-one", file, std::to_string(c.Plate.DPM)}, ".");
        PrintScore("Zentrel", c.Plate.Colonies, ParseOurs(self.Output), self);
        if (!peer) {
            std::printf("  OpenCFU: not available (install with scripts/install-deps --peers)\n");
            continue;
        }
        const TRun cfu = RunProcess({OpenCFU, "-i", file, "-d", "inv", "-t", "10"}, OpenCFUFolder);
        if (!cfu.Ok) {
            std::printf("  OpenCFU: failed on %s\n", file.c_str());
            continue;
        }
        PrintScore("OpenCFU", c.Plate.Colonies, ParseOpenCFU(cfu.Output), cfu);
        std::printf("  time ratio OpenCFU / Zentrel: %.1f (whole processes: %.1f)\n", cfu.Seconds / ours,
                    cfu.Seconds / self.Seconds);
    }
    return 0;
}
