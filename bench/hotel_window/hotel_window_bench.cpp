// Speed of the plate hotel window on the private test server (the one named
// by ZENTREL_TEST_DB, or one started with scripts/start-test-db):
// - opening it (made and shown) with its 42 bays and their parameter
//   windows, from a "Cytomat.ini" that holds every bay's section, with the
//   bays' lists filled from the application database;
// - one scheduler tick over 42 checked bays, one of them due.
// Prints both in milliseconds.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <cstdio>

#include "BenchDatabase.h"
#include "BenchProfile.h"
#include "BenchServer.h"
#include "RecordingReporter.h"
#include "core/services/Syslogger.h"
#include "devices/hotelwindows/Cytomat.h"

namespace {

const QByteArray Database = "zt_bench_hotel_window";
QString IniName;
const QDateTime Now(QDate(2026, 3, 1), QTime(10, 0));

zentrel::TCytomatOptions Options() { return {IniName, [] { return Now; }, false, 0}; }

// Every bay checked and planned, so that the file holds all 42 sections.
void WriteFullIni() {
    zentrel::TCytomat window(Options());
    for (zentrel::TCytomatItem* bay : window.Plates) {
        zentrel::TBaySchedule plan = bay->Schedule();
        plan.Checked = true;
        plan.Experiment = QStringLiteral("Growth");
        plan.Plate = QStringLiteral("P-%1").arg(bay->Number);
        plan.StartDate = zentrel::EncodeDate(2026, 3, 1);
        plan.StartTimeOfDay = (bay->Number == 42 ? 9 : 11) / 24.0;
        plan.Step = 60;
        bay->SetSchedule(plan);
    }
}

void BM_OpenWindow(benchmark::State& state) {
    for (auto _ : state) {
        auto window = std::make_unique<zentrel::TCytomat>(Options());
        window->show();
        QApplication::processEvents();
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
}

void BM_SchedulerTick(benchmark::State& state) {
    zentrel::TCytomat window(Options());
    window.SetRunning(true);
    for (auto _ : state) window.SchedulerTimerTimer();
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const TBenchServer server;
    const TBenchProfile profile;
    QTemporaryDir work;
    zentrel::StartSyslogger(work.filePath("log"));
    IniName = work.filePath("Cytomat.ini");
    zentrel::bench::ReplaceDatabase(server, Database);
    zentrel::bench::StartMainDBOn(server, Database);
    WriteFullIni();

    RegisterMilliseconds({{"OpenWindow", BM_OpenWindow}}, 5);
    RegisterMilliseconds({{"SchedulerTick", BM_SchedulerTick}});
    TRecordingReporter reporter;
    RunBenchmarks(argc, argv, reporter);
    std::printf("\nOpening the hotel window (42 bays, parameter windows, full Cytomat.ini): %.1f ms\n",
                reporter.Time("OpenWindow"));
    std::printf("One scheduler tick over 42 checked bays: %.3f ms\n", reporter.Time("SchedulerTick"));
    zentrel::bench::DropDatabase(zentrel::MainDB(), Database);
    zentrel::StopMainDB();
    zentrel::StopSyslogger();
    return 0;
}
