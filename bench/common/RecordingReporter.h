#pragma once
// A console reporter that also keeps each run's real time per iteration, by
// benchmark name, so a benchmark can print ratios to its peer afterwards.

#include <benchmark/benchmark.h>
#include <map>
#include <string>
#include <vector>

class TRecordingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs)
            if (run.run_type == Run::RT_Iteration) Times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> Times;
};
