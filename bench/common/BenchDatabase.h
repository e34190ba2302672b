#pragma once
// The database side of a benchmark on its private test server: the client
// library, logging in as root, statements that must succeed, a fresh
// application database and the program's own connection to it.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include "BenchServer.h"
#include "database/connection/MysqlLibrary.h"
#include "database/connection/SafeSql.h"
#include "database/schema/MysqlMoltrax.h"
#include "database/schema/ServiceDatabase.h"
#include "database/servers/Servers.h"
#include "database/storage/MainDB.h"

namespace zentrel::bench {

// The MySQL client library, loaded for the object's life; the program stops
// when it is missing.
class TMysqlLibraryLoaded {
public:
    TMysqlLibraryLoaded() {
        if (!StartMysqlLibrary()) qFatal("libmariadb.so.3 is missing");
    }
    ~TMysqlLibraryLoaded() { StopMysqlLibrary(); }
    TMysqlLibraryLoaded(const TMysqlLibraryLoaded&) = delete;
    TMysqlLibraryLoaded& operator=(const TMysqlLibraryLoaded&) = delete;
};

// Logs `db` in as root; stops the program when the server refuses.
inline void ConnectRoot(TMysqlCustom& db, const TBenchServer& server) {
    if (!db.Connect("", "127.0.0.1", "root", server.Password(), server.Port()))
        qFatal("cannot connect: %s", qPrintable(db.LastErrorStr));
}

// Runs `statement`; stops the program with its start and the server's error
// when it fails.
inline void Execute(TMysqlCustom& db, const QByteArray& statement) {
    if (!db.MysqlQuery(statement)) qFatal("%s: %s", statement.left(120).constData(), qPrintable(db.LastErrorStr));
}

// Makes the service database when the server has none yet.
inline void EnsureServiceDatabase(TMysqlMoltrax& db) {
    if (!db.DBExists(ServiceDatabaseName)) InitServiceDatabase(db);
}

inline void DropDatabase(TMysqlCustom& db, const QByteArray& name) {
    db.MysqlQuery("DROP DATABASE IF EXISTS " + SqlIdentifier(name));
}

// An empty application database `name` in place of any earlier one (the
// service database, which allows making it, is made first where missing).
inline void ReplaceDatabase(TMysqlMoltrax& db, const QByteArray& name) {
    EnsureServiceDatabase(db);
    DropDatabase(db, name);
    db.CreateDB(name);
}

// The same through a root login of its own.
inline void ReplaceDatabase(const TBenchServer& server, const QByteArray& name) {
    TMysqlMoltrax db;
    ConnectRoot(db, server);
    ReplaceDatabase(db, name);
}

// The same, then selected on `db`.
inline void UseFreshDatabase(TMysqlMoltrax& db, const QByteArray& name) {
    ReplaceDatabase(db, name);
    db.SetDBName(name);
    if (!db.ConnectedToDB()) qFatal("cannot select %s", name.constData());
}

// Adds root on the server with `database` to the server list, selects it and
// starts the program's main connection on it (the server list must run).
// Returns the entry's nick.
inline QString StartMainDBOn(const TBenchServer& server, const QByteArray& database) {
    const QString port = QString::number(server.Port());
    Servers().Add("127.0.0.1", port, "root", server.Password(), "", QString::fromLatin1(database));
    const QString nick = TServers::MakeNick("127.0.0.1", port, "root", QString::fromLatin1(database));
    Servers().SetSelected(nick);
    StartMainDB();
    if (!MainDB().ConnectedToDB()) qFatal("cannot select %s", database.constData());
    return nick;
}

}  // namespace zentrel::bench
