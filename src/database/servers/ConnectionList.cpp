/*
 * Loads the old connection list and holds it as parallel lists: entry i is spread over the nick,
 * host, user, password, database and port lists at index i, so entries must be added to and
 * removed from all six together. fHosts is a separate list of host names that supplies the top
 * level of the tree. Loading, adding, deleting and selecting end in UpdateComboBoxes, which
 * refills the registered boxes and calls their owners' handlers. The tree view also queries the
 * servers for their databases.
 */
#include "database/servers/ConnectionList.h"

#include <QComboBox>
#include <QFileInfo>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QTreeWidget>
#include <algorithm>

#include "core/services/DefaultIniFile.h"
#include "core/streams/Streams.h"
#include "core/windows/ControlHelpers.h"
#include "database/connection/MysqlCustom.h"
#include "database/servers/SortedLists.h"
#include "platform/AnsiCodec.h"
#include "platform/Dialogs.h"

namespace zentrel {

namespace {

// A negative count becomes 0, so the loops and buffer sizes built on it need no check of their
// own.
int32_t ReadCount(TStream& st) {
    int32_t value = 0;
    st.ReadBuffer(&value, sizeof(value));
    return std::max(value, 0);
}

QString ReadByteString(TStream& st) {
    const int32_t count = ReadCount(st);
    // Limits the allocation as well as the read: a count of 2000000000 with 12 bytes left
    // allocates 12 bytes.
    const int64_t size = std::min<int64_t>(count, std::max<int64_t>(st.BytesLeft(), 0));
    QByteArray bytes(size, Qt::Uninitialized);
    st.ReadBuffer(bytes.data(), size);
    return FromAnsi(bytes);
}

QStringList ReadByteStrings(TStream& st) {
    QStringList list;
    // The number of strings is not checked against the file size, but each string needs its own
    // 4-byte count, so an excessive number ends in EReadError at the end of the file.
    for (int32_t i = 0, count = ReadCount(st); i < count; ++i) list.append(ReadByteString(st));
    return list;
}

// An index out of range gives an empty string, so CurrentNick is empty while the selection is -1.
QString At(const QStringList& list, int i) { return i >= 0 && i < list.size() ? list[i] : QString(); }

// An index out of range is ignored; the list is not extended, which would put it out of step with
// the others.
void SetAt(QStringList& list, int i, const QString& value) {
    if (i >= 0 && i < list.size()) list[i] = value;
}

}  // namespace

void TComboBoxList::CallOnChange(QComboBox* Box) const {
    for (const TComboBoxEx& entry : *this) {
        if (entry.Box == Box && entry.OnChange) {
            entry.OnChange(Box);
            return;
        }
    }
}

void TConnectionList::LoadFromFile(const QString& FileName) {
    Clear();
    fHosts.clear();
    if (QFileInfo::exists(FileName)) {
        TFileStream st(FileName, TFileMode::fmOpenRead);
        int32_t stored = 0;
        // Read first because of the file's order, but checked only after the nicks are loaded,
        // since Valid depends on their count.
        st.ReadBuffer(&stored, sizeof(stored));
        NickList = ReadByteStrings(st);
        HostList = ReadByteStrings(st);
        for (const QString& host : HostList) AddSortedIgnoringCase(fHosts, host);
        UserList = ReadByteStrings(st);
        PasswordList = ReadByteStrings(st);
        DataBaseList = ReadByteStrings(st);
        if (st.BytesLeft() > 4) {
            for (int32_t i = 0, count = ReadCount(st); i < count; ++i) {
                int32_t port = 0;
                st.ReadBuffer(&port, sizeof(port));
                PortList.push_back(port);
            }
        } else {
            // A file without ports gets a 0 for each entry, so that PortList stays as long as
            // NickList.
            PortList.assign(NickList.size(), 0);
        }
        // With 3 entries a stored index of 5 is invalid, and the nick named in the main ini file
        // is looked up instead; if that is unknown too, indexOf gives -1, no selection.
        fItemIndex = Valid(stored) ? stored
                                   : static_cast<int>(NickList.indexOf(MainIniFile().ReadString("Main", "DBConnection", "")));
    }
    // Clear has already refreshed the boxes once, so during a load the handlers run first for the
    // emptied list and then for the loaded one.
    UpdateComboBoxes();
}

void TConnectionList::Clear() {
    NickList.clear();
    HostList.clear();
    UserList.clear();
    PasswordList.clear();
    DataBaseList.clear();
    PortList.clear();
    UpdateComboBoxes();
}

int TConnectionList::AddConnection(const QString& aNick, const QString& aHost, const QString& aUser,
                                   const QString& aPassword, const QString& aDataBase, int aPort) {
    // The password may be blank and the port is not checked. Trimming serves the test alone; the
    // values are stored as given.
    const bool complete = !aHost.trimmed().isEmpty() && !aUser.trimmed().isEmpty() && !aDataBase.trimmed().isEmpty();
    // The nick is the key and is compared with letter case: an unknown one is appended, a known
    // one is overwritten in place and keeps its index.
    int index = static_cast<int>(NickList.indexOf(aNick));
    if (index < 0 && complete && !aNick.trimmed().isEmpty()) {
        NickList.append(aNick);
        HostList.append(aHost);
        UserList.append(aUser);
        PasswordList.append(aPassword);
        DataBaseList.append(aDataBase);
        PortList.push_back(aPort);
        index = Count() - 1;
    } else if (index >= 0 && complete) {
        HostList[index] = aHost;
        UserList[index] = aUser;
        PasswordList[index] = aPassword;
        DataBaseList[index] = aDataBase;
        PortList[static_cast<size_t>(index)] = aPort;
    } else {
        MessageDlg(QStringLiteral("All fields are required"), TMsgDlgType::mtWarning, mbOK);
        index = -1;
    }
    UpdateComboBoxes();
    return index;
}

// The index must be valid, as PortList.erase does not check it. The boxes are not refreshed here,
// so that DeleteHost can remove several entries and refresh once.
void TConnectionList::RemoveEntry(int i) {
    NickList.removeAt(i);
    HostList.removeAt(i);
    UserList.removeAt(i);
    PasswordList.removeAt(i);
    DataBaseList.removeAt(i);
    PortList.erase(PortList.begin() + i);
}

void TConnectionList::Delete(int i) {
    if (Valid(i)) {
        const int host = IndexIgnoringCase(fHosts, HostList[i]);
        if (host >= 0) fHosts.removeAt(host);
        RemoveEntry(i);
    }
    UpdateComboBoxes();
}

void TConnectionList::DeleteHost(const QString& Name) {
    const int host = IndexIgnoringCase(fHosts, Name);
    if (host >= 0) fHosts.removeAt(host);
    // Runs backwards because a removal moves later entries down: going forwards, removing entry 1
    // would move entry 2 into its place and skip it.
    for (int i = Count() - 1; i >= 0; --i)
        if (QString::compare(HostList[i], Name, Qt::CaseInsensitive) == 0) RemoveEntry(i);
    UpdateComboBoxes();
}

void TConnectionList::SetItemIndex(int Value) {
    // With 3 entries, 7 becomes 2 and -4 becomes 0. The inner max keeps the upper bound from
    // falling below 0, which std::clamp does not allow.
    fItemIndex = std::clamp(Value, 0, std::max(Count() - 1, 0));
    if (Count() == 0) fItemIndex = -1;
    UpdateComboBoxes();
}

void TConnectionList::SetCurrentNick(const QString& Value) {
    // An unknown nick gives -1, which clears the selection.
    fItemIndex = static_cast<int>(NickList.indexOf(Value));
    UpdateComboBoxes();
}

QString TConnectionList::GetNick(int i) const { return At(NickList, i); }
void TConnectionList::SetNick(int i, const QString& Value) { SetAt(NickList, i, Value); }
QString TConnectionList::GetHost(int i) const { return At(HostList, i); }
void TConnectionList::SetHost(int i, const QString& Value) { SetAt(HostList, i, Value); }
QString TConnectionList::GetUser(int i) const { return At(UserList, i); }
void TConnectionList::SetUser(int i, const QString& Value) { SetAt(UserList, i, Value); }
QString TConnectionList::GetPassword(int i) const { return At(PasswordList, i); }
void TConnectionList::SetPassword(int i, const QString& Value) { SetAt(PasswordList, i, Value); }
QString TConnectionList::GetDataBase(int i) const { return At(DataBaseList, i); }
void TConnectionList::SetDataBase(int i, const QString& Value) { SetAt(DataBaseList, i, Value); }

int TConnectionList::GetPort(int i) const {
    return i >= 0 && i < static_cast<int>(PortList.size()) ? PortList[static_cast<size_t>(i)] : 0;
}

void TConnectionList::SetPort(int i, int Value) {
    if (i >= 0 && i < static_cast<int>(PortList.size())) PortList[static_cast<size_t>(i)] = Value;
}

// The first entry with exactly this host and user decides. An empty result can mean no such entry
// or a blank stored password.
QString TConnectionList::GetPassword(const QString& Host, const QString& User) const {
    for (int i = 0; i < Count(); ++i)
        if (GetHost(i) == Host && GetUser(i) == User) return GetPassword(i);
    return {};
}

// Changes all entries of the account, since one user can have an entry for each of several
// databases on the host.
void TConnectionList::SetPassword(const QString& Host, const QString& User, const QString& Password) {
    for (int i = 0; i < Count(); ++i)
        if (GetHost(i) == Host && GetUser(i) == User) SetPassword(i, Password);
}

QStringList TConnectionList::GetUserList(const QString& Host) const {
    QStringList users;
    for (int i = 0; i < Count(); ++i)
        if (GetHost(i) == Host && !users.contains(GetUser(i))) users.append(GetUser(i));
    users.sort(Qt::CaseSensitive);
    return users;
}

QStringList TConnectionList::GetDBList(const QString& Host, const QString& User, const QString& Password) {
    TMysqlCustom db;
    QStringList names;
    if (!db.Connect(QString(), Host, User, Password, 0)) return names;
    // The server lists the databases this account may see, so the result can differ between users
    // of one host.
    for (const TMysqlRow& row : db.Select("SHOW DATABASES"))
        if (!row.empty()) names.append(FromAnsi(row[0]));
    return names;
}

void TConnectionList::FillCombobox(QComboBox& Box, const QString& ItemText) const {
    Box.clear();
    Box.addItems(NickList);
    // A text that is not among the nicks gives -1, which leaves the box without a selection.
    Box.setCurrentIndex(static_cast<int>(NickList.indexOf(ItemText)));
}

// The box is filled and its handler called before this returns, so the owner must be ready for the
// call. The pointer is kept, so the box must outlive the list.
void TConnectionList::AddComboBox(QComboBox* Box, TComboBoxChange OnChangeDatabase) {
    ComboBoxList.push_back({Box, std::move(OnChangeDatabase)});
    UpdateComboBox(Box);
}

// The box's own signals stay blocked while it is refilled; its owner hears
// of the change once, through the handler it registered.
void TConnectionList::UpdateComboBox(QComboBox* Box) {
    {
        // The inner braces end the blocking before the owner's handler runs.
        const QSignalBlocker blocker(Box);
        FillCombobox(*Box, CurrentNick());
    }
    ComboBoxList.CallOnChange(Box);
}

void TConnectionList::UpdateComboBoxes() {
    // Handlers run inside this loop. They must not call AddComboBox, which can move the entries
    // being walked, nor change the selection, which would start the loop again from within.
    for (const TComboBoxEx& entry : ComboBoxList) UpdateComboBox(entry.Box);
}

void TConnectionList::FillTable(QTableWidget& Table) const {
    Table.setColumnCount(5);
    // Row 0 holds the headings, so entry i goes to row i + 1. The minimum of 2 keeps one blank row
    // below them when the list is empty.
    Table.setRowCount(std::max(Count() + 1, 2));
    ClearGridCells(Table, 0, 0);
    const QStringList header{"Name", "Host", "Port", "User", "Database"};
    for (int c = 0; c < header.size(); ++c) Table.setItem(0, c, new QTableWidgetItem(header[c]));
    for (int i = 0; i < Count(); ++i) {
        const QStringList cells{GetNick(i), GetHost(i), QString::number(GetPort(i)), GetUser(i), GetDataBase(i)};
        for (int c = 0; c < cells.size(); ++c) Table.setItem(i + 1, c, new QTableWidgetItem(cells[c]));
    }
    AutoSizeGridColumns(Table, 0, 0);
}

void TConnectionList::FillTree(QTreeWidget& Table) const {
    Table.clear();
    for (const QString& host : fHosts) {
        auto* hostNode = new QTreeWidgetItem(&Table, {host});
        for (const QString& user : GetUserList(host)) {
            auto* userNode = new QTreeWidgetItem(hostNode, {user});
            // Opens a connection for each user of each host and waits for the server, so filling
            // can take long. A failed connect leaves the user node without children.
            for (const QString& database : GetDBList(host, user, GetPassword(host, user)))
                new QTreeWidgetItem(userNode, {database});
        }
    }
}

}  // namespace zentrel
