// Schema queries of TMysqlCustom: tables, columns, databases, the server version.

#include <QRegularExpression>

#include "database/connection/MysqlCustom.h"
#include "database/connection/MysqlLibrary.h"
#include "database/connection/SafeSql.h"
#include "platform/AnsiCodec.h"
#include "platform/Exceptions.h"

namespace zentrel {

namespace {

// Databases of the server itself and the program's service database, never
// offered to the operator.
bool HiddenDatabase(const QString& name) {
    static const QStringList hidden{"mysql", "information_schema", "performance_schema", "sys",
                                    "moltrax_info"};
    // Case is ignored, so "MySQL" is hidden as well as "mysql".
    return hidden.contains(name, Qt::CaseInsensitive);
}

}  // namespace

// List is emptied before the check, so without a selected database the caller gets an empty list
// and not the names of an earlier one.
void TMysqlCustom::GetTableList(QStringList& List) {
    List.clear();
    if (!ConnectedToDB()) return;
    for (const TMysqlRow& row : Select("show tables")) List << FromAnsi(row[0]);
}

// Without a Tables object the answer is false, whatever the server holds.
bool TMysqlCustom::TableExists(const QString& tablename) const {
    return Tables && Tables->TableExists(tablename);
}

bool TMysqlCustom::FieldExists(const QString& tablename, const QString& fieldname) {
    return ConnectedToDB() && Tables && Tables->FieldExists(tablename, fieldname);
}

// Compares without regard to case and, unlike GetDbList, also finds the hidden databases. A failed
// query gives no rows, so false does not prove that the name is free.
bool TMysqlCustom::DBExists(const QString& dbname) {
    if (!Connected()) return false;
    for (const TMysqlRow& row : Select("SHOW DATABASES")) {
        if (FromAnsi(row[0]).compare(dbname, Qt::CaseInsensitive) == 0) return true;
    }
    return false;
}

// Calls the library directly and not through Select, so there is no reconnect and retry, and a
// failure raises an exception where Select would return no rows.
void TMysqlCustom::GetDbList(QStringList& List) {
    List.clear();
    if (!Connected()) return;
    const TMysqlApi& api = MysqlApi();
    // The null pattern asks for all databases.
    MYSQL_RES* result = api.mysql_list_dbs(ConnectionHandle, nullptr);
    if (!result) {
        TakeError();
        throw Exception(LastErrorStr);
    }
    while (MYSQL_ROW row = api.mysql_fetch_row(result)) {
        // The row's memory belongs to the result set, so the name is converted before the set is
        // freed below.
        const QString name = FromAnsi(row[0]);
        if (!HiddenDatabase(name)) List << name;
    }
    api.mysql_free_result(result);
}

// On false, from a missing connection, a failed query or an unreadable version, the three numbers
// keep their old values.
bool TMysqlCustom::GetVersion(int& major, int& minor, int& patch) {
    if (!Connected()) return false;
    const TMysqlResult rows = Select("SELECT VERSION()");
    return !rows.empty() && ParseServerVersion(rows[0][0], major, minor, patch);
}

// The name is passed through SqlIdentifier, so callers give it plain. A failed statement gives an
// empty result.
TMysqlResult TMysqlCustom::DescribeTable(const QString& table) {
    return Select("DESCRIBE " + SqlIdentifier(table));
}

// Takes the first three numbers joined by dots, wherever they stand: "10.6.12-MariaDB" gives 10, 6
// and 12. Text with only two, such as "8.0", gives false and leaves the outputs unchanged.
bool ParseServerVersion(const QByteArray& text, int& major, int& minor, int& patch) {
    static const QRegularExpression pattern(QStringLiteral("(\\d+)\\.(\\d+)\\.(\\d+)"));
    const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(text));
    if (!match.hasMatch()) return false;
    major = match.captured(1).toInt();
    minor = match.captured(2).toInt();
    patch = match.captured(3).toInt();
    return true;
}

}  // namespace zentrel
