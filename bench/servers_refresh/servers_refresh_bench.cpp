// Speed of TServers::Refresh for one login on a server with 200 databases,
// each holding the application's "pathogenicity" table, against the mariadb
// command-line client running the same statements ("SHOW DATABASES" and one
// "DESCRIBE" per database) in one session. Both use the private test server:
// the one named by ZENTREL_TEST_DB, or one the program starts with
// scripts/start-test-db and stops at the end. Prints both times and their
// ratio.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <map>
#include <string>

#include "core/services/DefaultIniFile.h"
#include "database/connection/MysqlCustom.h"
#include "database/connection/MysqlLibrary.h"
#include "database/connection/SafeSql.h"
#include "database/servers/Servers.h"
#include "devices/constants/Constants1.h"

namespace {

constexpr int Databases = 200;

QString ServerDir;
QString Password;
int Port = 0;

QByteArray ServerFile(const QString& name) {
    QFile file(ServerDir + "/" + name);
    if (!file.open(QIODevice::ReadOnly)) qFatal("cannot read %s", qPrintable(file.fileName()));
    return file.readAll().trimmed();
}

bool RunScript(const char* script, const QString& dir) {
    return QProcess::execute("bash", {QStringLiteral(ZENTREL_SOURCE_DIR "/scripts/") + script, dir}) == 0;
}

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
    db.Connect("", "127.0.0.1", "root", Password, Port);
    QStringList names;
    for (const zentrel::TMysqlRow& row : db.Select("SHOW DATABASES")) names << QString::fromLatin1(row[0]);
    return names;
}

void BM_Refresh(benchmark::State& state) {
    zentrel::TServers servers;
    servers.Add("127.0.0.1", Port, "root", Password, "");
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
    const QStringList arguments{"--defaults-extra-file=" + ServerDir + "/client.cnf", "--batch", "--force",
                                "--skip-column-names"};
    for (auto _ : state) {
        QProcess client;
        client.start("mariadb", arguments);
        client.write(statements);
        client.closeWriteChannel();
        client.waitForFinished(-1);
        benchmark::DoNotOptimize(client.readAllStandardOutput().size());
    }
}

class TRecordingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs)
            if (run.run_type == Run::RT_Iteration) Times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> Times;
};

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir work;
    ServerDir = qEnvironmentVariable("ZENTREL_TEST_DB");
    const bool startedHere = ServerDir.isEmpty();
    if (startedHere) {
        ServerDir = work.filePath("server");
        if (!RunScript("start-test-db", ServerDir)) return 1;
    }
    QDir(work.path()).mkpath("program");
    zentrel::StartDefaultIniFile({work.filePath("program/zentrel"), work.filePath("roaming"), QString(),
                                  work.filePath("docs")});
    zentrel::StartConstants1();
    if (!zentrel::StartMysqlLibrary()) qFatal("libmariadb.so.3 is missing");
    Password = QString::fromLatin1(ServerFile("password"));
    Port = ServerFile("port").toInt();
    {
        zentrel::TMysqlCustom db;
        if (!db.Connect("", "127.0.0.1", "root", Password, Port)) qFatal("cannot connect");
        MakeDatabases(db);
    }

    benchmark::RegisterBenchmark("Refresh", BM_Refresh)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("MariadbClient", BM_MariadbClient)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::Initialize(&argc, argv);
    TRecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const auto refresh = reporter.Times.find("Refresh/real_time");
    const auto client = reporter.Times.find("MariadbClient/real_time");
    if (refresh != reporter.Times.end() && client != reporter.Times.end()) {
        std::printf("\nOne login, %d schema databases: Refresh %.2f ms, mariadb client %.2f ms; "
                    "Refresh takes %.2f x the client's time\n",
                    Databases, refresh->second, client->second, refresh->second / client->second);
    }
    zentrel::StopMysqlLibrary();
    zentrel::StopConstants1();
    zentrel::StopDefaultIniFile();
    if (startedHere) RunScript("stop-test-db", ServerDir);
    return 0;
}
