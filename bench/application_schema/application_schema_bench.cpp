// Speed of the two schema operations of TMysqlMoltrax against the mariadb
// command-line client sending the same statements in one run:
//   Select    selecting an application database: its table list, the
//             description of each table and the acceptance check;
//   CreateDB  making a new application database through the service
//             database's setaccess.
// Both use the private test server: the one named by ZENTREL_TEST_DB, or one
// the program starts with scripts/start-test-db and stops at the end. Prints
// the time of each and the ratio to the client.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QProcess>
#include <cstdio>

#include "BenchDatabase.h"
#include "BenchServer.h"
#include "RecordingReporter.h"
#include "database/connection/SafeSql.h"
#include "database/schema/ApplicationSchema.h"
#include "database/schema/MysqlMoltrax.h"
#include "database/schema/ServiceDatabase.h"

namespace {

using zentrel::CreateInnoDBTable;

const QByteArray Database = "zt_bench_schema";
const TBenchServer* Server = nullptr;
zentrel::TMysqlMoltrax* Db = nullptr;
int Created = 0;

bool RunClient(const QByteArray& statements) {
    QProcess client;
    client.start("mariadb", {Server->ClientOptions(), "--batch", "--raw", "--skip-column-names"});
    client.write(statements);
    client.closeWriteChannel();
    client.waitForFinished(-1);
    return client.exitStatus() == QProcess::NormalExit && client.exitCode() == 0;
}

QByteArray SelectionScript() {
    QByteArray script = "use " + Database + ";\nshow tables;\n";
    for (const zentrel::TMysqlRow& row : Db->Select("SHOW TABLES FROM " + Database)) {
        script += "DESCRIBE " + zentrel::SqlIdentifier(row[0]) + ";\n";
    }
    return script;
}

// The statements CreateDB sends for a new database made by root.
QByteArray CreateScript(const QByteArray& name) {
    QByteArray script = "use moltrax_info;\nselect setaccess('%','" + name + "','root');\nflush privileges;\n";
    script += "create database if not exists " + zentrel::SqlIdentifier(name) + ";\nuse " + name + ";\n";
    script += CreateInnoDBTable("plate", zentrel::PlateTableColumns) + ";\n";
    script += CreateInnoDBTable("colony", zentrel::ColonyTableColumns) + ";\n";
    script += CreateInnoDBTable("appendix", zentrel::AppendixTableColumns) + ";\n";
    auto list = [&](const char* table, const QByteArray& more) {
        script += QByteArray("create table if not exists ") + table +
                  "(id INT NOT NULL AUTO_INCREMENT PRIMARY KEY, name CHAR(80) NOT NULL UNIQUE" +
                  (more.isEmpty() ? QByteArray() : "," + more) + ")ENGINE = INNODB;\n" +
                  "INSERT IGNORE INTO " + table + " SET name='NA';\n";
    };
    for (const char* table : zentrel::MetadataLists) {
        list(table, QByteArray(table) == "catalognumber" ? zentrel::CatalogNumberColumns : QByteArray());
    }
    for (const char* table : zentrel::TaxonomyLists) list(table, {});
    script += zentrel::TaxonomyTable + ";\n";
    script += "SELECT genusid,speciesid,subspeciesid,serotypeid,pathotypeid,resistanceid,pathogenicityid FROM "
              "catalognumber;\n";
    for (int rank = 1; rank <= 6; ++rank) {
        script += "INSERT IGNORE INTO taxonomy (`rank`,master,slave) VALUES (" + QByteArray::number(rank) + ",1,1);\n";
    }
    script += zentrel::OrganismView + ";\n";
    script += CreateInnoDBTable("class", zentrel::ClassTableColumns) + ";\n";
    script += CreateInnoDBTable("class_plate", zentrel::ClassPlateTableColumns) + ";\n";
    auto hash = [&](const char* table, const QByteArray& more) {
        script += QByteArray("create table if not exists ") + table +
                  "(id INT NOT NULL AUTO_INCREMENT PRIMARY KEY, name CHAR(80), hash CHAR(32), UNIQUE(hash), "
                  "data LONGBLOB" + (more.isEmpty() ? QByteArray() : "," + more) + ")ENGINE = INNODB;\n";
    };
    hash("featureset", {});
    hash("svm", {});
    hash("model", zentrel::ModelTableColumns);
    script += CreateInnoDBTable("colony_class", zentrel::ColonyClassTableColumns) + ";\n";
    script += CreateInnoDBTable("model_class", zentrel::ModelClassTableColumns) + ";\n";
    return script;
}

QByteArray NextName() { return "zt_bench_new_" + QByteArray::number(++Created); }

void Drop(const QByteArray& name) {
    zentrel::bench::DropDatabase(*Db, name);
    Db->MysqlQuery("DELETE FROM mysql.db WHERE Db=" + zentrel::SqlLiteral(*Db, name));
}

void BM_Select(benchmark::State& state) {
    for (auto _ : state) {
        Db->SetDBName(QByteArray());
        Db->SetDBName(Database);
        if (!Db->AfterConnectDBResult) state.SkipWithError("database refused");
    }
}

void BM_SelectMariadbClient(benchmark::State& state) {
    const QByteArray script = SelectionScript();
    for (auto _ : state) {
        if (!RunClient(script)) state.SkipWithError("mariadb failed");
    }
}

// From a connection without a selected database, so that the taxonomy is
// made in the new database as the client script makes it.
void BM_CreateDB(benchmark::State& state) {
    Db->SetDBName(QByteArray());
    bool complete = true;
    for (auto _ : state) {
        const QByteArray name = NextName();
        Db->CreateDB(name);
        state.PauseTiming();
        complete = complete && Db->Select("SHOW TABLES FROM " + name).size() == 25;
        Drop(name);
        state.ResumeTiming();
    }
    if (!complete) state.SkipWithError("CreateDB incomplete");
}

void BM_CreateMariadbClient(benchmark::State& state) {
    bool complete = true;
    for (auto _ : state) {
        const QByteArray name = NextName();
        complete = RunClient(CreateScript(name)) && complete;
        state.PauseTiming();
        Drop(name);
        state.ResumeTiming();
    }
    if (!complete) state.SkipWithError("mariadb failed");
}

// The time of `ours` over that of `peer`; 0 when either did not run.
double Ratio(const TRecordingReporter& reporter, const std::string& ours, const std::string& peer) {
    const double a = reporter.Time(ours), b = reporter.Time(peer);
    return a == 0.0 || b == 0.0 ? 0.0 : a / b;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const TBenchServer server;
    Server = &server;
    const zentrel::bench::TMysqlLibraryLoaded mysql;
    zentrel::TMysqlMoltrax db;
    zentrel::bench::ConnectRoot(db, server);
    Db = &db;
    zentrel::bench::EnsureServiceDatabase(db);
    Drop(Database);
    db.CreateDB(Database);

    RegisterMilliseconds({{"Select", BM_Select},
                          {"SelectMariadbClient", BM_SelectMariadbClient},
                          {"CreateDB", BM_CreateDB},
                          {"CreateMariadbClient", BM_CreateMariadbClient}});
    TRecordingReporter reporter;
    RunBenchmarks(argc, argv, reporter);
    std::printf("\nselecting an application database takes %.2f x the mariadb client's time; "
                "CreateDB takes %.2f x the client's time\n",
                Ratio(reporter, "Select", "SelectMariadbClient"), Ratio(reporter, "CreateDB", "CreateMariadbClient"));
    db.SetDBName(QByteArray());
    Drop(Database);
    db.D_isconnect();
    return 0;
}
