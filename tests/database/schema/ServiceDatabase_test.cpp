// The service database made by "Init" on the test server.

#include "SchemaTestSupport.h"
#include "database/connection/PrivilegeNames.h"
#include "database/connection/SafeSql.h"
#include "database/schema/ServiceDatabase.h"

namespace zentrel::test {
namespace {

class ServiceDatabaseTest : public TSchemaTest {
protected:
    // Lists tables first, then routines by name with definer and security type, so one comparison
    // covers both what exists and with whose rights it runs.
    QStringList Objects() {
        QStringList objects = Rows("SELECT table_name FROM information_schema.tables WHERE table_schema='moltrax_info'");
        objects << Rows("SELECT routine_name,routine_type,definer,security_type FROM information_schema.routines "
                        "WHERE routine_schema='moltrax_info' ORDER BY routine_name");
        return objects;
    }
};

class TCloudConnection : public TMysqlCustom {
public:
    // Changes the host name only, after connecting, so the statements still run on the test
    // server.
    void MoveToCloud() { fHost = "zentrel.rds.amazonaws.com"; }
};

TEST_F(ServiceDatabaseTest, InitMakesTheTableTheFunctionAndTheProcedure) {
    TServiceDatabaseLock lock(*Admin);
    // A table that must be gone afterwards, as Init drops the whole database before it makes it
    // again.
    Exec("CREATE TABLE moltrax_info.leftover (x INT)");
    ASSERT_TRUE(InitServiceDatabase(*Admin));
    // DEFINER means the function runs with root's rights, which is how a user holding only EXECUTE
    // can have a grant written.
    EXPECT_EQ(Objects(), (QStringList{"db", "setaccess|FUNCTION|root@localhost|DEFINER",
                                      "showinnodbstatus|PROCEDURE|root@localhost|DEFINER"}));
    EXPECT_EQ(Rows("SELECT column_name,column_type,is_nullable FROM information_schema.columns "
                   "WHERE table_schema='moltrax_info' AND table_name='db' ORDER BY ordinal_position"),
              (QStringList{"host|char(60)|YES", "name|char(64)|NO", "user|char(16)|NO"}));
    // The procedure answers in one statement; MariaDB keeps no such counter.
    const TMysqlResult status = Admin->Select("CALL moltrax_info.showinnodbstatus()");
    EXPECT_LE(status.size(), 1u);
    // A CALL sends a closing status after its rows. If Select left that unread, the next statement
    // on this connection would fail as out of sync.
    EXPECT_TRUE(Admin->MysqlQuery("SELECT 1"));
}

TEST_F(ServiceDatabaseTest, InitOnTheCloudHostMakesTheTableOnly) {
    TServiceDatabaseLock lock(*Admin);
    TCloudConnection cloud;
    ASSERT_TRUE(cloud.Connect(QString(), Server.Host, Server.User, Server.Password, Server.Port));
    cloud.MoveToCloud();
    EXPECT_TRUE(InitServiceDatabase(cloud));
    EXPECT_EQ(Objects(), QStringList{"db"});
    // The cloud variant has removed the routines that other test processes need, so the full
    // database is restored while the lock is still held.
    ASSERT_TRUE(InitServiceDatabase(*Admin));
}

TEST_F(ServiceDatabaseTest, StatementsInTheirOrder) {
    const std::vector<QByteArray> cloud = ServiceDatabaseStatements(true);
    const std::vector<QByteArray> first{"drop database if exists moltrax_info", "create database moltrax_info",
                                        "use moltrax_info",
                                        "create table db (host char(60), name char(64) not null, user char(16) not null)"};
    EXPECT_EQ(cloud, first);
    const std::vector<QByteArray> all = ServiceDatabaseStatements(false);
    ASSERT_EQ(all.size(), 6u);
    // The cloud list has to be an exact beginning of the full one, which only adds the two
    // routines, the function before the procedure.
    EXPECT_TRUE(std::equal(first.begin(), first.end(), all.begin()));
    EXPECT_TRUE(all[4].startsWith("create definer='root'@'localhost' function setaccess("));
    EXPECT_EQ(all[5], "create definer='root'@'localhost' procedure showinnodbstatus() begin SHOW GLOBAL STATUS "
                      "LIKE 'innodb_rows_inserted'; end");
}

TEST_F(ServiceDatabaseTest, RootMayGrantAnyUserOnAnExistingDatabase) {
    TServiceDatabaseLock lock(*Admin);
    CreateFullAccessUser("zt35grant", "pw");
    Admin->MysqlQuery("use moltrax_info");
    struct TCase {
        QByteArray database;
        const char* answer;
    };
    // The repeated name shows that a second grant is accepted too. Names of the server and of the
    // service database are refused whatever their case, and "a%" because it is a pattern.
    const TCase cases[] = {{DatabaseName, "1"}, {DatabaseName, "1"}, {"sys", "0"}, {"MOLTRAX_INFO", "0"},
                           {"performance_schema", "0"}, {"information_schema", "0"}, {"a%", "0"}};
    for (const TCase& c : cases) {
        const TMysqlResult answer =
            Admin->Select("select setaccess('%'," + SqlLiteral(*Admin, c.database) + ",'zt35grant')");
        ASSERT_FALSE(answer.empty()) << c.database.constData();
        EXPECT_EQ(answer[0][0], c.answer) << c.database.constData();
    }
    // Two accepted calls leave one row. Nine rights are Y, while Grant_priv and Execute_priv stay
    // N, so the user can work in the database but cannot pass its rights on.
    EXPECT_EQ(Rows("SELECT Db,Select_priv,Insert_priv,Update_priv,Delete_priv,Create_priv,Drop_priv,Alter_priv,"
                   "Create_view_priv,References_priv,Grant_priv,Execute_priv FROM mysql.db WHERE User='zt35grant' AND Db<>'moltrax_info'"),
              QStringList{QString::fromLatin1(GrantPattern(DatabaseName)) + "|Y|Y|Y|Y|Y|Y|Y|Y|Y|N|N"});
}

}  // namespace
}  // namespace zentrel::test
