// List tables of TMysqlCustom: one row per value of a pick list, an id and a
// unique name; the row with id 1 is "NA", the absent value.

#include "database/connection/MysqlCustom.h"
#include "database/connection/MysqlLibrary.h"
#include "database/connection/SafeSql.h"
#include "database/connection/StorableText.h"
#include "platform/AnsiCodec.h"
#include "platform/Exceptions.h"

namespace zentrel {

namespace {

// The width of a list table's name column. Older servers cut longer names;
// a strict server refuses them, so names are cut before they are sent.
constexpr qsizetype ListNameChars = 80;

QByteArray WithAdditional(QByteArray statement, const QByteArray& additional) {
    if (!additional.isEmpty()) statement += "," + additional;
    return statement;
}

}  // namespace

bool TMysqlCustom::CreateListTable(const QByteArray& TableName, const QByteArray& AdditionalFields) {
    if (!ConnectionHandle) return false;
    const QByteArray statement =
        WithAdditional("create table if not exists " + TableName +
                           "(id INT NOT NULL AUTO_INCREMENT PRIMARY KEY, name CHAR(80) NOT NULL UNIQUE",
                       AdditionalFields) +
        ")ENGINE = INNODB;";
    if (MysqlApi().mysql_query(ConnectionHandle, statement.constData()) != 0) {
        TakeError();
        throw Exception(LastErrorStr);
    }
    // Sent as it is rather than through SaveListItem, which needs a selected
    // database: a new database is made on the server without selecting it here.
    MysqlQuery("INSERT IGNORE INTO " + TableName + " SET name='NA'");
    return true;
}

int TMysqlCustom::SaveListItem(const QByteArray& TableName, const QString& Item) {
    if (!ConnectedToDB()) return 0;
    const QString name = Item.trimmed().left(ListNameChars);
    if (name.isEmpty()) return 1;
    if (!Storable("The name \"" + name + "\"", name)) return 0;
    MysqlQuery("INSERT IGNORE INTO " + TableName + " SET name=" + SqlLiteral(*this, name));
    const int64_t id = LastInsertId();
    return id != 0 ? static_cast<int>(id) : GetListId(TableName, name);
}

// A name that the code page cannot hold is stored nowhere: its lookups find
// nothing rather than the row of its "?" form.
int TMysqlCustom::GetListId(const QByteArray& TableName, const QString& fname) {
    if (!NotInAnsi(fname).isEmpty()) return -1;
    const TMysqlResult rows =
        Select(TableName, "id", "name=" + SqlLiteral(*this, fname.left(ListNameChars)));
    return rows.empty() ? -1 : rows[0][0].toInt();
}

void TMysqlCustom::GetList(const QByteArray& TableName, TListItems& List, const QByteArray& where) {
    QByteArray query = "SELECT id, name FROM " + TableName;
    if (!where.isEmpty()) query += " WHERE " + where;
    query += " ORDER BY name";
    List.clear();
    for (const TMysqlRow& row : Select(query)) List.push_back({FromAnsi(row[1]), row[0].toInt()});
}

void TMysqlCustom::GetListWithAll(const QByteArray& TableName, TListItems& List,
                                  const QByteArray& where) {
    GetList(TableName, List, where);
    List.insert(List.begin(), TListItem{QStringLiteral("All"), 0});
}

QByteArray TMysqlCustom::GetName(const QByteArray& TableName, const QByteArray& id) {
    const std::optional<int64_t> value = ParseSqlId(id);
    if (!value) return "NA";
    const TMysqlResult rows = Select(TableName, "name", "id=" + SqlInteger(*value));
    return rows.empty() ? QByteArray("NA") : rows[0][0];
}

QByteArray TMysqlCustom::GetId(const QByteArray& TableName, const QString& aName) {
    if (!NotInAnsi(aName).isEmpty()) return "-1";
    const TMysqlResult rows = Select(TableName, "id", "name=" + SqlLiteral(*this, aName));
    return rows.empty() ? QByteArray("-1") : rows[0][0];
}

}  // namespace zentrel
