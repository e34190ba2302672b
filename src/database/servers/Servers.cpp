/*
 * Edits the in-memory server tree, turns its entries into nicks and back, and keeps the registered
 * labels in step with the selection. Add, Delete and SetSelected run in a fixed order:
 * ReloadIfChanged, then the change, then Save. The reload may replace Hosts, so an index,
 * reference or pointer into it must be taken afterwards. Nicks are built through HostPort;
 * GetParameters does not split a nick but builds candidates from the tree and compares them in
 * Matches. Methods that take a host index expect 0 to Count() - 1 and do not check it.
 */
#include "database/servers/Servers.h"

#include <QTreeWidget>
#include <algorithm>

#include "database/connection/StorableText.h"
#include "database/servers/DNS.h"
#include "database/servers/SortedLists.h"
#include "database/constants/Constants1.h"

namespace zentrel {

namespace {

const QString NoSelection = QStringLiteral("Click to select database");

// The list must already be sorted by Line ignoring case; an item equal to others goes after them.
// The returned reference is good only until the vector next changes.
template <typename T>
T& InsertSorted(std::vector<T>& list, T item) {
    const auto place = std::upper_bound(list.begin(), list.end(), item, [](const T& a, const T& b) {
        return LessIgnoringCase(a.Line, b.Line);
    });
    return *list.insert(place, std::move(item));
}

// Compares the user part alone, so a login is found whatever its password. The pointer leads into
// the vector and is lost once an element is inserted or erased.
TServerLogin* FindLogin(std::vector<TServerLogin>& logins, const QString& user) {
    for (TServerLogin& login : logins)
        if (QString::compare(LineName(login.Line), user, Qt::CaseInsensitive) == 0) return &login;
    return nullptr;
}

// Port "3307" gives ":3307"; port "0" gives nothing, so the host part stands alone.
QString PortSuffix(const QString& Port) { return Port == u"0" ? QString() : u':' + Port; }

}  // namespace

// The password is scrambled with the key current at this moment. password() uses the key current
// when it is called, so the key must not change in between.
TUserData::TUserData(const QString& aUser, const QString& Password)
    : User(aUser), fpassword(ScramblePassword(Password)) {}

QString TUserData::password() const { return UnscramblePassword(fpassword); }

void TUserData::setPassword(const QString& value) { fpassword = ScramblePassword(value); }

// FAlive holds the list's own address and is its only lasting owner. Refresh tasks keep weak
// references to it, which expire with the list.
TServers::TServers() : FAlive(std::make_shared<TServers*>(this)) {}

TServers::~TServers() = default;

QString TServers::HostName(int i) const { return LineName(Hosts[static_cast<size_t>(i)].Line); }

QString TServers::HostPortText(int i) const { return LineValue(Hosts[static_cast<size_t>(i)].Line); }

// Compares the whole "host=port" line, so "db1=3306" and "db1=3307" are two separate servers.
// Gives -1 when there is none.
int TServers::IndexOfHost(const QString& line) const {
    for (size_t i = 0; i < Hosts.size(); ++i)
        if (QString::compare(Hosts[i].Line, line, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
    return -1;
}

// Adds what is missing of server, login and database, and gives an existing login the new
// password. A text refused by the checks ends the call before either file is touched.
void TServers::Add(const QString& Host, const QString& Port, const QString& User, const QString& Password,
                   const QString& HostShortName, const QString& Database) {
    // Logins reach the server, and aliases the hosts file, as code-page text.
    if (!Storable(QStringLiteral("The host name"), Host) || !Storable(QStringLiteral("The alias"), HostShortName) ||
        !Storable(QStringLiteral("The user name"), User) || !Storable(QStringLiteral("The database name"), Database) ||
        !StorableSecret(QStringLiteral("The password"), Password))
        return;
    ReloadIfChanged();
    const QString scrambled = ScramblePassword(Password);
    // A blank alias leaves the hosts file alone, so an alias recorded earlier stays in force.
    if (!HostShortName.trimmed().isEmpty()) TDNS::AddRecord(Host, HostShortName);
    const QString hostLine = Host.trimmed() + u'=' + Port.trimmed();
    const QString user = User.trimmed();
    const QString userLine = user + u'=' + scrambled;
    const int index = IndexOfHost(hostLine);
    // A new server is built complete with its login before it is inserted, so no index into the
    // shifted list is needed.
    if (index < 0) {
        TServerHost host{hostLine, {}};
        if (!user.isEmpty()) {
            TServerLogin login{userLine, {}};
            if (!Database.isEmpty()) login.Databases.append(Database);
            host.Logins.push_back(std::move(login));
        }
        InsertSorted(Hosts, std::move(host));
    } else if (!user.isEmpty()) {
        std::vector<TServerLogin>& logins = Hosts[static_cast<size_t>(index)].Logins;
        TServerLogin* login = FindLogin(logins, user);
        if (login) {
            // The user keeps its databases; its line takes the new password.
            TServerLogin updated{userLine, std::move(login->Databases)};
            // The list is sorted by the whole line, scrambled password included, so a new password
            // can move the login. The databases were moved out before this erase, and login is
            // then pointed at the reinserted element.
            logins.erase(logins.begin() + (login - logins.data()));
            login = &InsertSorted(logins, std::move(updated));
        } else {
            login = &InsertSorted(logins, TServerLogin{userLine, {}});
        }
        if (!Database.isEmpty()) AddSortedIgnoringCase(login->Databases, Database);
    }
    Save();
}

void TServers::Add(const QString& Host, int Port, const QString& User, const QString& Password,
                   const QString& HostShortName) {
    Add(Host, QString::number(Port), User, Password, HostShortName);
}

// An empty User removes the server with all its logins; otherwise only that login goes and the
// server stays, even with none left. Host and Port must equal the stored line apart from letter
// case.
void TServers::Delete(const QString& Host, const QString& Port, const QString& User) {
    ReloadIfChanged();
    const int index = IndexOfHost(Host + u'=' + Port);
    if (index >= 0) {
        if (User.isEmpty()) {
            Hosts.erase(Hosts.begin() + index);
        } else {
            std::vector<TServerLogin>& logins = Hosts[static_cast<size_t>(index)].Logins;
            if (TServerLogin* login = FindLogin(logins, User)) logins.erase(logins.begin() + (login - logins.data()));
        }
    }
    Save();
}

// Works in memory only: neither the file nor the labels change. LoadFromStream begins with it.
void TServers::ClearHosts() {
    Hosts.clear();
    fSelected.clear();
}

// The reload comes first so that the save does not overwrite servers another instance has added.
// It replaces Hosts but not fSelected, so each instance keeps its own selection until it is
// changed here.
void TServers::SetSelected(const QString& Value) {
    ReloadIfChanged();
    fSelected = Value;
    Save();
    UpdateLabels();
}

// Sets the text at once, also for a label already registered, which is not entered twice.
void TServers::AddLabel(QLabel* aLabel) {
    if (!aLabel) return;
    aLabel->setText(fSelected.isEmpty() ? NoSelection : fSelected);
    if (std::find(Labels.begin(), Labels.end(), aLabel) == Labels.end()) Labels.emplace_back(aLabel);
}

// Entries whose label has already been destroyed are dropped in the same pass.
void TServers::RemoveLabel(QLabel* aLabel) {
    std::erase_if(Labels, [&](const QPointer<QLabel>& label) { return label.isNull() || label == aLabel; });
}

// A label destroyed without RemoveLabel has become null and is dropped.
void TServers::UpdateLabels() {
    std::erase_if(Labels, [](const QPointer<QLabel>& label) { return label.isNull(); });
    for (const QPointer<QLabel>& label : Labels) label->setText(fSelected.isEmpty() ? NoSelection : fSelected);
}

// Database counts only together with a User. Host "db1" without an alias, port "3307", user "ann"
// and database "lab" give "/db1:3307/ann/lab"; with port "0" it is "/db1/ann/lab".
QString TServers::MakeNick(const QString& Host, const QString& Port, const QString& User,
                           const QString& Database) {
    QString nick = u'/' + HostPort(Host, Port);
    if (!User.isEmpty()) {
        nick += u'/' + User;
        if (!Database.isEmpty()) nick += u'/' + Database;
    }
    return nick;
}

// Looks the alias up in the hosts file on every call, so the same server can yield another nick
// after its alias changes.
QString TServers::HostPort(const QString& Host, const QString& Port) {
    return TDNS::GetNick(Host) + PortSuffix(Port);
}

QString TServers::HostPort(int i) const { return HostPort(HostName(i), HostPortText(i)); }

QString TServers::HostPortFull(const QString& Host, const QString& Port) { return Host + PortSuffix(Port); }

QString TServers::HostPortFull(int i) const { return HostPortFull(HostName(i), HostPortText(i)); }

// Tests Nick against server i under the host part given as trial. Only a full match writes
// parameters; a nick of the host alone leaves user, password and database empty.
bool TServers::Matches(int i, const QString& trial, const QString& Nick,
                       TConnectionParameters& parameters) const {
    const QString prefix = u'/' + trial;
    // This only rules servers out early. Trial "db1:33" passes for "/db1:3306", but the exact
    // comparisons below then reject it.
    if (!Nick.startsWith(prefix)) return false;
    TConnectionParameters found{HostName(i), HostPortText(i), {}, {}, {}};
    if (Nick == prefix) {
        parameters = found;
        return true;
    }
    for (const TServerLogin& login : Hosts[static_cast<size_t>(i)].Logins) {
        const QString user = LineName(login.Line);
        const QString userNick = prefix + u'/' + user;
        found.User = user;
        found.Password = UnscramblePassword(LineValue(login.Line));
        if (Nick == userNick) {
            parameters = found;
            return true;
        }
        for (const QString& database : login.Databases) {
            if (Nick == userNick + u'/' + database) {
                found.Database = database;
                parameters = found;
                return true;
            }
        }
    }
    return false;
}

// The first pass tries current aliases and plain host names, the second the remaining aliases. If
// "lab" is an earlier alias of one server and the current alias of another, the current one wins,
// whatever their order in the list.
bool TServers::GetParameters(const QString& Nick, TConnectionParameters& parameters) {
    if (!Nick.startsWith(u'/')) return false;
    for (int i = 0; i < Count(); ++i)
        if (Matches(i, HostPort(i), Nick, parameters) || Matches(i, HostPortFull(i), Nick, parameters))
            return true;
    for (int i = 0; i < Count(); ++i)
        for (const QString& alias : TDNS::GetNames(HostName(i)))
            if (Matches(i, alias + PortSuffix(HostPortText(i)), Nick, parameters)) return true;
    return false;
}

// The three levels match the parts of a nick: host part, user, database. Each item belongs to its
// parent, so clearing the tree frees the old ones.
void TServers::FillTree(QTreeWidget& Tree) const {
    Tree.clear();
    for (int i = 0; i < Count(); ++i) {
        auto* hostNode = new QTreeWidgetItem(&Tree, {HostPort(i)});
        for (const TServerLogin& login : Hosts[static_cast<size_t>(i)].Logins) {
            auto* userNode = new QTreeWidgetItem(hostNode, {LineName(login.Line)});
            for (const QString& database : login.Databases) new QTreeWidgetItem(userNode, {database});
        }
    }
}

// Gives full nicks only: a login without databases contributes nothing.
QStringList TServers::GetHostNickList(int n) const {
    QStringList nicks;
    const QString prefix = u'/' + HostPort(n) + u'/';
    for (const TServerLogin& login : Hosts[static_cast<size_t>(n)].Logins)
        for (const QString& database : login.Databases) nicks.append(prefix + LineName(login.Line) + u'/' + database);
    return nicks;
}

QStringList TServers::GetNickList() const {
    QStringList nicks;
    for (int i = 0; i < Count(); ++i) nicks += GetHostNickList(i);
    return nicks;
}

// SaveToFile also remembers the new file's stamp, so the next ReloadIfChanged does not take this
// save for another instance's.
void TServers::Save() { SaveToFile(ServersFileName()); }

}  // namespace zentrel
