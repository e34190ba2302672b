// Start to ready: from the program's process start to its message loop
// running with the instrument window shown, per start-up step from the
// program's module record (ZENTREL_MODULE_RECORD), in two set-ups:
// - without devices (NoGizmoMode), a fresh user folder each run;
// - on the simulated instrument (zentrel-sim of model 2 with its hotel, moves
//   a thousand times faster than the real stage's), set up and calibrated
//   once by demo_instrument; ready there means also the instrument window's
//   park reported ("park reported" in the record).
// The peer is a minimal Qt program that shows one window of the same size.
// Everything runs offscreen.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <time.h>

#include "RecordingReporter.h"

namespace {

// The simulator's time factor: moves take a thousandth of their real time.
constexpr const char* InstantMoves = "0.001";
// demo_instrument's calibration on the simulator; a few minutes at most.
constexpr int SetUpLimitMs = 30 * 60 * 1000;

using TRecord = std::vector<std::pair<QString, double>>;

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

// The step times of each set-up by its name.
std::map<QString, TStepTimes>& Steps() {
    static std::map<QString, TStepTimes> steps;
    return steps;
}

QString LibraryFolder() { return QFileInfo(DRAVIK_LIBRARY).path(); }

// The user folders of a program's runs under root; the program's main
// settings file is named after its file, "zentrel-bench".
QProcessEnvironment UserTree(const QTemporaryDir& root) {
    for (const char* folder : {"config/zentrel", "data", "home", "run"}) QDir().mkpath(root.filePath(folder));
    QFile::setPermissions(root.filePath("run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", root.filePath("config"));
    env.insert("XDG_DATA_HOME", root.filePath("data"));
    env.insert("XDG_RUNTIME_DIR", root.filePath("run"));
    env.insert("HOME", root.filePath("home"));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("LD_LIBRARY_PATH", LibraryFolder() + ':' + env.value("LD_LIBRARY_PATH"));
    env.insert("ZENTREL_DIALOG_ANSWERS", "");
    env.insert("ZENTREL_MODULE_RECORD", root.filePath("modules.txt"));
    return env;
}

void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(bytes);
}

TRecord ReadRecord(const QString& record) {
    TRecord lines;
    QFile file(record);
    if (!file.open(QIODevice::ReadOnly)) return lines;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() == 2) lines.emplace_back(QString::fromUtf8(fields[0]), fields[1].toDouble());
    }
    return lines;
}

bool Holds(const TRecord& lines, const QStringList& steps) {
    for (const QString& step : steps)
        if (std::none_of(lines.begin(), lines.end(), [&](const auto& line) { return line.first == step; }))
            return false;
    return true;
}

// The record's (step, monotonic ms) lines once it holds every step of
// `until`; empty when the program did not get there within a minute.
TRecord WaitForSteps(const QString& record, QProcess& program, const QStringList& until) {
    for (int i = 0; i < 6000 && program.state() == QProcess::Running; ++i) {
        const TRecord lines = ReadRecord(record);
        if (Holds(lines, until)) return lines;
        QThread::msleep(10);
    }
    return {};
}

// The step between two lines of the record: a module by its name, the
// windows after "modules started", else "FROM to TO" ("windows made to
// ready", "ready to park reported": the park's end may also come first).
QString StepName(const QString& from, const QString& to) {
    if (from.isEmpty()) return QStringLiteral("process start to the first module");
    if (from.startsWith("start ")) return from.mid(6);
    if (from == "modules started") return QStringLiteral("hidden main window, instrument window, long-lived windows");
    return from + " to " + to;
}

void AddSteps(const QString& setUp, double spawn, const TRecord& lines) {
    TStepTimes& steps = Steps()[setUp];
    double from = spawn;
    QString previous;
    for (const auto& [name, at] : lines) {
        const QString step = StepName(previous, name);
        if (steps.Total.count(step) == 0) steps.Order.push_back(step);
        steps.Total[step] += at - from;
        from = at;
        previous = name;
    }
    ++steps.Runs;
}

// A copy of the program under a name of its own, the build's libraries in
// its run path's "../lib": the hung-copy check then meets no other program
// on the machine.
QString ProgramCopy(const QTemporaryDir& root) {
    QDir().mkpath(root.filePath("bin"));
    QFile::link(LibraryFolder(), root.filePath("lib"));
    const QString copy = root.filePath("bin/zentrel-bench");
    QFile::copy(ZENTREL_PROGRAM, copy);
    return copy;
}

// One start of the program in env until the record holds `until`; the
// iteration's time is that of the last of them. False when it did not get
// there.
bool TimeOneStart(benchmark::State& state, const QString& setUp, const QString& program,
                  const QProcessEnvironment& env, const QStringList& until) {
    const QString record = env.value("ZENTREL_MODULE_RECORD");
    QFile::remove(record);
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const double spawn = MonotonicMs();
    process.start(program, {});
    process.waitForStarted();
    TRecord lines = WaitForSteps(record, process, until);
    process.kill();
    process.waitForFinished();
    if (lines.empty()) {
        state.SkipWithError("the program did not get ready");
        return false;
    }
    // Only up to the last step waited for.
    double end = 0;
    for (const auto& line : lines)
        if (until.contains(line.first)) end = std::max(end, line.second);
    std::erase_if(lines, [end](const auto& line) { return line.second > end; });
    state.SetIterationTime((end - spawn) / 1e3);
    AddSteps(setUp, spawn, lines);
    return true;
}

void BM_ProgramStartNoDevices(benchmark::State& state) {
    for (auto _ : state) {
        QTemporaryDir root;
        const QString copy = ProgramCopy(root);
        const QProcessEnvironment env = UserTree(root);
        WriteFile(root.filePath("config/zentrel/zentrel-bench.ini"), "[Main]\r\nNoGizmoMode=1\r\n");
        if (!TimeOneStart(state, "without devices", copy, env, {"ready"})) return;
    }
}

// The simulated instrument of the runs, set up and calibrated once.
class TSimInstrument {
public:
    TSimInstrument() : Env(UserTree(Root)) {
        Env.insert("ZENTREL_SIM_PORTS", Root.filePath("sim/links"));
        Env.insert("ZENTREL_SIM_SOCKET", Root.filePath("sim/socket"));
        Program = ProgramCopy(Root);
    }
    ~TSimInstrument() {
        if (Sim.state() == QProcess::NotRunning) return;
        Sim.terminate();
        if (!Sim.waitForFinished(10000)) Sim.kill();
        Sim.waitForFinished();
    }
    // Empty when set up, else what failed.
    QString SetUp() {
        QDir().mkpath(Root.filePath("sim/links"));
        Sim.start(ZENTREL_SIM, {"--links", Root.filePath("sim/links"), "--socket", Root.filePath("sim/socket"),
                                "--model", "2", "--time-factor", InstantMoves, "motor=vxm", "relay=relay",
                                "heater=heater", "hotel=hotel"});
        QByteArray out;
        while (!out.contains("ready\n") && Sim.waitForReadyRead(30000)) out += Sim.readAllStandardOutput();
        if (!out.contains("ready\n")) return "zentrel-sim did not start: " + QString::fromLocal8Bit(Sim.readAllStandardError());
        QProcess demo;
        demo.setProcessEnvironment(Env);
        demo.setProcessChannelMode(QProcess::ForwardedChannels);
        demo.start(DEMO_INSTRUMENT, {});
        if (!demo.waitForFinished(SetUpLimitMs) || demo.exitCode() != 0) return "demo_instrument failed";
        // The main settings file is named after the program file.
        const QString settings = Root.filePath("config/zentrel/");
        QFile::remove(settings + "zentrel-bench.ini");
        if (!QFile::copy(settings + "zentrel.ini", settings + "zentrel-bench.ini")) return "no main settings file";
        return {};
    }

    QTemporaryDir Root;
    QProcessEnvironment Env;
    QString Program;
    QProcess Sim;
};

void BM_ProgramStartOnTheSimulator(benchmark::State& state) {
    TSimInstrument instrument;
    if (const QString problem = instrument.SetUp(); !problem.isEmpty()) {
        state.SkipWithError(qPrintable(problem));
        return;
    }
    for (auto _ : state)
        if (!TimeOneStart(state, "on the simulator", instrument.Program, instrument.Env, {"ready", "park reported"}))
            return;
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

void PrintSteps(const QString& setUp) {
    if (Steps().count(setUp) == 0) return;
    const TStepTimes& steps = Steps().at(setUp);
    std::printf("\nstart-up steps %s (mean of %d runs):\n", qPrintable(setUp), steps.Runs);
    for (const QString& step : steps.Order)
        std::printf("  %-62s %8.1f ms\n", qPrintable(step), steps.Total.at(step) / steps.Runs);
}

void Summary(const TRecordingReporter& reporter) {
    const double noDevices = reporter.Time("BM_ProgramStartNoDevices/iterations:5/manual_time");
    const double simulator = reporter.Time("BM_ProgramStartOnTheSimulator/iterations:5/manual_time");
    const double peer = reporter.Time("BM_MinimalQtWindow/iterations:5/manual_time");
    PrintSteps("without devices");
    PrintSteps("on the simulator");
    const auto ratio = [peer](double time) { return peer > 0 ? time / peer : 0.0; };
    std::printf("\nstart to ready, no devices: %.1f ms; on the simulator (park reported): %.1f ms; "
                "minimal Qt window: %.1f ms; ratios %.2f and %.2f\n",
                noDevices, simulator, peer, ratio(noDevices), ratio(simulator));
}

}  // namespace

int main(int argc, char** argv) {
    for (const TNamedBenchmark& named : {TNamedBenchmark{"BM_ProgramStartNoDevices", BM_ProgramStartNoDevices},
                                         TNamedBenchmark{"BM_ProgramStartOnTheSimulator", BM_ProgramStartOnTheSimulator},
                                         TNamedBenchmark{"BM_MinimalQtWindow", BM_MinimalQtWindow}})
        benchmark::RegisterBenchmark(named.Name, named.Function)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(5);
    return RunAndSummarise(argc, argv, Summary);
}
