// Asking the servers which databases each login reaches. A database counts
// when it holds the application's "pathogenicity" table (its description has
// two rows or more).

#include <QCoreApplication>
#include <QThreadPool>

#include "database/connection/MysqlCustom.h"
#include "database/connection/MysqlLibrary.h"
#include "database/connection/SafeSql.h"
#include "database/servers/DNS.h"
#include "database/servers/Servers.h"
#include "database/servers/SortedLists.h"
#include "core/services/ErrorMessages.h"
#include "platform/AnsiCodec.h"
#include "platform/Dialogs.h"

namespace zentrel {

namespace {

// The error number given when there is no connection handle to ask.
constexpr int ServerGoneAway = 2006;

// A private connection that tells the client library's error number.
class TSurveyConnection : public TMysqlCustom {
public:
    // A DESCRIBE that fails because the table is missing is an ordinary answer here; SurveyLogin
    // judges it by row count and error number.
    TSurveyConnection() { IgnoreErrors = true; }
    int ErrorNumber() const {
        return ConnectionHandle ? static_cast<int>(MysqlApi().mysql_errno(ConnectionHandle)) : ServerGoneAway;
    }
};

// The databases of one login that hold the application schema; none when the
// login cannot connect, the server lists nothing or the connection drops.
std::optional<QStringList> SurveyLogin(TSurveyConnection& db, const TServers::TLogin& login) {
    // No value and an empty list mean different things to the callers: no value keeps the login's
    // earlier databases, while an empty list replaces them.
    if (!db.Connect(QString(), login.Host, login.Port, login.User, login.Password)) return std::nullopt;
    const TMysqlResult names = db.Select("SHOW DATABASES");
    if (names.empty()) return std::nullopt;
    QStringList databases;
    for (const TMysqlRow& row : names) {
        const QByteArray name = row.empty() ? QByteArray() : row[0];
        // Fewer than two rows can mean a database without the table or a lost connection, and the
        // error number tells which. If the connection drops at the third database, the two already
        // examined are given up as well, so a partial list never replaces a full one. The name
        // goes into the statement as the server's bytes; only the kept copy is converted.
        if (db.Select("DESCRIBE " + SqlIdentifier(name) + ".`pathogenicity`").size() >= 2)
            databases.append(FromAnsi(name));
        else if (IsClientError(db.ErrorNumber()))
            return std::nullopt;
    }
    return databases;
}

}  // namespace

// Databases[i] belongs to Logins[i]; an empty slot means that the login gave no usable answer.
struct TServers::TRefreshResult {
    std::vector<TLogin> Logins;
    std::vector<std::optional<QStringList>> Databases;  // one slot per login
};

// Starts one survey per server that has logins and returns without waiting. With three servers,
// one of them without logins, fRefreshing becomes 2, OnUpdate runs twice and OnDone once, after
// the second result. A call made during a refresh is turned away and its callbacks are not run.
void TServers::Refresh(TCallback OnUpdate, TCallback OnDone) {
    if (fRefreshing > 0) {
        ShowMessage(QStringLiteral("Working on it"));
        return;
    }
    std::vector<std::vector<TLogin>> tasks;
    for (int i = 0; i < Count(); ++i) {
        // The logins are copied and unscrambled here, on the list's thread, so the tasks never
        // read Hosts.
        std::vector<TLogin> logins;
        for (const TServerLogin& login : Hosts[static_cast<size_t>(i)].Logins)
            logins.push_back({HostName(i), HostPortText(i), LineName(login.Line),
                              UnscramblePassword(LineValue(login.Line))});
        if (!logins.empty()) tasks.push_back(std::move(logins));
    }
    // With nothing to ask, OnDone runs before Refresh returns, and OnUpdate not at all.
    if (tasks.empty()) {
        if (OnDone) OnDone();
        return;
    }
    // The full count is set before the first task starts, so OnDone waits for the last server.
    fRefreshing = static_cast<int>(tasks.size());
    for (std::vector<TLogin>& logins : tasks) ReadHost(std::move(logins), OnUpdate, OnDone);
}

// One pool task per host; its result is queued to the application's thread.
void TServers::ReadHost(std::vector<TLogin> Logins, TCallback OnUpdate, TCallback OnDone) {
    // The reference must be weak: a shared one would keep the stored address reachable after the
    // list itself was gone.
    std::weak_ptr<TServers*> alive = FAlive;
    QThreadPool::globalInstance()->start([alive, Logins = std::move(Logins), OnUpdate, OnDone]() mutable {
        auto result = std::make_shared<TRefreshResult>();
        result->Logins = std::move(Logins);
        // Slots are made for all logins beforehand, so those not reached after an exception stay
        // empty.
        result->Databases.resize(result->Logins.size());
        // Exceptions end here so that the result is still queued. Without it fRefreshing would not
        // fall back to 0 and later refreshes would be refused.
        try {
            // One connection object serves the server's logins in turn.
            TSurveyConnection db;
            for (size_t i = 0; i < result->Logins.size(); ++i)
                result->Databases[i] = SurveyLogin(db, result->Logins[i]);
        } catch (...) {
            // A failed survey leaves the remaining logins with their earlier lists.
        }
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [alive, result, OnUpdate, OnDone] {
                // Checked when the queued call runs, not when it is queued, because the list may
                // be destroyed in between.
                if (const std::shared_ptr<TServers*> servers = alive.lock())
                    (*servers)->TakeInRefresh(*result, OnUpdate, OnDone);
            },
            Qt::QueuedConnection);
    });
}

// Logins are found again by host, port and user, since the tree may have changed during the
// survey. An exception while storing ends the loop for this server, but the count and callbacks
// below still follow.
void TServers::TakeInRefresh(const TRefreshResult& result, const TCallback& OnUpdate, const TCallback& OnDone) {
    try {
        for (size_t i = 0; i < result.Logins.size(); ++i)
            if (result.Databases[i]) SetUserDatabases(result.Logins[i], *result.Databases[i]);
    } catch (const Exception& e) {
        ShowError("Saving the refreshed server list failed: " + e.Message());
    }
    // Counted down before the callbacks, so Refreshing() is already false when the last OnUpdate
    // and OnDone run.
    --fRefreshing;
    if (OnUpdate) OnUpdate();
    if (OnDone && fRefreshing == 0) OnDone();
}

// Asks one server on the calling thread, which waits for the answers. The new lists stay in
// memory: it neither reloads nor saves, so the references into Hosts hold throughout the loop.
void TServers::GetDBLists(int n) {
    TSurveyConnection db;
    for (TServerLogin& login : Hosts[static_cast<size_t>(n)].Logins) {
        const TLogin survey{HostName(n), HostPortText(n), LineName(login.Line),
                            UnscramblePassword(LineValue(login.Line))};
        if (std::optional<QStringList> databases = SurveyLogin(db, survey)) {
            // SurveyLogin keeps the server's order, while a login's databases must be sorted
            // ignoring case.
            SortIgnoringCase(*databases);
            login.Databases = *databases;
        }
    }
}

// Stores the list for an existing login and saves the file once per call. If the reload shows that
// the server or login has been removed, the result is dropped and nothing is written.
void TServers::SetUserDatabases(const TLogin& Login, const QStringList& List) {
    ReloadIfChanged();
    const int index = IndexOfHost(Login.Host + u'=' + Login.Port);
    if (index < 0) return;
    for (TServerLogin& login : Hosts[static_cast<size_t>(index)].Logins) {
        if (QString::compare(LineName(login.Line), Login.User, Qt::CaseInsensitive) != 0) continue;
        // Rebuilt from empty, so databases the server no longer reports disappear.
        login.Databases.clear();
        for (const QString& name : List) AddSortedIgnoringCase(login.Databases, name);
        Save();
        return;
    }
}

}  // namespace zentrel
