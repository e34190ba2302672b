/*
 * Runs statements on a live test server through the fixture's Db and checks what comes back: cells
 * as raw bytes, column descriptions, version numbers and the lists of databases and tables.
 * Several tests create a table named t and require that to succeed, so they count on the fixture
 * for a database without leftovers. Text and blobs are escaped into a statement, stored, selected
 * again and compared byte for byte. Unconnected TMysqlCustom objects cover the calls that must
 * work, or fail cleanly, without a server.
 */
#include "database/connection/MysqlCustom.h"

#include <gtest/gtest.h>

#include "../DatabaseTestSupport.h"
#include "database/connection/SafeSql.h"

using namespace zentrel;
using namespace zentrel::test;

namespace {

class MysqlResultsTest : public TDatabaseTest {};

// Holds the bytes that need care in a statement: zero comes first, the quote is 39 and the
// backslash 92. Values from 128 up keep their bit pattern in the cast to char.
QByteArray AllByteValues() {
    QByteArray bytes;
    for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
    return bytes;
}

}  // namespace

TEST_F(MysqlResultsTest, NullCellIsEmptyAndABlobOfAllByteValuesIsExact) {
    ASSERT_TRUE(Db->MysqlQuery("CREATE TABLE t(a INT, b LONGBLOB)"));
    const QByteArray blob = AllByteValues();
    // The length is passed because the blob starts with a zero byte, where a search for a
    // terminator would stop at once. MakeBlob adds no quotes, so the statement supplies them.
    ASSERT_TRUE(Db->MysqlQuery("INSERT INTO t VALUES (NULL, '" + Db->MakeBlob(blob.constData(), 256) + "')"));
    TFieldList fields;
    const TMysqlResult rows = Db->Select("SELECT a, b FROM t", fields);
    ASSERT_EQ(rows.size(), 1u);
    ASSERT_EQ(rows[0].size(), 2u);
    EXPECT_TRUE(rows[0][0].isEmpty());
    EXPECT_EQ(rows[0][1], blob);
    ASSERT_EQ(fields.Count(), 2);
    EXPECT_EQ(fields[1].FieldName, "b");
    // Lookup by name ignores letter case and gives a position counted from 0; an unknown name
    // gives -1.
    EXPECT_EQ(fields.GetFieldIndex("B"), 1);
    EXPECT_EQ(fields.GetFieldIndex("c"), -1);

    std::unique_ptr<char[]> dst;
    const uint32_t length = Db->MakeBlob(dst, blob.constData(), 256);
    // Builds the array from the returned length, so the comparison does not depend on a terminator
    // in the buffer.
    EXPECT_EQ(QByteArray(dst.get(), length), Db->MakeBlob(blob.constData(), 256));
    EXPECT_EQ(Db->BlobToStream(rows[0][1])->Bytes(), blob);
}

TEST_F(MysqlResultsTest, ColumnTypesGiveTheirFieldTypes) {
    ASSERT_TRUE(Db->MysqlQuery("CREATE TABLE t(d DECIMAL(6,2), i INT, b BIGINT, f FLOAT, g DOUBLE, "
                               "dt DATETIME, ts TIMESTAMP NULL, da DATE, tm TIME, y YEAR, s VARCHAR(9), "
                               "x TEXT)"));
    ASSERT_TRUE(Db->MysqlQuery("INSERT INTO t VALUES (1.5, 2, 3, 4, 5, '2024-03-05 08:30:00', "
                               "'2024-03-05 08:30:00', '2024-03-05', '08:30', 2024, 's', 'x')"));
    TFieldList fields;
    ASSERT_EQ(Db->Select("SELECT * FROM t", fields).size(), 1u);
    // In column order, the five number types are numeric and only DATETIME is a date. TIMESTAMP,
    // DATE, TIME and YEAR come as strings, like the two text columns.
    const TFieldType expected[] = {TFieldType::ftNumeric, TFieldType::ftNumeric, TFieldType::ftNumeric,
                                   TFieldType::ftNumeric, TFieldType::ftNumeric, TFieldType::ftDate,
                                   TFieldType::ftString,  TFieldType::ftString,  TFieldType::ftString,
                                   TFieldType::ftString,  TFieldType::ftString,  TFieldType::ftString};
    ASSERT_EQ(fields.Count(), 12);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(fields[i].FieldType, expected[i]) << fields[i].FieldName.toStdString();
    TFieldList untouched;
    // One field is put in beforehand: clearing the list would leave 0, and appending the table's
    // columns would leave 13.
    untouched.Add(std::make_unique<TField>("keep", TFieldType::ftNone));
    EXPECT_TRUE(Db->Select("SELECT * FROM t WHERE i=0", untouched).empty());
    EXPECT_EQ(untouched.Count(), 1) << "a result without rows leaves the list";
}

TEST_F(MysqlResultsTest, ProcedureCallIsDrainedSoTheNextStatementRuns) {
    // A call of this procedure sends two row sets and a closing status. Select returns the first
    // set; the others must be read off too, or the client refuses the next statement as out of
    // sync.
    ASSERT_TRUE(Db->MysqlQuery("CREATE PROCEDURE two() BEGIN SELECT 1; SELECT 2; END"));
    const TMysqlResult rows = Db->Select("CALL two()");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], "1");
    const TMysqlResult next = Db->Select("SELECT 3");
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(next[0][0], "3");
    // An empty log shows that SELECT 3 ran at the first attempt and was not rescued by a retry.
    EXPECT_TRUE(Logged.isEmpty()) << Logged.join('\n').toStdString();
}

TEST_F(MysqlResultsTest, AwkwardTextsRoundTripThroughEscaping) {
    ASSERT_TRUE(Db->MysqlQuery("CREATE TABLE t(id INT, s VARCHAR(40))"));
    // The explicit 9 counts "zero", the zero byte and "byte"; without it the array would end after
    // "zero".
    const QByteArray texts[] = {"\xE9t\xE9", "it's", "back\\slash", QByteArray("zero\0byte", 9),
                                "cr\r\nlf", "ctrl\x1Az", "\x80 euro", "\"double\""};
    int id = 0;
    for (const QByteArray& text : texts) {
        ASSERT_TRUE(Db->MysqlQuery("INSERT INTO t VALUES (" + SqlInteger(++id) + ", " + Db->Quote(text) + ")"));
    }
    // Ids were given out from 1 in array order, so sorting by id makes row i belong to texts[i].
    const TMysqlResult rows = Db->Select("SELECT s, CHAR_LENGTH(s) FROM t ORDER BY id");
    ASSERT_EQ(rows.size(), std::size(texts));
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i][0], texts[i]) << i;
        EXPECT_EQ(rows[i][1].toInt(), texts[i].size()) << "one character per byte in latin1: " << i;
    }
    // The literal is built from Unicode text, yet must match the row stored from the raw byte E9.
    // HEX shows the stored bytes; UTF-8 would give C3A974C3A9.
    const TMysqlResult named = Db->Select("SELECT HEX(s) FROM t WHERE s=" + SqlLiteral(*Db, QString("\u00e9t\u00e9")));
    ASSERT_EQ(named.size(), 1u);
    EXPECT_EQ(named[0][0], "E974E9");
    EXPECT_TRUE(Db->EscapeString("").isEmpty());
    EXPECT_EQ(Db->Quote(""), "''");
}

TEST_F(MysqlResultsTest, EscapingWithoutAConnectionStillEscapes) {
    TMysqlCustom offline;
    EXPECT_EQ(offline.EscapeString("it's \\"), "it\\'s \\\\");
}

TEST_F(MysqlResultsTest, ServerVersionAndVersionTexts) {
    int major = -1, minor = -1, patch = -1;
    ASSERT_TRUE(Db->GetVersion(major, minor, patch));
    // Compares with the part of the server's text before the first hyphen, such as 10.11.6 out of
    // 10.11.6-MariaDB.
    EXPECT_EQ(QString("%1.%2.%3").arg(major).arg(minor).arg(patch),
              Db->GetServerInfo().section('-', 0, 0));
    struct TCase {
        const char* Text;
        bool Parsed;
        int Major, Minor, Patch;
    };
    const TCase cases[] = {{"5.7.33-log", true, 5, 7, 33},
                           {"10.11.6-MariaDB-0+deb12u1", true, 10, 11, 6},
                           {"8.0", false, 1, 2, 3},
                           {"", false, 1, 2, 3}};
    for (const TCase& c : cases) {
        // Presets show that a failed parse writes nothing: "8.0" lacks a patch number, and even
        // major stays 1 instead of becoming 8.
        major = 1, minor = 2, patch = 3;
        EXPECT_EQ(ParseServerVersion(c.Text, major, minor, patch), c.Parsed) << c.Text;
        EXPECT_EQ(major, c.Major) << c.Text;
        EXPECT_EQ(minor, c.Minor) << c.Text;
        EXPECT_EQ(patch, c.Patch) << c.Text;
    }
    TMysqlCustom offline;
    EXPECT_FALSE(offline.GetVersion(major, minor, patch));
}

TEST_F(MysqlResultsTest, DatabaseListHidesTheServiceAndSystemDatabases) {
    Exec("CREATE DATABASE IF NOT EXISTS `MOLTRAX_INFO`");
    Exec("CREATE DATABASE IF NOT EXISTS `MySQL`");
    QStringList list{"stale"};
    Db->GetDbList(list);
    EXPECT_TRUE(list.contains(QString::fromLatin1(DatabaseName)));
    for (const char* hidden : {"MOLTRAX_INFO", "MySQL", "mysql", "information_schema", "performance_schema", "sys"}) {
        EXPECT_FALSE(list.contains(hidden)) << hidden;
    }
    // Hiding affects the list alone: DBExists still finds a hidden database, and it ignores letter
    // case.
    EXPECT_TRUE(Db->DBExists("MOLTRAX_INFO"));
    EXPECT_TRUE(Db->DBExists(QString::fromLatin1(DatabaseName).toUpper()));
    EXPECT_FALSE(Db->DBExists("zt_no_such_database"));
    Exec("DROP DATABASE `MOLTRAX_INFO`");
    Exec("DROP DATABASE `MySQL`");
}

TEST_F(MysqlResultsTest, SelectingADatabaseDescribesItsTables) {
    // A doubled backtick inside a quoted name stands for one, so the column is called we`ird.
    ASSERT_TRUE(Db->MysqlQuery("CREATE TABLE Plates(Id INT, `we``ird` INT)"));
    ASSERT_TRUE(Db->MysqlQuery("CREATE TABLE colonies(x INT)"));
    EXPECT_FALSE(Db->TableExists("plates")) << "the cache is filled when the database is selected";
    // Db selected its database before these tables existed; a new connection selects it now and so
    // describes both.
    TMysqlCustom connection;
    ASSERT_TRUE(connection.Connect("test"));
    QStringList tables;
    connection.GetTableList(tables);
    // Names keep the letter case they were created with, though the lookups below ignore it.
    EXPECT_EQ(tables, QStringList({"Plates", "colonies"}));
    EXPECT_TRUE(connection.TableExists("PLATES"));
    EXPECT_TRUE(connection.FieldExists("plates", "ID"));
    EXPECT_TRUE(connection.FieldExists("plates", "we`ird"));
    // Column x exists only in colonies, so this shows that fields are looked up per table.
    EXPECT_FALSE(connection.FieldExists("plates", "x"));
    EXPECT_FALSE(connection.TableExists("samples"));
    EXPECT_TRUE(connection.AfterConnectDBResult);
    EXPECT_EQ(connection.DescribeTable("we`ird").size(), 0u) << "a quoted name, not a broken statement";
}
