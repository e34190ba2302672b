// Speed of TMysqlCustom::Select on a table of 10,000 rows, each with a 16 KB
// blob, against the mariadb command-line client fetching the same rows into
// a pipe. Both read the private test server: the one named by
// ZENTREL_TEST_DB, or one the program starts with scripts/start-test-db and
// stops at the end. Prints the time per row of both and their ratio.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QProcess>
#include <cstdio>
#include <random>

#include "BenchDatabase.h"
#include "BenchServer.h"
#include "database/connection/MysqlCustom.h"
#include "database/connection/SafeSql.h"
#include "RecordingReporter.h"

namespace {

constexpr int Rows = 10000;
constexpr int BlobBytes = 16 * 1024;
constexpr int RowsPerInsert = 100;
const QByteArray Query = "SELECT id, data FROM zt_bench_select.blobs";

const TBenchServer* Server = nullptr;
zentrel::TMysqlCustom* Db = nullptr;

// The table is made once per server and kept between runs.
void FillTable(zentrel::TMysqlCustom& db) {
    db.MysqlQuery("CREATE DATABASE IF NOT EXISTS zt_bench_select");
    if (db.SelectCount("zt_bench_select.blobs", "") == Rows) return;
    db.MysqlQuery("DROP TABLE IF EXISTS zt_bench_select.blobs");
    db.MysqlQuery("CREATE TABLE zt_bench_select.blobs(id INT PRIMARY KEY, data LONGBLOB)");
    std::mt19937 random(11);
    QByteArray blob(BlobBytes, Qt::Uninitialized);
    for (int first = 0; first < Rows; first += RowsPerInsert) {
        QByteArray insert = "INSERT INTO zt_bench_select.blobs VALUES ";
        for (int id = first; id < first + RowsPerInsert; ++id) {
            for (char& b : blob) b = static_cast<char>(random());
            if (id > first) insert += ',';
            insert += "(" + zentrel::SqlInteger(id) + ",'" + db.MakeBlob(blob.constData(), BlobBytes) + "')";
        }
        if (!db.MysqlQuery(insert)) qFatal("filling the table failed: %s", qPrintable(db.LastErrorStr));
    }
}

void BM_Select(benchmark::State& state) {
    for (auto _ : state) {
        const zentrel::TMysqlResult rows = Db->Select(Query);
        if (rows.size() != Rows) state.SkipWithError("Select gave too few rows");
        benchmark::DoNotOptimize(rows.data());
    }
    state.SetItemsProcessed(state.iterations() * Rows);
}

void BM_MariadbClient(benchmark::State& state) {
    const QStringList arguments{Server->ClientOptions(), "--batch", "--raw", "--skip-column-names", "-e",
                                QString::fromLatin1(Query)};
    for (auto _ : state) {
        QProcess client;
        client.start("mariadb", arguments);
        qint64 bytes = 0;
        while (client.waitForReadyRead(-1)) bytes += client.readAllStandardOutput().size();
        client.waitForFinished(-1);
        if (client.exitCode() != 0 || bytes < qint64(Rows) * BlobBytes) state.SkipWithError("mariadb failed");
    }
    state.SetItemsProcessed(state.iterations() * Rows);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const TBenchServer server;
    Server = &server;
    const zentrel::bench::TMysqlLibraryLoaded mysql;
    zentrel::TMysqlCustom db;
    zentrel::bench::ConnectRoot(db, server);
    FillTable(db);
    Db = &db;

    RegisterMilliseconds({{"Select", BM_Select}, {"MariadbClient", BM_MariadbClient}});
    TRecordingReporter reporter;
    RunBenchmarks(argc, argv, reporter);

    const double select = reporter.Time("Select"), client = reporter.Time("MariadbClient");
    if (select > 0 && client > 0) {
        std::printf("\n%d rows of %d bytes: Select %.2f us per row, mariadb client %.2f us per row; "
                    "Select takes %.2f x the client's time\n",
                    Rows, BlobBytes, select * 1000.0 / Rows, client * 1000.0 / Rows, select / client);
    }
    db.D_isconnect();
    return 0;
}
