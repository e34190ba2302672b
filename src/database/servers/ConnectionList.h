#pragma once
// The connection list of earlier program versions: a flat list of named
// connections (nick, host, port, user, password, database) in
// "ServerCache.bin" in the program folder. The program reads it once, to move
// its entries into the server list when there is no "Servers.dat" yet; the
// rest serves the legacy list's own views. It never writes the file: that
// file keeps passwords in the clear.
//
// "ServerCache.bin", all integers Int32 little-endian: the selected index;
// the nicks, hosts, users, passwords and databases, each a count followed by
// byte strings (Int32 byte count and Windows-1252 bytes); then, only when
// more than 4 bytes follow, the ports as a count followed by integers.
// A byte string longer than the bytes left is cut to them; any other short
// read raises EReadError.
//
// Registered combo boxes show the nicks; after every change of entries or
// selection each box is refilled with its own signals blocked and its owner's
// handler is called once. Main thread only.

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QComboBox;
class QTableWidget;
class QTreeWidget;

namespace zentrel {

using TComboBoxChange = std::function<void(QComboBox* Sender)>;

struct TComboBoxEx {
    QComboBox* Box = nullptr;
    TComboBoxChange OnChange;
};

class TComboBoxList : public std::vector<TComboBoxEx> {
public:
    // Calls the handler of the first entry for Box that has one.
    void CallOnChange(QComboBox* Box) const;
};

class TConnectionList {
public:
    TConnectionList() = default;
    TConnectionList(const TConnectionList&) = delete;
    TConnectionList& operator=(const TConnectionList&) = delete;

    void LoadFromFile(const QString& FileName);
    void Clear();
    // The entry's index; -1 (after "All fields are required") when the nick,
    // host, user or database is blank.
    int AddConnection(const QString& aNick, const QString& aHost, const QString& aUser,
                      const QString& aPassword, const QString& aDataBase, int aPort);
    void Delete(int i);
    void DeleteHost(const QString& Name);

    int Count() const { return static_cast<int>(NickList.size()); }
    int ItemIndex() const { return fItemIndex; }
    void SetItemIndex(int Value);
    QString CurrentNick() const { return GetNick(fItemIndex); }
    void SetCurrentNick(const QString& Value);
    // The distinct host names, sorted ignoring letter case.
    const QStringList& Hosts() const { return fHosts; }

    QString GetNick(int i) const;
    void SetNick(int i, const QString& Value);
    QString GetHost(int i) const;
    void SetHost(int i, const QString& Value);
    QString GetUser(int i) const;
    void SetUser(int i, const QString& Value);
    QString GetPassword(int i) const;
    void SetPassword(int i, const QString& Value);
    QString GetDataBase(int i) const;
    void SetDataBase(int i, const QString& Value);
    int GetPort(int i) const;
    void SetPort(int i, int Value);
    QString GetPassword(const QString& Host, const QString& User) const;
    void SetPassword(const QString& Host, const QString& User, const QString& Password);

    // Sorted, each once (letter case distinguished).
    QStringList GetUserList(const QString& Host) const;
    // "SHOW DATABASES" on a temporary connection on the default port; empty
    // when the connect fails.
    static QStringList GetDBList(const QString& Host, const QString& User, const QString& Password);

    void FillCombobox(QComboBox& Box, const QString& ItemText) const;
    void AddComboBox(QComboBox* Box, TComboBoxChange OnChangeDatabase);
    void FillTable(QTableWidget& Table) const;
    void FillTree(QTreeWidget& Table) const;

    QStringList HostList;

private:
    bool Valid(int i) const { return i >= 0 && i < Count(); }
    void UpdateComboBoxes();
    void UpdateComboBox(QComboBox* Box);
    void RemoveEntry(int i);

    QStringList fHosts;
    int fItemIndex = -1;
    QStringList NickList, UserList, PasswordList, DataBaseList;
    std::vector<int> PortList;
    TComboBoxList ComboBoxList;
};

}  // namespace zentrel
