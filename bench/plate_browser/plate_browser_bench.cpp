// Speed of the database browser's plate list: GetPlateList over 10,000
// plates in 20 experiments (the query with its joins, the grid filled, the
// default three-key sort, the selection restored) against the mariadb
// command-line client running the same query into a pipe; and a burst of
// five keystrokes in the name filter, which filters the 10,000 rows once.
// Reads the private test server: the one named by ZENTREL_TEST_DB, or one
// started with scripts/start-test-db. Prints milliseconds per list and per
// burst, and the ratio of the list to the client.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QProcess>
#include <cstdio>

#include "BenchDatabase.h"
#include "BenchProfile.h"
#include "BenchServer.h"
#include "RecordingReporter.h"
#include "database/connection/SafeSql.h"
#include "database/storage/MainDB.h"
#include "database/windows/SortStringGrid.h"
#include "database/windows/UOpenPlateDlg.h"

namespace {

using zentrel::bench::Execute;

constexpr int Plates = 10000;
constexpr int Experiments = 20;
constexpr int RowsPerInsert = 500;
const QByteArray Database = "zt_bench_plate_browser";
const TBenchServer* Server = nullptr;
zentrel::TOpenPlateDlg* Dialog = nullptr;

QByteArray N(int value) { return zentrel::SqlInteger(value); }

void Fill(zentrel::TMysqlCustom& db) {
    QByteArray experiments;
    for (int e = 0; e < Experiments; ++e) experiments += (e ? "," : "") + ("('experiment " + N(e) + "')");
    Execute(db, "INSERT INTO experiment (name) VALUES " + experiments);
    for (int first = 0; first < Plates; first += RowsPerInsert) {
        QByteArray rows;
        for (int p = first; p < first + RowsPerInsert; ++p)
            rows += (p > first ? "," : "") + ("('plate " + N(p) + "','h" + N(p) + "'," + N(2 + p % Experiments) +
                                              "," + N(p % 3000) + "," + N(p % 97) + ".123456789,'2026-03-04 05:06:07')");
        Execute(db, "INSERT INTO plate (name,hash,experimentid,incubation_time,exposure,date_time) VALUES " + rows);
    }
}

void BM_GetPlateList(benchmark::State& state) {
    for (auto _ : state) {
        Dialog->GetPlateList();
        QApplication::processEvents();
        if (Dialog->PlateGrid->EnabledCount != Plates) state.SkipWithError("plates missing");
    }
}

void BM_MariadbClient(benchmark::State& state) {
    const QStringList arguments{Server->ClientOptions(), "--batch", QString::fromLatin1(Database), "-e",
                                QString::fromLatin1(zentrel::PlateListQuery)};
    for (auto _ : state) {
        QProcess client;
        client.start("mariadb", arguments);
        qint64 lines = 0;
        while (client.waitForReadyRead(-1)) lines += client.readAllStandardOutput().count('\n');
        client.waitForFinished(-1);
        if (client.exitCode() != 0 || lines != Plates + 1) state.SkipWithError("mariadb failed");
    }
}

void BM_NameFilterBurst(benchmark::State& state) {
    const QString words[] = {QStringLiteral("plate 12"), QStringLiteral("plate 3")};
    int burst = 0;
    for (auto _ : state) {
        const QString& word = words[burst++ % 2];
        for (int length = word.size() - 4; length <= word.size(); ++length) Dialog->NameFilter->setText(word.left(length));
        QApplication::processEvents();
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const TBenchServer server;
    Server = &server;
    const TBenchProfile profile;
    zentrel::bench::ReplaceDatabase(server, Database);
    zentrel::bench::StartMainDBOn(server, Database);
    Fill(zentrel::MainDB());
    zentrel::TOpenPlateDlg dialog;
    Dialog = &dialog;
    dialog.FillExperiments();

    RegisterMilliseconds(
        {{"GetPlateList", BM_GetPlateList}, {"MariadbClient", BM_MariadbClient}, {"NameFilterBurst", BM_NameFilterBurst}});
    TRecordingReporter reporter;
    RunBenchmarks(argc, argv, reporter);

    const double list = reporter.Time("GetPlateList"), client = reporter.Time("MariadbClient"),
                 burst = reporter.Time("NameFilterBurst");
    std::printf("\n%d plates: plate list (query, grid, sort) %.1f ms, mariadb client %.1f ms, ratio %.2f; "
                "name filter %.1f ms per burst of five keystrokes\n",
                Plates, list, client, client > 0 ? list / client : 0.0, burst);
    zentrel::StopMainDB();
    return 0;
}
