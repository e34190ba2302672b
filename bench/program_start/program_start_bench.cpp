// Start to ready: from the program's process start to its message loop
// running with the instrument window shown, in a fresh user folder without
// devices (NoGizmoMode), with the time of each start-up step from the
// program's module record (ZENTREL_MODULE_RECORD); the peer is a minimal Qt
// program that shows one window of the same size. Both run offscreen.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <map>
#include <time.h>

#include "RecordingReporter.h"

namespace {

double MonotonicMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

struct TStepTimes {
    std::map<QString, double> Total;  // ms per step, summed over the runs
    std::vector<QString> Order;
    int Runs = 0;
};

TStepTimes& Steps() {
    static TStepTimes steps;
    return steps;
}

QProcessEnvironment UserTree(const QTemporaryDir& root) {
    for (const char* folder : {"config/zentrel", "data", "home", "run"}) QDir().mkpath(root.filePath(folder));
    QFile::setPermissions(root.filePath("run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QFile ini(root.filePath("config/zentrel/zentrel-bench.ini"));  // named after the program file
    if (ini.open(QIODevice::WriteOnly)) ini.write("[Main]\r\nNoGizmoMode=1\r\n");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", root.filePath("config"));
    env.insert("XDG_DATA_HOME", root.filePath("data"));
    env.insert("XDG_RUNTIME_DIR", root.filePath("run"));
    env.insert("HOME", root.filePath("home"));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("ZENTREL_DIALOG_ANSWERS", "");
    env.insert("ZENTREL_MODULE_RECORD", root.filePath("modules.txt"));
    return env;
}

// The record's (step, monotonic ms) lines up to "ready"; empty when the
// program did not get there within a minute.
std::vector<std::pair<QString, double>> WaitForReady(const QString& record, QProcess& program) {
    for (int i = 0; i < 6000 && program.state() == QProcess::Running; ++i) {
        QFile file(record);
        if (file.open(QIODevice::ReadOnly)) {
            std::vector<std::pair<QString, double>> lines;
            for (const QByteArray& line : file.readAll().split('\n')) {
                const QList<QByteArray> fields = line.split('\t');
                if (fields.size() == 2) lines.emplace_back(QString::fromUtf8(fields[0]), fields[1].toDouble());
            }
            if (!lines.empty() && lines.back().first == "ready") return lines;
        }
        QThread::msleep(10);
    }
    return {};
}

void AddSteps(double spawn, const std::vector<std::pair<QString, double>>& lines) {
    TStepTimes& steps = Steps();
    double from = spawn;
    QString step = "process start to the first module";
    for (const auto& [name, at] : lines) {
        if (steps.Total.count(step) == 0) steps.Order.push_back(step);
        steps.Total[step] += at - from;
        from = at;
        step = name == "modules started" ? QStringLiteral("hidden main window, instrument window, long-lived windows")
               : name == "windows made"  ? QStringLiteral("to the message loop")
                                         : name.mid(6);
    }
    ++steps.Runs;
}

// A copy of the program under a name of its own, the build's libraries in
// its run path's "../lib": the hung-copy check then meets no other program
// on the machine.
QString ProgramCopy(const QTemporaryDir& root) {
    QDir().mkpath(root.filePath("bin"));
    QFile::link(QFileInfo(DRAVIK_LIBRARY).path(), root.filePath("lib"));
    const QString copy = root.filePath("bin/zentrel-bench");
    QFile::copy(ZENTREL_PROGRAM, copy);
    return copy;
}

void BM_ProgramStartNoDevices(benchmark::State& state) {
    for (auto _ : state) {
        QTemporaryDir root;
        const QString copy = ProgramCopy(root);
        QProcess program;
        program.setProcessEnvironment(UserTree(root));
        const double spawn = MonotonicMs();
        program.start(copy, {});
        program.waitForStarted();
        const auto lines = WaitForReady(root.filePath("modules.txt"), program);
        program.kill();
        program.waitForFinished();
        if (lines.empty()) {
            state.SkipWithError("the program did not get ready");
            return;
        }
        state.SetIterationTime((lines.back().second - spawn) / 1e3);
        AddSteps(spawn, lines);
    }
}

void BM_MinimalQtWindow(benchmark::State& state) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    for (auto _ : state) {
        QProcess peer;
        peer.setProcessEnvironment(env);
        const double spawn = MonotonicMs();
        peer.start(MIN_QT_WINDOW, {});
        if (!peer.waitForFinished(60000)) {
            state.SkipWithError("the peer did not end");
            return;
        }
        state.SetIterationTime((peer.readAllStandardOutput().trimmed().toDouble() - spawn) / 1e3);
    }
}

void Summary(const TRecordingReporter& reporter) {
    const double program = reporter.Time("BM_ProgramStartNoDevices/iterations:5/manual_time");
    const double peer = reporter.Time("BM_MinimalQtWindow/iterations:5/manual_time");
    const TStepTimes& steps = Steps();
    if (steps.Runs > 0) {
        std::printf("\nstart-up steps without devices (mean of %d runs):\n", steps.Runs);
        for (const QString& step : steps.Order)
            std::printf("  %-62s %8.1f ms\n", qPrintable(step), steps.Total.at(step) / steps.Runs);
    }
    std::printf("\nstart to ready, no devices: %.1f ms; minimal Qt window: %.1f ms; ratio %.2f\n", program, peer,
                peer > 0 ? program / peer : 0.0);
}

}  // namespace

int main(int argc, char** argv) {
    for (const TNamedBenchmark& named : {TNamedBenchmark{"BM_ProgramStartNoDevices", BM_ProgramStartNoDevices},
                                         TNamedBenchmark{"BM_MinimalQtWindow", BM_MinimalQtWindow}})
        benchmark::RegisterBenchmark(named.Name, named.Function)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(5);
    return RunAndSummarise(argc, argv, Summary);
}
