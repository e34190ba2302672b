// Speed of TServers::Refresh for one login on a server with 200 databases,
// each holding the application's "pathogenicity" table, against the mariadb
// command-line client running the same statements ("SHOW DATABASES" and one
// "DESCRIBE" per database) in one session. Both use the private test server:
// the one named by ZENTREL_TEST_DB, or one the program starts with
// scripts/start-test-db and stops at the end. Prints both times and their
// ratio.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QProcess>
#include <cstdio>

#include "BenchDatabase.h"
#include "BenchProfile.h"
#include "BenchServer.h"
#include "RecordingReporter.h"
#include "database/connection/MysqlCustom.h"
#include "database/connection/SafeSql.h"
#include "database/servers/Servers.h"

namespace {

constexpr int Databases = 200;

const TBenchServer* Server = nullptr;

QByteArray DatabaseName(int i) { return "zt_bench_refresh_" + QByteArray::number(i); }

// The databases are made once per server and kept between runs.
void MakeDatabases(zentrel::TMysqlCustom& db) {
    for (int i = 0; i < Databases; ++i) {
        const QByteArray name = zentrel::SqlIdentifier(DatabaseName(i));
        db.MysqlQuery("CREATE DATABASE IF NOT EXISTS " + name);
        if (!db.MysqlQuery("CREATE TABLE IF NOT EXISTS " + name + ".pathogenicity (id INT, name VARCHAR(80))"))
            qFatal("making the databases failed: %s", qPrintable(db.LastErrorStr));
    }
}

QStringList DatabaseNames() {
    zentrel::TMysqlCustom db;
    zentrel::bench::ConnectRoot(db, *Server);
    QStringList names;
    for (const zentrel::TMysqlRow& row : db.Select("SHOW DATABASES")) names << QString::fromLatin1(row[0]);
    return names;
}

void BM_Refresh(benchmark::State& state) {
    zentrel::TServers servers;
    servers.Add("127.0.0.1", Server->Port(), "root", Server->Password(), "");
    for (auto _ : state) {
        bool done = false;
        servers.Refresh(nullptr, [&] { done = true; });
        while (!done) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    if (servers.GetNickList().size() < Databases) state.SkipWithError("Refresh listed too few databases");
}

void BM_MariadbClient(benchmark::State& state) {
    QByteArray statements = "SHOW DATABASES;\n";
    for (const QString& name : DatabaseNames())
        statements += "DESCRIBE " + zentrel::SqlIdentifier(name.toLatin1()) + ".`pathogenicity`;\n";
    const QStringList arguments{Server->ClientOptions(), "--batch", "--force", "--skip-column-names"};
    for (auto _ : state) {
        QProcess client;
        client.start("mariadb", arguments);
        client.write(statements);
        client.closeWriteChannel();
        client.waitForFinished(-1);
        benchmark::DoNotOptimize(client.readAllStandardOutput().size());
    }
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const TBenchServer server;
    Server = &server;
    const TBenchProfile profile;
    {
        zentrel::TMysqlCustom db;
        zentrel::bench::ConnectRoot(db, server);
        MakeDatabases(db);
    }

    RegisterMilliseconds({{"Refresh", BM_Refresh}, {"MariadbClient", BM_MariadbClient}});
    TRecordingReporter reporter;
    RunBenchmarks(argc, argv, reporter);

    const double refresh = reporter.Time("Refresh"), client = reporter.Time("MariadbClient");
    if (refresh > 0 && client > 0) {
        std::printf("\nOne login, %d schema databases: Refresh %.2f ms, mariadb client %.2f ms; "
                    "Refresh takes %.2f x the client's time\n",
                    Databases, refresh, client, refresh / client);
    }
    return 0;
}
