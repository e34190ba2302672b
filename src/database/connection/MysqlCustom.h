#pragma once
// One connection to a MySQL server through the client library of
// MysqlLibrary.h. Every database access of the program goes through it.
//
// The connection is made by database nick (resolved by the registered
// TNickResolver) or by explicit parameters, selects a database and caches its
// tables and columns, runs statements with one automatic reconnect and retry,
// and gives results as rows of byte strings. Texts cross as Windows-1252
// bytes: every connect sets the server's "latin1" for it, strings given as
// QString are converted with the ANSI codec, and byte strings pass as they
// are. The client library's own reconnect stays off; reconnecting is done
// here, to the host and port of the last connect.
//
// Every connect sets the time-outs of MysqlTimeouts.h, so no call waits for
// ever on a server that does not answer; a host, user or password that the
// code page cannot hold is refused (StorableText.h). A reconnect whose
// connect fails keeps the database name for the next attempt.
//
// Failures give absent values (False, 0, empty) and are logged as
// "<errno> <error>: <statement>"; only connect failures are shown (ShowError).
// Inside a transaction nothing is retried: the first failure marks the
// transaction failed and its outermost Commit rolls it back.
//
// A connection is used by one thread at a time. Without the client library
// every operation that needs it raises "MySQL: libmysql not loaded".

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "core/streams/Streams.h"
#include "database/connection/DBField.h"
#include "database/connection/TableList.h"

struct st_mysql;

namespace zentrel {

using TMysqlRow = std::vector<QByteArray>;
// Rows by columns, in the server's order; NULL gives an empty cell.
using TMysqlResult = std::vector<TMysqlRow>;

// A line of a pick list: a list table's name with its id.
struct TListItem {
    QString Name;
    int Id = 0;
    bool operator==(const TListItem&) const = default;
};
using TListItems = std::vector<TListItem>;

class TMysqlCustom {
public:
    TMysqlCustom();
    virtual ~TMysqlCustom();
    TMysqlCustom(const TMysqlCustom&) = delete;
    TMysqlCustom& operator=(const TMysqlCustom&) = delete;

    // --- connection -------------------------------------------------------
    bool Connect(const QString& Nick);
    // Port as text; a text that is not a whole number raises Exception.
    bool Connect(const QString& Nick, const QString& Host, const QString& Port,
                 const QString& User, const QString& Password);
    // Port 0 is the client library's default port.
    bool Connect(const QString& Nick, const QString& Host, const QString& User,
                 const QString& Password, int Port);
    void SetDBName(const QByteArray& Value);
    bool Reconnect();
    void D_isconnect();
    bool Connected();
    bool ConnectedToDB();
    bool ConnectedToDBMessage();
    bool Amazon() const;
    QString GetServerInfo();
    QString ClientInfo() const;

    const QString& Nick() const { return fNick; }
    const QByteArray& Host() const { return fHost; }
    const QByteArray& User() const { return fUser; }
    const QByteArray& Password() const { return fPassword; }
    int Port() const { return fPort; }
    const QByteArray& DBName() const { return fDBName; }

    // --- statements -------------------------------------------------------
    bool MysqlQuery(const QByteArray& query);
    bool MysqlQuery(const char* query, size_t len);
    // For a statement that carries a password: logText stands for it in the log.
    bool MysqlQuery(const QByteArray& query, const QString& logText);
    TMysqlResult Select(const QByteArray& query);
    TMysqlResult Select(const QByteArray& query, TFieldList& FieldList);
    // "SELECT <Fields> FROM <Table>[ WHERE <Where>]"; the caller builds the pieces.
    TMysqlResult Select(const QByteArray& Table, const QByteArray& Fields, const QByteArray& Where);
    int SelectCount(const QByteArray& Table, const QByteArray& where);
    int64_t LastInsertId();
    void StartTransaction();
    // True when the transaction ended committed or is still open (inner
    // Commit); False when it was rolled back because a statement failed in it.
    bool Commit();
    void Rollback();
    int TransactionCount() const { return FTransactionCount; }
    // True once a statement of the open transaction has failed.
    bool TransactionFailed() const { return FTransactionFailed; }

    // --- escaping and blobs ----------------------------------------------
    QByteArray EscapeString(const QByteArray& str);
    QByteArray Quote(const QByteArray& str);
    // Appends the escaped bytes to buffer, without a second copy.
    void AppendEscaped(QByteArray& buffer, const char* src, size_t size);
    // 2 * size + 1 bytes at dst hold the escaped bytes; returns their length.
    uint32_t MakeBlob(std::unique_ptr<char[]>& dst, const void* src, int size);
    QByteArray MakeBlob(const void* src, int size);
    // The image saved in format ("BMP", "PNG" or "JPG"), escaped.
    uint32_t ImageToBlob(std::unique_ptr<char[]>& dst, const QImage& src, const QByteArray& format);
    QByteArray ImageToString(const QImage& src, const QByteArray& format);
    // The image as PNG, escaped; a null src gives an empty PNG (no bytes).
    uint32_t ImageToPNGBlob(std::unique_ptr<char[]>& dst, const QImage* src);
    QByteArray ImageToPNGString(const QImage* src);
    static std::unique_ptr<TMemoryStream> BlobToStream(const QByteArray& src);

    // --- schema -----------------------------------------------------------
    void GetTableList(QStringList& List);
    bool TableExists(const QString& tablename) const;
    bool FieldExists(const QString& tablename, const QString& fieldname);
    bool DBExists(const QString& dbname);
    void GetDbList(QStringList& List);
    bool GetVersion(int& major, int& minor, int& patch);
    TMysqlResult DescribeTable(const QString& table);

    // --- list tables (id and unique name) ---------------------------------
    bool CreateListTable(const QByteArray& TableName, const QByteArray& AdditionalFields = {});
    int SaveListItem(const QByteArray& TableName, const QString& Item);
    int GetListId(const QByteArray& TableName, const QString& fname);
    void GetList(const QByteArray& TableName, TListItems& List, const QByteArray& where = {});
    void GetListWithAll(const QByteArray& TableName, TListItems& List, const QByteArray& where = {});
    // The id is an integer text; any other text gives "NA" without a statement.
    QByteArray GetName(const QByteArray& TableName, const QByteArray& id);
    QByteArray GetId(const QByteArray& TableName, const QString& aName);

    // --- hash tables (id, name, content digest, data) ---------------------
    bool HashCreate(const QByteArray& TableName, const QByteArray& AdditionalFields = {});
    int HashSaveItem(const QByteArray& TableName, const QString& name, const QByteArray& Hash,
                     const TMemoryStream& st, const QByteArray& AdditionalFields = {});
    int HashIndexOf(const QByteArray& TableName, const QByteArray& Hash);
    int HashIndexAndNamesOf(const QByteArray& TableName, const QByteArray& Hash, QStringList& List);
    QByteArray HashOfIndex(const QByteArray& TableName, const QByteArray& ID);
    // Copies the data of row ID: all of it when size is 0, else at most size bytes.
    void HashGetData(const QByteArray& TableName, int ID, QByteArray& Data, int size);

    // Called when a database has been selected and its tables described.
    virtual bool AfterConnectDB(const QByteArray& DBName);

    bool AfterConnectDBResult = false;
    int LastError = 0;
    QString LastErrorStr;
    bool IgnoreErrors = false;

protected:
    st_mysql* ConnectionHandle = nullptr;
    bool fConnectedToDB = false;
    QString fNick;
    QByteArray fHost, fUser, fPassword;
    int fPort = 0;
    QByteArray fDBName;
    std::unique_ptr<TTableList> Tables;

private:
    bool RunStatement(const char* query, size_t len, const QString& logText);
    bool Send(const char* query, size_t len);
    void TakeError();
    void LogFailure(const char* query, size_t len, const QString& logText);
    void FillTableCache();
    TMysqlResult SelectInto(const QByteArray& query, TFieldList* FieldList);
    QByteArray EscapeBytes(const char* src, size_t size);

    int FTransactionCount = 0;
    bool FTransactionFailed = false;
};

// The three numbers of a server version text such as "5.7.33-log".
bool ParseServerVersion(const QByteArray& text, int& major, int& minor, int& patch);

}  // namespace zentrel
