// Speed of deleting 50 plates of 300 colonies, each in a class of its own
// with one model, among 1,000 feature-set and support-vector rows (the
// other models keep theirs), through TDelPlateDlg with answer 1 (one
// transaction per plate, ids read from the database), against the mariadb
// command-line client running the plain DELETE statements of the same
// deletions from a script. Reads the private test server: the one named by
// ZENTREL_TEST_DB, or one started with scripts/start-test-db. Prints
// seconds per plate and the ratio.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QProcess>
#include <cstdio>

#include "BenchDatabase.h"
#include "BenchProfile.h"
#include "BenchServer.h"
#include "RecordingReporter.h"
#include "database/connection/SafeSql.h"
#include "database/storage/MainDB.h"
#include "database/windows/DeletePlateDialog.h"

namespace {

using zentrel::bench::Execute;

constexpr int Plates = 50;
constexpr int Colonies = 300;
constexpr int FeatureSets = 1000;
const QByteArray Database = "zt_bench_plate_delete";

const TBenchServer* Server = nullptr;

QByteArray N(int value) { return zentrel::SqlInteger(value); }

// Plates, classes and models 1 to Plates belong together; feature sets and
// support-vector models 1 to FeatureSets each serve model of the same id.
void Fill(zentrel::TMysqlCustom& db) {
    for (const char* table : {"model_class", "class_plate", "model", "class", "plate", "featureset", "svm"})
        Execute(db, QByteArray("DELETE FROM ") + table);
    for (const char* table : {"featureset", "svm"}) {
        QByteArray rows;
        for (int i = 1; i <= FeatureSets; ++i) rows += (i > 1 ? "," : "") + ("(" + N(i) + ",'f','" + QByteArray(table) + N(i) + "')");
        Execute(db, QByteArray("INSERT INTO ") + table + " (id,name,hash) VALUES " + rows);
    }
    QByteArray models;
    for (int i = 1; i <= FeatureSets; ++i)
        models += (i > 1 ? "," : "") + ("(" + N(i) + ",'m','m" + N(i) + "'," + N(i) + "," + N(i) + ")");
    Execute(db, "INSERT INTO model (id,name,hash,featuresetid,svmid) VALUES " + models);
    for (int p = 1; p <= Plates; ++p) {
        Execute(db, "INSERT INTO plate (id,name,hash) VALUES (" + N(p) + ",'P','p" + N(p) + "')");
        QByteArray colonies;
        for (int c = 0; c < Colonies; ++c) colonies += (c > 0 ? "," : "") + ("('N'," + N(c) + "," + N(p) + ")");
        Execute(db, "INSERT INTO colony (name,number,plateid) VALUES " + colonies);
        Execute(db, "INSERT INTO class (id,name,hash) VALUES (" + N(p) + ",'C','c" + N(p) + "')");
        Execute(db, "INSERT INTO class_plate (classid,plateid) VALUES (" + N(p) + "," + N(p) + ")");
        Execute(db, "INSERT INTO model_class (classid,modelid) VALUES (" + N(p) + "," + N(p) + ")");
    }
}

void BM_DeletePlateDialog(benchmark::State& state) {
    zentrel::TDelPlateDlg dialog;
    for (auto _ : state) {
        state.PauseTiming();
        Fill(zentrel::MainDB());
        state.ResumeTiming();
        int answer = 1;
        for (int p = 1; p <= Plates; ++p) dialog.Execute(N(p), QStringLiteral("P"), answer);
        state.PauseTiming();
        if (zentrel::MainDB().SelectCount("plate", "") != 0) state.SkipWithError("plates left");
        state.ResumeTiming();
    }
}

void BM_MariadbClient(benchmark::State& state) {
    QByteArray script;
    for (int p = 1; p <= Plates; ++p)
        script += "DELETE FROM model WHERE id=" + N(p) + ";\nDELETE FROM class WHERE id=" + N(p) +
                  ";\nDELETE FROM plate WHERE id=" + N(p) +
                  ";\nDELETE FROM featureset WHERE NOT EXISTS (SELECT 1 FROM model WHERE model.featuresetid=featureset.id);"
                  "\nDELETE FROM svm WHERE NOT EXISTS (SELECT 1 FROM model WHERE model.svmid=svm.id);\n";
    const QStringList arguments{Server->ClientOptions(), "--batch", QString::fromLatin1(Database)};
    for (auto _ : state) {
        state.PauseTiming();
        Fill(zentrel::MainDB());
        state.ResumeTiming();
        QProcess client;
        client.start("mariadb", arguments);
        client.write(script);
        client.closeWriteChannel();
        client.waitForFinished(-1);
        if (client.exitCode() != 0) state.SkipWithError("mariadb failed");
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

    RegisterMilliseconds({{"DeletePlateDialog", BM_DeletePlateDialog}, {"MariadbClient", BM_MariadbClient}}, 3);
    TRecordingReporter reporter;
    RunBenchmarks(argc, argv, reporter);
    auto perPlate = [&](const std::string& name) { return reporter.Seconds(name) / Plates; };
    const double dialog = perPlate("DeletePlateDialog"), client = perPlate("MariadbClient");
    std::printf("\n%d plates of %d colonies among %d feature sets: Delete Plate %.4f s per plate, "
                "mariadb client %.4f s per plate; ratio %.2f\n",
                Plates, Colonies, FeatureSets, dialog, client, client > 0 ? dialog / client : 0.0);
    zentrel::bench::DropDatabase(zentrel::MainDB(), Database);
    zentrel::StopMainDB();
    return 0;
}
