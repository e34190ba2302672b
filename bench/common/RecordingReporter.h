#pragma once
// A console reporter that also keeps the runs it printed, so a benchmark can
// print ratios to its peer afterwards, and the registering and running of a
// benchmark program's list of named benchmarks.

#include <benchmark/benchmark.h>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

class TRecordingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) {
            if (run.run_type == Run::RT_Iteration) Times[run.benchmark_name()] = run.GetAdjustedRealTime();
            Runs.push_back(run);
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // The last run of the benchmark `name` (with any arguments and options
    // after a "/"): an iteration run, or with `aggregate` ("median", "mean")
    // that aggregate of its repetitions; nullptr when there is none.
    const Run* Find(const std::string& name, const std::string& aggregate = {}) const {
        for (auto run = Runs.rbegin(); run != Runs.rend(); ++run) {
            const std::string full = run->run_name.str();
            const bool named = full == name || full.rfind(name + "/", 0) == 0;
            const bool kind = aggregate.empty()
                                  ? run->run_type == Run::RT_Iteration
                                  : run->run_type == Run::RT_Aggregate && run->aggregate_name == aggregate;
            if (named && kind) return &*run;
        }
        return nullptr;
    }
    // Real time per iteration of Find's run in the benchmark's own unit; 0
    // when it did not run.
    double Time(const std::string& name, const std::string& aggregate = {}) const {
        const Run* run = Find(name, aggregate);
        return run ? run->GetAdjustedRealTime() : 0.0;
    }
    // The same in seconds.
    double Seconds(const std::string& name, const std::string& aggregate = {}) const {
        const Run* run = Find(name, aggregate);
        return run ? run->GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run->time_unit) : 0.0;
    }
    // Seconds of the median of a repeated run, else of the run itself.
    double MedianSeconds(const std::string& name) const {
        const double median = Seconds(name, "median");
        return median > 0 ? median : Seconds(name);
    }

    // Real time per iteration of each iteration run by its full name.
    std::map<std::string, double> Times;
    std::vector<Run> Runs;
};

using TBenchmarkFunction = void (*)(benchmark::State&);
struct TNamedBenchmark {
    const char* Name;
    TBenchmarkFunction Function;
};

// Registers the benchmarks timed in real milliseconds, each with `iterations`
// iterations (0: as many as Google Benchmark chooses) and, when
// `repetitions` > 0, repeated that often (MedianSeconds then reads the median).
inline void RegisterMilliseconds(std::initializer_list<TNamedBenchmark> benchmarks,
                                 benchmark::IterationCount iterations = 0, int repetitions = 0) {
    for (const TNamedBenchmark& named : benchmarks) {
        auto* registered =
            benchmark::RegisterBenchmark(named.Name, named.Function)->Unit(benchmark::kMillisecond)->UseRealTime();
        if (iterations > 0) registered->Iterations(iterations);
        if (repetitions > 0) registered->Repetitions(repetitions);
    }
}

// Registers the benchmarks that time their iterations themselves
// (SetIterationTime), shown in milliseconds.
inline void RegisterManualMilliseconds(std::initializer_list<TNamedBenchmark> benchmarks) {
    for (const TNamedBenchmark& named : benchmarks)
        benchmark::RegisterBenchmark(named.Name, named.Function)->Unit(benchmark::kMillisecond)->UseManualTime();
}

// Reads Google Benchmark's options from the command line and runs the
// benchmarks it selects, printing and recording them in `reporter`.
inline void RunBenchmarks(int& argc, char** argv, TRecordingReporter& reporter) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
}

// A benchmark program's body: runs the benchmarks the command line selects,
// then prints `summary` of what they recorded. Returns the exit status.
inline int RunAndSummarise(int& argc, char** argv, void (*summary)(const TRecordingReporter&)) {
    TRecordingReporter reporter;
    RunBenchmarks(argc, argv, reporter);
    summary(reporter);
    benchmark::Shutdown();
    return 0;
}
