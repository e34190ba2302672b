// The program-wide server list and its start-up with the one-time migration
// of the legacy connection list.

#include <QFileInfo>
#include <memory>

#include "core/services/DefaultIniFile.h"
#include "core/services/Syslogger.h"
#include "database/connection/MysqlLibrary.h"
#include "database/connection/MysqlTimeouts.h"
#include "database/servers/ConnectionList.h"
#include "database/servers/DNS.h"
#include "database/servers/Servers.h"
#include "database/constants/Constants1.h"
#include "platform/Exceptions.h"

namespace zentrel {

namespace {

std::unique_ptr<TServers> servers;

}  // namespace

// A legacy file that ends early is logged and nothing of it is taken over.
void MigrateConnectionList(TServers& list, const QString& legacyFileName) {
    TConnectionList legacy;
    try {
        legacy.LoadFromFile(legacyFileName);
    } catch (const Exception& e) {
        LogIfStarted("The legacy connection list \"" + legacyFileName + "\" was not taken over: " + e.Message());
        return;
    }
    QString selected;
    for (int i = 0; i < legacy.Count(); ++i) {
        // Each login keeps its database, so that the migrated selection resolves.
        list.Add(legacy.GetHost(i), QString::number(legacy.GetPort(i)), legacy.GetUser(i), legacy.GetPassword(i),
                 QString(), legacy.GetDataBase(i));
        if (i == legacy.ItemIndex() && !legacy.GetDataBase(i).isEmpty())
            selected = TServers::MakeNick(legacy.GetHost(i), QString::number(legacy.GetPort(i)), legacy.GetUser(i),
                                          legacy.GetDataBase(i));
    }
    if (!selected.isEmpty()) list.TakeMigratedSelection(selected);
}

void StartServers() {
    StartMysqlLibrary();
    SetMysqlTimeouts(ReadMysqlTimeouts(MainIniFile()));
    SetScrambleKey(ReadScrambleKey(MainIniFile()));
    servers = std::make_unique<TServers>();
    SetNickResolver(servers.get());
    if (QFileInfo::exists(ServersFileName()))
        servers->LoadFromFile(ServersFileName());
    else
        MigrateConnectionList(*servers, ExePath() + QStringLiteral("ServerCache.bin"));
}

void StopServers() {
    SetNickResolver(nullptr);
    servers.reset();
    SetScrambleKey(TScrambleKey{});
    StopMysqlLibrary();
}

TServers& Servers() {
    if (!servers) throw EAssertionFailed(QStringLiteral("The server list is not started"));
    return *servers;
}

}  // namespace zentrel
