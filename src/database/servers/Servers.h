#pragma once
// The list of MySQL servers the operator works with: for each server its host
// and port, the logins on it (user and scrambled password) and, for each
// login, the application databases it reaches. It is kept in "Servers.dat"
// (ServersFileName) and shared between program instances through that file:
// every change first takes in what another instance saved (ReloadIfChanged)
// and then rewrites the file whole, owner-only.
//
// The list defines the database nick, "/" + host part [+ "/" + user [+ "/" +
// database]], where the host part is the host's alias from "hosts.txt" (or
// the host itself) followed by ":" and the port unless the port text is "0".
// Nicks compare exactly. It resolves nicks for the connection layer, holds the
// selected nick and keeps every registered label showing it.
//
// Threads: a TServers is used on the thread that made it, the main thread for
// the program-wide one. Refresh asks every server on a pool task of its own;
// the tasks work on copies of the logins and hand their results back through
// a call queued to the application's thread, which alone changes the tree.
//
// "Servers.dat": Int32 version (1); Selected; the host lines "<host>=<port>"
// as a list; Int32 host count; per host its login lines "<user>=<scrambled
// password>" as a list, Int32 login count, per login its database list.
// Strings are Int32 counts of UTF-16 units followed by the units; a list is a
// presence byte (0: none), Int32 count and the strings. All little-endian.

#include <QLabel>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <sys/types.h>
#include <vector>

#include "database/connection/NickResolver.h"

class QTreeWidget;

namespace zentrel {

class TStream;

// One login: "<user>=<scrambled password>" and the databases it reaches
// (sorted ignoring case, each once).
struct TServerLogin {
    QString Line;
    QStringList Databases;
};

// One server: "<host>=<port>" and its logins (sorted ignoring case).
struct TServerHost {
    QString Line;
    std::vector<TServerLogin> Logins;
};

// A login's user data with the password kept scrambled.
class TUserData {
public:
    TUserData() = default;
    TUserData(const QString& User, const QString& Password);
    QString password() const;
    void setPassword(const QString& value);

    QStringList Items;
    QString User;
    QString fpassword;  // scrambled
};

struct THostData {
    QString fpassword, url, port;
    TUserData Users;
};

// What identifies one version of the file: it changes with every save, also
// within the same second (each save makes a new file).
struct TFileStamp {
    int64_t ModifiedNs = 0;
    int64_t ChangedNs = 0;
    ino_t Inode = 0;
    int64_t Size = 0;
    bool operator==(const TFileStamp&) const = default;
};

class TServers : public TNickResolver {
public:
    // One login handed to a refresh task; the password in clear.
    struct TLogin {
        QString Host, Port, User, Password;
    };
    using TCallback = std::function<void()>;

    TServers();
    ~TServers() override;
    TServers(const TServers&) = delete;
    TServers& operator=(const TServers&) = delete;

    // --- the tree -----------------------------------------------------------
    int Count() const { return static_cast<int>(Hosts.size()); }
    const std::vector<TServerHost>& HostTree() const { return Hosts; }
    QString HostName(int i) const;
    QString HostPortText(int i) const;
    bool Refreshing() const { return fRefreshing > 0; }

    void Add(const QString& Host, const QString& Port, const QString& User, const QString& Password,
             const QString& HostShortName, const QString& Database = QString());
    void Add(const QString& Host, int Port, const QString& User, const QString& Password,
             const QString& HostShortName);
    void Delete(const QString& Host, const QString& Port, const QString& User);
    void ClearHosts();

    // --- selection and labels ----------------------------------------------
    const QString& Selected() const { return fSelected; }
    void SetSelected(const QString& Value);
    // The migrated selection, taken without saving the file or touching labels.
    void TakeMigratedSelection(const QString& Value) { fSelected = Value; }
    void AddLabel(QLabel* aLabel);
    void RemoveLabel(QLabel* aLabel);

    // --- nicks --------------------------------------------------------------
    bool GetParameters(const QString& Nick, TConnectionParameters& parameters) override;
    static QString MakeNick(const QString& Host, const QString& Port, const QString& User,
                            const QString& Database);
    static QString HostPort(const QString& Host, const QString& Port);
    QString HostPort(int i) const;
    static QString HostPortFull(const QString& Host, const QString& Port);
    QString HostPortFull(int i) const;
    void FillTree(QTreeWidget& Tree) const;
    QStringList GetHostNickList(int n) const;
    QStringList GetNickList() const;

    // --- database lists -----------------------------------------------------
    void Refresh(TCallback OnUpdate, TCallback OnDone);
    void GetDBLists(int n);
    void SetUserDatabases(const TLogin& Login, const QStringList& List);

    // --- file ---------------------------------------------------------------
    std::unique_ptr<TServers> CreateCopy() const;
    void SaveToFile(const QString& fname);
    void LoadFromFile(const QString& fname);
    void SaveToStream(TStream& st) const;
    void LoadFromStream(TStream& st);
    void ReloadIfChanged();
    void RememberFileTime(const QString& fname);

private:
    struct TRefreshResult;
    int IndexOfHost(const QString& line) const;
    void Save();
    void UpdateLabels();
    bool Matches(int i, const QString& trial, const QString& Nick, TConnectionParameters& parameters) const;
    void ReadHost(std::vector<TLogin> Logins, TCallback OnUpdate, TCallback OnDone);
    void TakeInRefresh(const TRefreshResult& result, const TCallback& OnUpdate, const TCallback& OnDone);

    QString fSelected;
    std::optional<TFileStamp> fFileTime;
    int fRefreshing = 0;
    std::vector<QPointer<QLabel>> Labels;
    std::vector<TServerHost> Hosts;
    // Held by queued refresh results, so a result that arrives after the list
    // is gone is dropped.
    std::shared_ptr<TServers*> FAlive;
};

// The stamp of a file; none when it cannot be read.
std::optional<TFileStamp> FileStamp(const QString& fileName);

// The program-wide server list: StartServers loads the MySQL client library,
// reads the scramble settings, creates the list, registers it as the nick
// resolver and reads "Servers.dat", or migrates the legacy "ServerCache.bin"
// of the program folder once when there is no "Servers.dat". StopServers
// frees the list and unloads the library. Needs StartDefaultIniFile and
// StartConstants1 first; main thread only.
void StartServers();
void StopServers();
// Raises EAssertionFailed outside StartServers ... StopServers.
TServers& Servers();
// The migration step of StartServers, for a given legacy file.
void MigrateConnectionList(TServers& servers, const QString& legacyFileName);

}  // namespace zentrel
