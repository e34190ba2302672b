// main_db_check PLATE-NAME: starts the program's modules as the program does
// (offscreen), prints what MainDB connected to and how many plates named
// PLATE-NAME its database holds, one "key=value" line each, and ends:
//   selected=<the selected nick>  hosts=<servers in the list>
//   connected=<1 when MainDB is on a database>  database=<its name>
//   plates=<count>  plate=<id of the newest such plate>

#include "app/ModuleStartup.h"
#include "database/connection/SafeSql.h"
#include "database/servers/Servers.h"
#include "database/storage/MainDB.h"

#include <QApplication>
#include <cstdio>

namespace {

void Print(const char* key, const QString& value) { std::printf("%s=%s\n", key, qPrintable(value)); }

void Report(const QString& plateName) {
    using namespace zentrel;
    TMysqlMoltrax& db = MainDB();
    Print("selected", Servers().Selected());
    Print("hosts", QString::number(Servers().Count()));
    Print("connected", db.ConnectedToDB() ? "1" : "0");
    Print("database", QString::fromLatin1(db.DBName()));
    if (!db.ConnectedToDB()) return;
    const TMysqlResult rows = db.Select("SELECT count(*) FROM plate WHERE name=" + SqlLiteral(db, plateName));
    Print("plates", rows.empty() ? QString() : QString::fromLatin1(rows[0][0]));
    Print("plate", QString::fromLatin1(db.FindLast(plateName)));
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: main_db_check PLATE-NAME\n");
        return 2;
    }
    zentrel::StartModules(zentrel::TStartKind::skView);
    Report(QString::fromLocal8Bit(argv[1]));
    zentrel::StopModules();
    return 0;
}
