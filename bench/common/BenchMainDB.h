#pragma once
// MainDB of a database benchmark: a fresh application database on the
// benchmark's server, registered and selected in the server list, with
// MainDB connected to it. Needs the TBenchProfile first; the caller stops
// MainDB (StopMainDB) before the profile goes.

#include "BenchServer.h"
#include "database/connection/SafeSql.h"
#include "database/schema/MysqlMoltrax.h"
#include "database/servers/Servers.h"
#include "database/storage/MainDB.h"

inline void StartBenchMainDB(const TBenchServer& server, const QByteArray& database) {
    {
        zentrel::TMysqlMoltrax db;
        if (!db.Connect("", "127.0.0.1", "root", server.Password(), server.Port())) qFatal("cannot connect");
        db.MysqlQuery("DROP DATABASE IF EXISTS " + zentrel::SqlIdentifier(database));
        db.CreateDB(database);
    }
    const QString port = QString::number(server.Port());
    zentrel::Servers().Add("127.0.0.1", port, "root", server.Password(), "", QString::fromLatin1(database));
    zentrel::Servers().SetSelected(zentrel::TServers::MakeNick("127.0.0.1", port, "root", QString::fromLatin1(database)));
    zentrel::StartMainDB();
    if (!zentrel::MainDB().ConnectedToDB()) qFatal("cannot select %s", database.constData());
}
