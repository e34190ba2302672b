// Hash tables of TMysqlCustom: stored objects found by their content digest
// (32 hexadecimal characters), with a name and the object's bytes.

#include "database/connection/MysqlCustom.h"
#include "database/connection/SafeSql.h"
#include "database/connection/StorableText.h"
#include "platform/AnsiCodec.h"

namespace zentrel {

namespace {

// The width of the name column; a strict server refuses longer names.
constexpr qsizetype HashNameChars = 80;

}  // namespace

// TableName and AdditionalFields go into the statement as SQL, unescaped; the comma before the
// additional columns is added here. An existing table is left as it is, even if its columns
// differ. UNIQUE(hash) is what lets the lookups below expect at most one row per digest.
bool TMysqlCustom::HashCreate(const QByteArray& TableName, const QByteArray& AdditionalFields) {
    QByteArray statement = "create table if not exists " + TableName +
                           "(id INT NOT NULL AUTO_INCREMENT PRIMARY KEY, name CHAR(80), hash CHAR(32), "
                           "UNIQUE(hash), data LONGBLOB";
    if (!AdditionalFields.isEmpty()) statement += "," + AdditionalFields;
    return MysqlQuery(statement + ")ENGINE = INNODB;");
}

// AUTO_INCREMENT ids start at 1, so 0 is free to mean "not found". A failed Select also gives no
// rows and so 0.
int TMysqlCustom::HashIndexOf(const QByteArray& TableName, const QByteArray& Hash) {
    if (Hash.isEmpty()) return 0;
    const TMysqlResult rows = Select("SELECT id FROM " + TableName + " WHERE hash=" + SqlLiteral(*this, Hash));
    return rows.empty() ? 0 : rows[0][0].toInt();
}

// A digest already stored returns the id of its row, and the new name, bytes and additional fields
// are dropped. 0 means that nothing was saved: the name was refused or the INSERT failed.
int TMysqlCustom::HashSaveItem(const QByteArray& TableName, const QString& name, const QByteArray& Hash,
                               const TMemoryStream& st, const QByteArray& AdditionalFields) {
    if (const int id = HashIndexOf(TableName, Hash); id != 0) return id;
    if (!Storable("The name \"" + name + "\"", name)) return 0;
    // Storable has checked the whole name; only its first 80 characters are sent, so a name of 100
    // loses its last 20.
    QByteArray statement = "INSERT INTO " + TableName + " SET name=" +
                           SqlLiteral(*this, name.left(HashNameChars)) + ",hash=" + SqlLiteral(*this, Hash) +
                           ",data='" + MakeBlob(st.Memory(), static_cast<int>(st.Size())) + "'";
    // These are further assignments of the SET list, written as column=value and separated by
    // commas.
    if (!AdditionalFields.isEmpty()) statement += "," + AdditionalFields;
    if (!MysqlQuery(statement)) return 0;
    // Read straight after the INSERT, since a later statement on this connection can change the
    // value.
    return static_cast<int>(LastInsertId());
}

// An empty digest returns before List is touched, so its old entries remain; otherwise List is
// cleared, even when no row is found.
int TMysqlCustom::HashIndexAndNamesOf(const QByteArray& TableName, const QByteArray& Hash,
                                      QStringList& List) {
    if (Hash.isEmpty()) return 0;
    const TMysqlResult rows =
        Select("SELECT id,name FROM " + TableName + " WHERE hash=" + SqlLiteral(*this, Hash));
    List.clear();
    for (const TMysqlRow& row : rows) List << FromAnsi(row[1]);
    return rows.empty() ? 0 : rows[0][0].toInt();
}

// The text is parsed to a number and written out again, so only an integer reaches the statement.
// Text that is no id gives an empty digest, as does an id without a row.
QByteArray TMysqlCustom::HashOfIndex(const QByteArray& TableName, const QByteArray& ID) {
    const std::optional<int64_t> id = ParseSqlId(ID);
    if (!id) return {};
    const TMysqlResult rows = Select("SELECT hash FROM " + TableName + " WHERE id=" + SqlInteger(*id));
    return rows.empty() ? QByteArray() : rows[0][0];
}

// Data keeps its old content when no row is found, so a caller that must tell the cases apart
// should empty it first.
void TMysqlCustom::HashGetData(const QByteArray& TableName, int ID, QByteArray& Data, int size) {
    const TMysqlResult rows = Select("SELECT data FROM " + TableName + " WHERE id=" + SqlInteger(ID));
    if (rows.empty()) return;
    // A size of 0 means the whole object; 16 gives its first 16 bytes. The cut is made here, after
    // the full blob has been fetched.
    Data = size == 0 ? rows[0][0] : rows[0][0].left(size);
}

}  // namespace zentrel
