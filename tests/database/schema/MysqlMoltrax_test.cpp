// TMysqlMoltrax on the test server: creating a database through the service
// database, the check at each selection, and the taxonomy pairs.

#include "SchemaTestSupport.h"
#include "database/connection/PrivilegeNames.h"
#include "database/connection/SafeSql.h"
#include "database/schema/ApplicationSchema.h"

namespace zentrel::test {
namespace {

// Works on the test's own database from outside: Table() qualifies each name with DatabaseName, so
// a statement does not depend on which database the connection has selected.
class MysqlMoltraxTest : public TSchemaTest {
protected:
    QByteArray Table(const char* name) { return SqlIdentifier(DatabaseName) + "." + name; }
    // Matches a fragment of any logged line, so a test stays independent of what surrounds the
    // text.
    bool LoggedContaining(const QString& text) const {
        for (const QString& line : Logged) {
            if (line.contains(text)) return true;
        }
        return false;
    }
    // An older application database: a plate table without csr and nothing else.
    void CreateOldPlateTable() {
        // There is no IF NOT EXISTS here, so this works once per test and only on a database
        // without these tables. catalognumber gets its classification columns from
        // CatalogNumberColumns; colony has nothing but its key.
        Exec("CREATE TABLE " + Table("plate") + " (id INT NOT NULL AUTO_INCREMENT PRIMARY KEY, deviceid INT)");
        Exec("CREATE TABLE " + Table("catalognumber") +
             " (id INT NOT NULL AUTO_INCREMENT PRIMARY KEY, name CHAR(80) NOT NULL UNIQUE, " + CatalogNumberColumns +
             ")");
        Exec("CREATE TABLE " + Table("colony") + " (id INT NOT NULL AUTO_INCREMENT PRIMARY KEY)");
    }
};

TEST_F(MysqlMoltraxTest, ServiceDatabaseRefusalStopsCreationWithTheMessage) {
    // The lock must be taken before CreateDB, which calls setaccess in the shared moltrax_info;
    // its constructor also makes that database when the routines are missing.
    TServiceDatabaseLock lock(*Admin);
    // setaccess refuses the server's own databases even to root.
    Moltrax->CreateDB("mysql");
    // Comparing the whole list also proves that one refusal shows exactly one box.
    EXPECT_EQ(Boxes, QStringList{"You can not create database mysql"});
    // The refusal must come before any write: a row left here would be a grant that outlives the
    // test, as TearDown only deletes the rows of users it has recorded.
    EXPECT_EQ(Rows("SELECT count(*) FROM mysql.db WHERE Db='mysql' AND User='root'"), QStringList{"0"});
}

// In mysql.db a database name is a pattern ("_" any character, "%" any
// run). A name created through the service database grants exactly that
// database: "mysq_" must not reach mysql, "lab_1" not labX1; a name holding
// "%" or too long for the table once escaped is refused with the reason.
TEST_F(MysqlMoltraxTest, CreatedNamesGrantExactlyThatDatabase) {
    TServiceDatabaseLock lock(*Admin);
    struct TCase {
        QByteArray name;
        QByteArray neighbour;  // a database the pattern would also match
        bool created;
    };
    const QByteArray underscores = QByteArray(40, '_');
    // Escaping puts a backslash before each underscore, so 40 underscores grow to 80 characters
    // while the Db column of mysql.db holds 64. The plain name would be short enough for a
    // database, which makes the escaped length the only reason for this refusal.
    const TCase cases[] = {{"mysq_", "mysql", true},
                           {"lab_1", "labX1", true},
                           {"a%b", "aXYb", false},
                           {underscores, QByteArray(40, 'u'), false}};
    // Runs before the cases to clear what an interrupted run left, and again after them. The
    // neighbour mysql is the server's own database and must never be dropped here.
    const auto dropAll = [&] {
        for (const TCase& c : cases) {
            Admin->MysqlQuery("DROP DATABASE IF EXISTS " + SqlIdentifier(c.name));
            if (c.neighbour != "mysql") Admin->MysqlQuery("DROP DATABASE IF EXISTS " + SqlIdentifier(c.neighbour));
        }
    };
    dropAll();
    CreateFullAccessUser("zt67full", "pw");
    auto user = ConnectAs("zt67full", "pw");
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name.constData());
        // The neighbour needs a table that surely exists, or the access check below would fail for
        // want of the table and prove nothing. mysql brings its own user table; the others get a
        // table t.
        const QByteArray neighbourTable =
            c.neighbour == "mysql" ? QByteArray("mysql.user") : SqlIdentifier(c.neighbour) + ".t";
        if (c.neighbour != "mysql") {
            Exec("CREATE DATABASE " + SqlIdentifier(c.neighbour));
            Exec("CREATE TABLE " + neighbourTable + " (x INT)");
        }
        // Boxes collects over the whole test, so each case starts from an empty list.
        Boxes.clear();
        user->CreateDB(c.name);
        EXPECT_EQ(Admin->DBExists(QString::fromLatin1(c.name)), c.created);
        if (c.created) {
            EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join('\n').toStdString();
        } else {
            EXPECT_EQ(Boxes, QStringList{GrantNameRefusal(c.name)});
        }
        // The user's own connection reaches the created database, not its neighbour.
        TMysqlCustom own;
        // Declared inside the loop, so every case logs in anew after its own CreateDB and works
        // with the rights as they stand by then.
        ASSERT_TRUE(own.Connect(QString(), Server.Host, "zt67full", "pw", Server.Port));
        own.IgnoreErrors = true;
        if (c.created) {
            // Creating a table shows that the escaped pattern still matches the literal name:
            // `mysq\_` has to open mysq_ itself.
            EXPECT_TRUE(own.MysqlQuery("CREATE TABLE " + SqlIdentifier(c.name) + ".mine (x INT)"))
                << own.LastErrorStr.toStdString();
        }
        // count(*) gives one row even for an empty table, so an empty result can only mean that
        // the statement failed, here for lack of rights.
        EXPECT_TRUE(own.Select("SELECT count(*) FROM " + neighbourTable).empty());
    }
    const QStringList grants = Rows("SHOW GRANTS FOR 'zt67full'@'%'");
    // SHOW GRANTS prints the stored pattern, so the escape is visible: the doubled backslash of
    // the C++ literal searches for `mysq\_`.
    EXPECT_EQ(grants.filter("ON `mysq\\_`.*").size(), 1) << grants.join('\n').toStdString();
    EXPECT_EQ(grants.filter("ON `lab\\_1`.*").size(), 1) << grants.join('\n').toStdString();
    // The closing backquote in the searched text leaves out the global RELOAD and REFERENCES line,
    // which reads "ON *.* TO". What remains is one line for each of the two created databases and
    // one for the service database, so the refused names added none.
    EXPECT_EQ(grants.filter("`.* TO").size(), 3) << grants.join('\n').toStdString();  // and moltrax_info
    // After C++ unescaping the pattern is '%\%%', which means a literal percent sign anywhere in
    // the name. The count is not limited to this test's user.
    EXPECT_EQ(Rows("SELECT count(*) FROM mysql.db WHERE Db LIKE '%\\%%'"), QStringList{"0"});
    dropAll();
}

// The function itself escapes: a user calling it directly gains no pattern.
TEST_F(MysqlMoltraxTest, SetaccessCalledDirectlyWritesTheEscapedName) {
    TServiceDatabaseLock lock(*Admin);
    // A leftover mysq_ would spoil the first case, because setaccess refuses an ordinary user a
    // database that already exists.
    Admin->MysqlQuery("DROP DATABASE IF EXISTS `mysq_`");
    CreateFullAccessUser("zt67direct", "pw");
    const QByteArray longUser(200, 'u');
    auto user = ConnectAs("zt67direct", "pw");
    // The calls below name setaccess without a database, so moltrax_info has to be the selected
    // one.
    user->MysqlQuery("use moltrax_info");
    struct TCase {
        QByteArray database;
        QByteArray user;
        const char* answer;
    };
    // An answer of "1" means the grant was written, "0" that it was refused. Calling the function
    // directly shows that these refusals do not depend on checks made by CreateDB.
    const TCase cases[] = {{"mysq_", "zt67direct", "1"}, {QByteArray(40, '_'), "zt67direct", "0"},
                           {"a%b", "zt67direct", "0"}};
    for (const TCase& c : cases) {
        const TMysqlResult answer = user->Select("select setaccess('%'," + SqlLiteral(*user, c.database) + "," +
                                                 SqlLiteral(*user, c.user) + ")");
        ASSERT_FALSE(answer.empty()) << c.database.constData();
        EXPECT_EQ(answer[0][0], c.answer) << c.database.constData();
    }
    // A user name longer than the server's column is refused, not truncated (root may name anyone).
    Admin->MysqlQuery("use moltrax_info");
    // The database name zt67x is short and holds no wildcard, so the 200-character user name is
    // what decides the answer.
    const TMysqlResult tooLong = Admin->Select("select setaccess('%','zt67x'," + SqlLiteral(*Admin, longUser) + ")");
    ASSERT_FALSE(tooLong.empty()) << Admin->LastErrorStr.toStdString();
    EXPECT_EQ(tooLong[0][0], "0");
    // Of the three calls only the first may leave a row, and it must hold the escaped name. The
    // moltrax_info row is left out because CreateFullAccessUser grants EXECUTE there.
    EXPECT_EQ(Rows("SELECT Db FROM mysql.db WHERE User='zt67direct' AND Db<>'moltrax_info'"),
              QStringList{"mysq\\_"});
}

TEST_F(MysqlMoltraxTest, NameWithAQuoteReachesSetaccessAsOneLiteral) {
    // The quote ends up inside the name, which goes into setaccess as a string and into CREATE
    // DATABASE as an identifier, and each needs its own quoting.
    const QByteArray name = ExtraDatabase("q'x");
    {
        // Only CreateDB needs the shared database; the checks after this block look at rows of
        // this test's own name, so other processes need not wait for them.
        TServiceDatabaseLock lock(*Admin);
        Moltrax->CreateDB(name);
    }
    EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join('\n').toStdString();
    // The row is looked up by GrantPattern, not by the plain name, because ExtraDatabase puts an
    // underscore into each name and the table holds it escaped.
    EXPECT_EQ(Rows("SELECT User,Host,Alter_priv FROM mysql.db WHERE Db=" + SqlLiteral(*Admin, GrantPattern(name))),
              QStringList{"root|%|Y"});
    EXPECT_TRUE(Admin->DBExists(QString::fromLatin1(name)));
    // Dropping a database leaves its rows in mysql.db, and TearDown deletes rows only for users
    // made by the test. This one belongs to root, so it has to go here.
    Exec("DELETE FROM mysql.db WHERE Db=" + SqlLiteral(*Admin, GrantPattern(name)));
}

TEST_F(MysqlMoltraxTest, FullAccessUserCreatesItsOwnDatabaseOnly) {
    TServiceDatabaseLock lock(*Admin);
    // The quote in the password makes CREATE USER depend on correct escaping, and the login below
    // confirms that the same password arrived.
    CreateFullAccessUser("zt35full", "pw'1");
    CreateFullAccessUser("zt35other", "pw2");
    auto user = ConnectAs("zt35full", "pw'1");
    const QByteArray own = ExtraDatabase("own");
    user->CreateDB(own);
    EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join('\n').toStdString();
    // CreateDB does not select what it creates, so the new database is chosen here, which also
    // runs the check behind AfterConnectDBResult.
    user->SetDBName(own);
    ASSERT_TRUE(user->ConnectedToDB());
    EXPECT_TRUE(user->AfterConnectDBResult);
    EXPECT_TRUE(user->MysqlQuery("INSERT INTO plate SET name='p1'"));
    EXPECT_EQ(user->Select("SELECT name FROM plate").size(), 1u);

    struct TCase {
        const char* what;
        QByteArray database;
        QByteArray user;
    };
    // Each case has one reason to be refused. ExtraDatabase only reserves a name and creates
    // nothing, so in the first case the foreign user is the reason and not an existing database.
    const TCase refused[] = {{"another user's name", ExtraDatabase("oth"), "zt35other"},
                             {"an existing database", DatabaseName, "zt35full"},
                             {"the server's own database", "mysql", "zt35full"},
                             {"a pattern of every database", "%", "zt35full"}};
    user->MysqlQuery("use moltrax_info");
    for (const TCase& c : refused) {
        const TMysqlResult answer = user->Select("select setaccess('%'," + SqlLiteral(*user, c.database) + "," +
                                                 SqlLiteral(*user, c.user) + ")");
        ASSERT_FALSE(answer.empty()) << c.what;
        EXPECT_EQ(answer[0][0], "0") << c.what;
    }
    // The same refusal seen through CreateDB: the "0" from setaccess becomes a message box.
    Boxes.clear();
    user->CreateDB(DatabaseName);
    EXPECT_EQ(Boxes, QStringList{"You can not create database " + QString::fromLatin1(DatabaseName)});
}

TEST_F(MysqlMoltraxTest, CloudHostNeedsNoServiceDatabase) {
    // A user with the right to create databases but none on the service
    // database: on the cloud host creation goes without it.
    CreateFullAccessUser("zt35cloud", "pw");
    // Without EXECUTE the user has no right left on moltrax_info, so a creation that still went
    // through setaccess would fail.
    Exec("REVOKE EXECUTE ON moltrax_info.* FROM 'zt35cloud'@'%'");
    const QByteArray name = ExtraDatabase("cloud");
    // No setaccess call will write a grant here, so the rights are given beforehand; MySQL accepts
    // a grant on a database that does not exist yet.
    Exec("GRANT ALL PRIVILEGES ON " + SqlIdentifier(name) + ".* TO 'zt35cloud'@'%'");
    // fHost is out of reach from outside the class, hence the subclass. It is changed only after
    // Connect, so the open connection stays on the test server while Amazon() sees the cloud host
    // name.
    class TCloudConnection : public TMysqlMoltrax {
    public:
        void MoveToCloud() { fHost = "zentrel.rds.amazonaws.com"; }
    } cloud;
    ASSERT_TRUE(cloud.Connect(QString(), Server.Host, "zt35cloud", "pw", Server.Port));
    cloud.MoveToCloud();
    ASSERT_TRUE(cloud.Amazon());
    cloud.CreateDB(name);
    EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join('\n').toStdString();
    EXPECT_FALSE(LoggedContaining("moltrax_info")) << Logged.join('\n').toStdString();
    EXPECT_FALSE(LoggedContaining("setaccess"));
    // information_schema.tables counts views as well as tables, so this number has to follow any
    // table or view added to or removed from the schema.
    EXPECT_EQ(Rows("SELECT count(*) FROM information_schema.tables WHERE table_schema=" + SqlLiteral(*Admin, name)),
              QStringList{"25"});
}

TEST_F(MysqlMoltraxTest, CreateDBLeavesTheConnectionOnItsDatabase) {
    CreateApplicationDatabase();
    const QByteArray other = ExtraDatabase("next");
    {
        TServiceDatabaseLock lock(*Admin);
        Moltrax->CreateDB(other);
    }
    // DBName() is what the object believes and SELECT DATABASE() what the server has selected.
    // Both are checked, since a creation that switched databases without switching back could
    // leave the two apart.
    EXPECT_EQ(Moltrax->DBName(), DatabaseName);
    EXPECT_EQ(Moltrax->Select("SELECT DATABASE()").at(0).at(0), DatabaseName);
}

TEST_F(MysqlMoltraxTest, DatabaseWithoutPlateIsAlienAndGetsNothing) {
    // The test's database is still empty, so it has no plate table by which to know it as an
    // application database.
    Moltrax->SetDBName(DatabaseName);
    EXPECT_FALSE(Moltrax->AfterConnectDBResult);
    EXPECT_TRUE(LoggedContaining("Warning: \"" + QString::fromLatin1(DatabaseName) + "\" is an alien one"));
    // The check must refuse before it adds anything: taxonomy and appendix, which an older
    // database receives, may not appear in a foreign one.
    EXPECT_TRUE(Rows("SHOW TABLES FROM " + SqlIdentifier(DatabaseName)).isEmpty());
}

TEST_F(MysqlMoltraxTest, OlderDatabaseIsWarnedAboutAndGetsTaxonomyAndAppendix) {
    CreateOldPlateTable();
    Exec("INSERT INTO " + Table("catalognumber") + " SET name='NA'");
    Exec("INSERT INTO " + Table("catalognumber") +
         " SET name='ATCC 1',genusid=3,speciesid=4,subspeciesid=1,serotypeid=1,pathotypeid=1,resistanceid=1,"
         "pathogenicityid=1");
    // With NA gone, ATCC 1 is the only row from which taxonomy pairs can come.
    Exec("DELETE FROM " + Table("catalognumber") + " WHERE name='NA'");
    Moltrax->SetDBName(DatabaseName);
    // An old format is only warned about; the selection still succeeds, unlike that of an alien
    // database.
    EXPECT_TRUE(Moltrax->AfterConnectDBResult);
    EXPECT_TRUE(LoggedContaining("Warning: The database: \"" + QString::fromLatin1(DatabaseName) +
                                 "\" has an old format! Update it!"));
    // Neighbouring ids of the row form the pairs, so seven columns give six ranks: rank 1 is
    // genusid 3 with speciesid 4, rank 2 is speciesid 4 with subspeciesid 1, and the rest pair 1
    // with 1. The column name is quoted because RANK is a reserved word on newer MySQL servers.
    EXPECT_EQ(Rows("SELECT `rank`,master,slave FROM " + Table("taxonomy") + " ORDER BY `rank`"),
              (QStringList{"1|3|4", "2|4|1", "3|1|1", "4|1|1", "5|1|1", "6|1|1"}));
    EXPECT_EQ(Rows("SHOW TABLES FROM " + SqlIdentifier(DatabaseName) + " LIKE 'appendix'"), QStringList{"appendix"});
}

TEST_F(MysqlMoltraxTest, CatalogNumberWithAnEmptyCellGivesNoPair) {
    CreateOldPlateTable();
    Exec("INSERT INTO " + Table("catalognumber") + " SET name='x',genusid=2,speciesid=NULL");
    Moltrax->SetDBName(DatabaseName);
    // speciesid is the slave of rank 1 and the master of rank 2, so one NULL removes both pairs,
    // and genusid 2 shows up nowhere. Ranks 3 to 6 do not involve it and remain.
    EXPECT_EQ(Rows("SELECT `rank`,master,slave FROM " + Table("taxonomy") + " ORDER BY `rank`"),
              (QStringList{"3|1|1", "4|1|1", "5|1|1", "6|1|1"}));
}

TEST_F(MysqlMoltraxTest, CurrentDatabaseGivesNoWarning) {
    CreateApplicationDatabase();
    EXPECT_TRUE(Moltrax->AfterConnectDBResult);
    // The bare word covers the alien warning as well as the old-format one.
    EXPECT_FALSE(LoggedContaining("Warning"));
}

TEST_F(MysqlMoltraxTest, TaxonomyPairsAndLists) {
    CreateApplicationDatabase();
    // The three names get the ids 2, 3 and 4 in this order, since id 1 is already taken in a new
    // database; the links and lists below rely on that.
    for (const char* name : {"coli", "aureus", "albus"}) Moltrax->SaveListItem("species", QString(name));
    EXPECT_TRUE(Moltrax->AddTaxonomyLink("1", "5", "3"));
    // Adding a pair again succeeds without a second row, so the count below is 2, for the slaves 3
    // and 2.
    EXPECT_TRUE(Moltrax->AddTaxonomyLink("1", "5", "3"));
    EXPECT_TRUE(Moltrax->AddTaxonomyLink("1", "5", "2"));
    EXPECT_TRUE(Moltrax->AddTaxonomyLink("1", "6", "4"));
    EXPECT_EQ(Rows("SELECT count(*) FROM " + Table("taxonomy") + " WHERE `rank`=1 AND master=5"), QStringList{"2"});
    // Not numbers: nothing is sent.
    EXPECT_FALSE(Moltrax->AddTaxonomyLink("1", "1) OR (1", "2"));
    EXPECT_FALSE(Moltrax->AddTaxonomyLink("1", "", "2"));

    TListItems list;
    Moltrax->GetTaxonomyList(list, 2, 5);
    EXPECT_TRUE(list.empty());
    Moltrax->GetTaxonomyList(list, 1, 5);
    // The pair with 3 was added before the one with 2, yet coli comes first: the list does not
    // follow the order of adding.
    EXPECT_EQ(list, (TListItems{{"coli", 2}, {"aureus", 3}}));
    // A pair whose row is missing from the list: an empty name with id 0.
    EXPECT_TRUE(Moltrax->AddTaxonomyLink("1", "7", "99"));
    Moltrax->GetTaxonomyList(list, 1, 6);
    EXPECT_EQ(list, (TListItems{{"albus", 4}, {"", 0}}));
    // Ranks run from 1 to 6, so these lie just outside or below zero. The list is still filled
    // from the call before, so an empty one also shows that it is cleared for a bad rank.
    for (const int rank : {0, 7, -1}) {
        Moltrax->GetTaxonomyList(list, rank, 1);
        EXPECT_TRUE(list.empty()) << rank;
    }
}

TEST_F(MysqlMoltraxTest, DeletingAPlateDeletesItsColoniesAppendixAndClassRows) {
    CreateApplicationDatabase();
    Exec("INSERT INTO " + Table("plate") + " (id,name) VALUES (1,'a'),(2,'b')");
    Exec("INSERT INTO " + Table("colony") + " (id,plateid) VALUES (10,1),(11,1),(12,2)");
    Exec("INSERT INTO " + Table("appendix") + " (colonyid) VALUES (10),(11),(12)");
    Exec("INSERT INTO " + Table("class") + " (id,name) VALUES (1,'c')");
    Exec("INSERT INTO " + Table("class_plate") + " (classid,plateid) VALUES (1,1),(1,2)");
    // The only DELETE sent. Plate 1 owns colonies 10 and 11, and appendix rows hang on colonies
    // rather than plates, so the schema itself has to carry the deletion over two steps.
    Exec("DELETE FROM " + Table("plate") + " WHERE id=1");
    EXPECT_EQ(Rows("SELECT id FROM " + Table("colony")), QStringList{"12"});
    EXPECT_EQ(Rows("SELECT colonyid FROM " + Table("appendix")), QStringList{"12"});
    EXPECT_EQ(Rows("SELECT plateid FROM " + Table("class_plate")), QStringList{"2"});
}

}  // namespace
}  // namespace zentrel::test
