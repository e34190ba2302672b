#pragma once
// An application database of a benchmark on its private server: made afresh
// (an older one of that name dropped; the service database made first on a
// fresh server), listed in the program's server list,
// selected, and MainDB started on it. Needs the server list started.

#include <QString>

#include "BenchServer.h"
#include "database/connection/SafeSql.h"
#include "database/schema/MysqlMoltrax.h"
#include "database/schema/ServiceDatabase.h"
#include "database/servers/Servers.h"
#include "database/storage/MainDB.h"

// Returns the database's nick.
inline QString StartBenchDatabase(const TBenchServer& server, const QByteArray& database) {
    {
        zentrel::TMysqlMoltrax db;
        if (!db.Connect("", "127.0.0.1", "root", server.Password(), server.Port())) qFatal("cannot connect");
        if (!db.DBExists(zentrel::ServiceDatabaseName)) zentrel::InitServiceDatabase(db);
        db.MysqlQuery("DROP DATABASE IF EXISTS " + zentrel::SqlIdentifier(database));
        db.CreateDB(database);
    }
    const QString port = QString::number(server.Port());
    zentrel::Servers().Add("127.0.0.1", port, "root", server.Password(), "", QString::fromLatin1(database));
    const QString nick = zentrel::TServers::MakeNick("127.0.0.1", port, "root", QString::fromLatin1(database));
    zentrel::Servers().SetSelected(nick);
    zentrel::StartMainDB();
    if (!zentrel::MainDB().ConnectedToDB()) qFatal("cannot select %s", database.constData());
    return nick;
}
