/*
 * Drives the manager window against a real server as an operator would, by filling its fields and
 * calling its button handlers, and then checks the outcome over the separate connection Admin. The
 * fixture answers message boxes through a hook and keeps their texts in Boxes, while Logged holds
 * the log lines. Most tests follow one path: make accounts or databases, Connect, Select a user or
 * Check databases, run a command, and read the server's tables back. Accounts belong to the whole
 * server and not to the test's database, so names go through User, which has them dropped at the
 * end.
 */
#include "database/admin/UManager.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QBuffer>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTest>

#include "../schema/SchemaTestSupport.h"
#include "../windows/WindowsTestSupport.h"
#include "core/services/DefaultIniFile.h"
#include "database/connection/BlobImages.h"
#include "database/connection/PrivilegeNames.h"
#include "database/connection/SafeSql.h"
#include "database/schema/MysqlMoltrax.h"
#include "database/schema/ServiceDatabase.h"
#include "database/servers/Servers.h"
#include "platform/AnsiCodec.h"

namespace zentrel::test {
namespace {

QStringList Checked(const QListWidget& list) {
    QStringList names;
    for (int i = 0; i < list.count(); ++i)
        if (list.item(i)->checkState() == Qt::Checked) names << list.item(i)->text();
    return names;
}

QStringList Texts(const QListWidget& list) {
    QStringList names;
    for (int i = 0; i < list.count(); ++i) names << list.item(i)->text();
    return names;
}

// Ticks the box of a listed database without running a command. The assertion leaves only this
// helper when the name is not listed; the calling test goes on, already marked as failed.
void Check(QListWidget& list, const QByteArray& name) {
    const auto found = list.findItems(QString::fromLatin1(name), Qt::MatchExactly);
    ASSERT_FALSE(found.isEmpty()) << name.constData();
    found.first()->setCheckState(Qt::Checked);
}

// Makes a square image with a diagonal grey ramp, encoded in the given format. The mask wraps the
// sum into a byte: in a 700 pixel image the last corner is 699 + 699 = 1398, which becomes 118.
// The same arguments give the same pixels, so a test can choose size and format alone.
QByteArray ImageBytes(int size, const char* format) {
    QImage image(size, size, QImage::Format_Grayscale8);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) image.scanLine(y)[x] = static_cast<uchar>((x + y) & 0xFF);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A connection to the test server that counts as the cloud host.
class TCloudMoltrax : public TMysqlMoltrax {
public:
    // Changes only the stored host name. The open session stays with the test server, so the
    // statements sent afterwards still run there.
    void MoveToCloud() { fHost = "zentrel.rds.amazonaws.com"; }
};

// Holds the window under test, the accounts to remove, and helpers in two groups: those that
// operate the window and those that read the server's tables through Admin or log in anew. Reading
// back on another connection shows what the server stored, whatever the window displays.
class ManagerTest : public TWindowsDbTest {
protected:
    void SetUp() override {
        TWindowsDbTest::SetUp();
        // An ASSERT that fails in the base SetUp leaves only that function, so the failure must be
        // asked for here before the window is made.
        if (HasFatalFailure()) return;
        // Records each box and answers Yes where Yes is offered, otherwise OK. Confirmations are
        // thus accepted at once, and no box waits for an operator.
        SetDialogHook({[this](const TMessageBoxRequest& r) {
                           Boxes << r.Text;
                           return r.Buttons & mbYes ? mrYes : mrOk;
                       },
                       {}});
        Window = std::make_unique<TManager>();
    }
    void TearDown() override {
        // The window goes first, and its connection with it, while the base fixture's set-up still
        // stands.
        Window.reset();
        for (const QByteArray& user : Users) {
            Admin->MysqlQuery("DROP USER IF EXISTS " + SqlLiteral(*Admin, user) + "@'%'");
            // Removes database rows still stored under the name, such as those a test inserted by
            // hand. Both statements bypass Exec, so a failure in cleaning up does not fail the
            // test.
            Admin->MysqlQuery("DELETE FROM mysql.db WHERE User=" + SqlLiteral(*Admin, user));
        }
        TWindowsDbTest::TearDown();
    }
    void Connect(const QString& password) {
        Window->Host->setEditText(Server.Host);
        Window->Port->setText(Port());
        Window->RootPassword->setText(password);
        Window->ConnectBtnClick();
    }
    void Connect() { Connect(Server.Password); }
    // Connects as root, then lets the window's connection count as the cloud host.
    void ConnectToCloud() {
        // The order counts: the connection is replaced before logging in and renamed after it. The
        // login therefore goes to the test server, and only the later choices made by host name
        // see the cloud. The reference stays valid because the move hands over ownership, not the
        // object.
        auto cloud = std::make_unique<TCloudMoltrax>();
        TCloudMoltrax& connection = *cloud;
        Window->Connection = std::move(cloud);
        Connect();
        connection.MoveToCloud();
        ASSERT_TRUE(Window->Connection->Amazon());
    }
    // A user name of this test, dropped after it.
    QByteArray User(const QByteArray& name) {
        Users.push_back(name);
        Admin->MysqlQuery("DROP USER IF EXISTS " + SqlLiteral(*Admin, name) + "@'%'");
        return name;
    }
    // Fills name and password and presses one of the two create buttons; fullAccess picks the one
    // that also gives the global grants.
    void Create(const QString& name, const QString& password, bool fullAccess = false) {
        Window->NewUser->setText(name);
        Window->Password->setText(password);
        fullAccess ? Window->CreateNewRWUserClick() : Window->CreateUserBtnClick();
    }
    void Select(const QByteArray& user) {
        // An unknown name gives a null item from value(0), which clears the selection and fails
        // the assertion below. Selecting does not load the user's grants; tests that need them
        // call UserListClick next.
        Window->UserList->setCurrentItem(Window->UserList->findItems(QString::fromLatin1(user), Qt::MatchExactly).value(0));
        ASSERT_NE(Window->UserList->currentItem(), nullptr) << user.constData();
    }
    int Accounts(const QByteArray& user) {
        return Rows("SELECT count(*) FROM mysql.user WHERE User=" + SqlLiteral(*Admin, user)).value(0).toInt();
    }
    bool LogsIn(const QByteArray& user, const QByteArray& password) {
        // A fresh connection for each attempt, so the server checks name and password anew; it
        // closes on return.
        TMysqlCustom trial;
        return trial.Connect(QString(), Server.Host, FromAnsi(user), FromAnsi(password), Server.Port);
    }
    // The databases the user's rows of mysql.db stand for (their patterns read back as names).
    QStringList DbRows(const QByteArray& user) {
        QStringList rows;
        // A row reads "name|Select|Delete": "abc|Y|N" is a database that may be read but not
        // deleted from.
        for (const TMysqlRow& row : Admin->Select("SELECT Db,Select_priv,Delete_priv FROM mysql.db WHERE User=" +
                                                  SqlLiteral(*Admin, user) + " ORDER BY Db"))
            rows << QString::fromLatin1(GrantPatternName(row[0]) + "|" + row[1] + "|" + row[2]);
        // Sorted again because the server ordered the escaped patterns, and a backslash before "_"
        // can place a name differently from its plain form.
        rows.sort();
        return rows;
    }
    // Whether a user, over a connection of its own, reads table t of a database.
    bool Reads(const QByteArray& user, const QByteArray& password, const QByteArray& database) {
        TMysqlCustom own;
        EXPECT_TRUE(own.Connect(QString(), Server.Host, FromAnsi(user), FromAnsi(password), Server.Port));
        // A refusal is an expected outcome here, so errors are silenced, but only once the login
        // has succeeded.
        own.IgnoreErrors = true;
        // count(*) returns one row even for an empty table, so an empty result means that the
        // statement was refused.
        return !own.Select("SELECT count(*) FROM " + SqlIdentifier(database) + ".t").empty();
    }
    QByteArray NewDatabase(const QByteArray& suffix) {
        const QByteArray name = ExtraDatabase(suffix);
        Exec("CREATE DATABASE " + SqlIdentifier(name));
        return name;
    }
    QByteArray CopyColonyTable(const QByteArray& suffix) {
        const QByteArray name = NewDatabase(suffix);
        // LIKE copies the table's definition without its rows, so the new database starts with no
        // colonies.
        Exec("CREATE TABLE " + SqlIdentifier(name) + ".colony LIKE " + SqlIdentifier(DatabaseName) + ".colony");
        return name;
    }
    // Inserts one colony and returns its id, read back as the greatest one; this holds while the
    // test alone inserts and ids grow. The image is binary and is escaped, but the thumb goes in
    // as given, so it must be plain text. Without a thumb the column is NULL, which marks a colony
    // as still to be done.
    int Colony(const QByteArray& database, const QByteArray& format, const QByteArray& image,
               const QByteArray& thumb = {}) {
        const QByteArray table = SqlIdentifier(database) + ".colony";
        Exec("INSERT INTO " + table + " (name,imageformat,image,thumb) VALUES ('c','" + format + "','" +
             Admin->EscapeString(image) + "'," + (thumb.isEmpty() ? QByteArray("NULL") : "'" + thumb + "'") + ")");
        return Rows("SELECT max(id) FROM " + table).value(0).toInt();
    }
    QByteArray ColonyCell(const QByteArray& database, const QByteArray& column, int id) {
        const TMysqlResult rows = Admin->Select("SELECT " + column + " FROM " + SqlIdentifier(database) +
                                                ".colony WHERE id=" + SqlInteger(id));
        return rows.empty() ? QByteArray("<none>") : rows[0][0];
    }
    int WithThumb(const QByteArray& database) {
        return Rows("SELECT count(*) FROM " + SqlIdentifier(database) + ".colony WHERE thumb IS NOT NULL")
            .value(0)
            .toInt();
    }

    std::unique_ptr<TManager> Window;
    std::vector<QByteArray> Users;
};

TEST(PasswordExpireNever, EachVersionNumberIsComparedByItself) {
    struct Case {
        int major, minor, patch;
        bool expected;
    };
    // The expected values fit a test of each number against 5, 7 and 4 separately. So 10.11.6
    // passes, while 8.0.36 fails on its minor number 0 and 10.11.2 on its patch number 2, although
    // both come after 5.7.4 as whole versions.
    const Case cases[] = {{5, 7, 4, true}, {10, 11, 6, true}, {8, 0, 36, false},
                          {10, 6, 12, false}, {10, 11, 2, false}, {5, 7, 3, false}};
    for (const Case& c : cases)
        EXPECT_EQ(TakesPasswordExpireNever(c.major, c.minor, c.patch), c.expected)
            << c.major << "." << c.minor << "." << c.patch;
}

TEST_F(ManagerTest, ExecuteListsEachHostOnceAndEmptiesTheLists) {
    MainIniFile().WriteString("Manager", "DefaultHost", "127.0.0.1");
    Servers().Add("db.example", "3306", "root", "x", "");
    Connect();
    // Makes sure that the lists hold something, or finding them empty at the end would prove
    // nothing.
    ASSERT_GT(Window->UserList->count() + Window->ReadOnlyList->count(), 0);
    Servers().SetSelected(DatabaseNick());
    // Closes the window as soon as it is shown, so that Execute returns. It is run twice to show
    // that the host list is built anew and not extended.
    Window->Shown = [](TManager& w) { w.CloseBtnClick(); };
    Window->Execute();
    Window->Execute();
    EXPECT_EQ(Window->DBLabel->text(), DatabaseNick());
    QStringList hosts;
    for (int i = 0; i < Window->Host->count(); ++i) hosts << Window->Host->itemText(i);
    EXPECT_EQ(hosts, QStringList({"127.0.0.1", "db.example"}));
    EXPECT_EQ(Window->UserList->count(), 0);
    EXPECT_EQ(Window->ReadOnlyList->count(), 0);
    EXPECT_EQ(Window->FullAccessList->count(), 0);
    EXPECT_FALSE(Window->Connection->Connected());
    EXPECT_TRUE(Window->DBLabel->isHidden());
    EXPECT_FALSE(Window->Rehash->isEnabled());
}

TEST_F(ManagerTest, HostChangePresetsTheStoredAdministratorPassword) {
    SetManagerAdminPassword("s3cret");
    // The stored text differs from the password, yet the window below gets the password back, so
    // the setting is encoded on writing and decoded on reading.
    EXPECT_NE(MainIniFile().ReadString("Manager", "AdminPassword", ""), "s3cret");
    // The settings file holds the preset: owner-only.
    struct stat status {};
    ASSERT_EQ(stat(QFile::encodeName(MainIniFile().FileName()).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    // Editing the host is what fills in the password; nothing else is called between the two.
    Window->Host->setEditText("somewhere");
    EXPECT_EQ(Window->RootPassword->text(), "s3cret");
    EXPECT_EQ(Window->RootPassword->echoMode(), QLineEdit::Password);
}

TEST_F(ManagerTest, ConnectFailuresShowTheirMessage) {
    Connect("wrong");
    EXPECT_TRUE(Boxes.contains("Cannot connect to server"));
    EXPECT_EQ(Window->ReadOnlyList->count(), 0);
    Boxes.clear();
    Window->Port->setText("abc");
    Window->ConnectBtnClick();
    // The list is compared as a whole: a bad port number must end the command, with no message
    // about a failed connection after it.
    EXPECT_EQ(Boxes, QStringList({"'abc' is not a valid integer value"}));
}

TEST_F(ManagerTest, ConnectListsTheServersDatabasesAndUsers) {
    User("mgr_listed");
    Exec("CREATE USER 'mgr_listed'@'%' IDENTIFIED BY 'x'");
    Connect();
    QStringList databases;
    Window->Connection->GetDbList(databases);
    // Other tests make and drop their databases on the same server meanwhile.
    const auto steady = [this](QStringList names) {
        names.removeIf([this](const QString& name) {
            return name.startsWith("zt_") && name != QString::fromLatin1(DatabaseName);
        });
        return names;
    };
    EXPECT_EQ(steady(Texts(*Window->ReadOnlyList)), steady(databases));
    EXPECT_EQ(steady(Texts(*Window->FullAccessList)), steady(databases));
    EXPECT_TRUE(Texts(*Window->ReadOnlyList).contains(QString::fromLatin1(DatabaseName)));
    EXPECT_EQ(Window->ConnectionPort, Server.Port);
    const QStringList users = Texts(*Window->UserList);
    EXPECT_TRUE(users.contains("mgr_listed"));
    // Compared without regard to case, so that a system account cannot slip through in another
    // spelling. The empty entry stands for an account without a name.
    for (const char* hidden : {"root", "mariadb.sys", "mysql", "PUBLIC", ""})
        EXPECT_FALSE(users.contains(hidden, Qt::CaseInsensitive)) << hidden;
}

TEST_F(ManagerTest, CreatesTheUserWithoutSurroundingBlanks) {
    User("mgr_u1");
    Connect();
    Create(" mgr_u1 ", "pw1");
    EXPECT_EQ(Accounts("mgr_u1"), 1);
    EXPECT_TRUE(Texts(*Window->UserList).contains("mgr_u1"));
    EXPECT_TRUE(LogsIn("mgr_u1", "pw1"));
    EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join("\n").toStdString();
}

TEST_F(ManagerTest, RefusedNamesCreateNothingAndGrantNothing) {
    User("mgr_taken");
    Exec("CREATE USER 'mgr_taken'@'%' IDENTIFIED BY 'x'");
    User("mgr_nopw");
    Connect();
    struct Case {
        QString name, password;
        QString shown;
    };
    // One case for each reason to refuse: the reserved name in another case, a name that is empty
    // once trimmed (hence the empty quotes in the message), a name already taken, and a missing
    // password. Both create buttons must refuse all four.
    const Case cases[] = {{"ROOT", "pw", "ROOT"},
                          {"  ", "pw", ""},
                          {"mgr_taken", "pw", "mgr_taken"},
                          {"mgr_nopw", "", "mgr_nopw"}};
    for (const bool fullAccess : {false, true}) {
        for (const Case& c : cases) {
            Boxes.clear();
            Logged.clear();
            Create(c.name, c.password, fullAccess);
            EXPECT_EQ(Boxes, QStringList({"Cannot create User '" + c.shown + "'"})) << c.name.toStdString();
            EXPECT_TRUE(Logged.filter("GRANT").isEmpty()) << c.name.toStdString();
        }
    }
    EXPECT_EQ(Accounts("mgr_nopw"), 0);
    // The account mgr_taken exists already, so a grant sent in spite of the refusal would show
    // here as the global Reload privilege.
    EXPECT_EQ(Rows("SELECT count(*) FROM mysql.user WHERE User='mgr_taken' AND Reload_priv='Y'").value(0), "0");
}

// Text outside the stored character set would reach the server as "?":
// "пароль" would be stored as "??????", which then logs in.
TEST_F(ManagerTest, NamesAndPasswordsOutsideTheStoredCharactersAreRefused) {
    const QByteArray plain = User("mgr_cs");
    Connect();
    const QString cyrillic = QString::fromUtf8("пароль");
    for (const bool fullAccess : {false, true}) {
        Logged.clear();
        Create(QString::fromUtf8("mgr_日本"), "pw", fullAccess);
        Create("mgr_cs", cyrillic, fullAccess);
        // Two entries for each button: one for the name and one for the password.
        EXPECT_EQ(Logged.filter("holds characters that cannot be stored").size(), 2) << Logged.join("\n").toStdString();
        EXPECT_TRUE(Logged.filter(cyrillic).isEmpty()) << "the password's characters are not logged";
        EXPECT_TRUE(Logged.filter("CREATE USER").isEmpty() && Logged.filter("GRANT").isEmpty());
    }
    EXPECT_EQ(Accounts(plain), 0);
    // The escaped "_" is literal and "?" is no wildcard in LIKE, so this finds an account stored
    // with question marks in place of its characters.
    EXPECT_EQ(Rows("SELECT count(*) FROM mysql.user WHERE User LIKE 'mgr\\_%?%'").value(0), "0");

    // The second half tries the same password on an existing account, where the change must be
    // refused and the old password must still work.
    Exec("CREATE USER 'mgr_cs'@'%' IDENTIFIED BY 'old'");
    Connect();
    Select(plain);
    Window->Password->setText(cyrillic);
    Boxes.clear();
    Window->ChangePasswordClick();
    EXPECT_TRUE(Boxes.filter("sure", Qt::CaseInsensitive).isEmpty()) << "refused before the confirmation";
    EXPECT_TRUE(LogsIn(plain, "old"));
    EXPECT_FALSE(LogsIn(plain, "??????"));
}

TEST_F(ManagerTest, NotConnectedRefusesCreation) {
    Create("mgr_none", "pw");
    EXPECT_EQ(Boxes, QStringList({"Not connected to MySQL server"}));
}

TEST_F(ManagerTest, QuotesInNameAndPasswordAreStoredAsTyped) {
    // The name ends in a single quote, a double quote and a backslash, each of which could end or
    // alter an SQL literal if it were not escaped.
    const QByteArray name = User("mgr_q'\"\\");
    Connect();
    Create(QString::fromLatin1(name), "p'w\"d\\");
    EXPECT_EQ(Accounts(name), 1);
    EXPECT_TRUE(LogsIn(name, "p'w\"d\\"));
}

TEST_F(ManagerTest, FullAccessUserGetsTheGlobalGrants) {
    const QByteArray name = User("mgr_rw");
    Connect();
    Create("mgr_rw", "pw", true);
    // Columns of a row are joined with "|", so "Y|Y" is both privileges in one row.
    EXPECT_EQ(Rows("SELECT Reload_priv,References_priv FROM mysql.user WHERE User='mgr_rw'"),
              QStringList({"Y|Y"}));
    const QStringList grants = Rows("SHOW GRANTS FOR 'mgr_rw'@'%'");
    EXPECT_TRUE(grants.filter("EXECUTE ON `moltrax_info`.*").size() == 1) << grants.join("\n").toStdString();
}

TEST_F(ManagerTest, FailingCreateUserLeavesThePasswordOutOfTheLog) {
    const QByteArray name = User("mgr_late");
    Connect();
    // Created after Connect, when the window has already listed the users. The window therefore
    // sends its CREATE USER, and the server's refusal puts the failing statement into the log.
    Exec("CREATE USER 'mgr_late'@'%' IDENTIFIED BY 'x'");
    Logged.clear();
    Create("mgr_late", "VerySecretPw");
    EXPECT_FALSE(Logged.isEmpty());
    EXPECT_TRUE(Logged.filter("VerySecretPw").isEmpty()) << Logged.join("\n").toStdString();
    // The statement itself is still logged, with "*" where the password stood.
    EXPECT_FALSE(Logged.filter("IDENTIFIED BY '*'").isEmpty()) << Logged.join("\n").toStdString();
}

TEST_F(ManagerTest, ChangePasswordReplacesTheOldOne) {
    const QByteArray name = User("mgr_pw");
    Exec("CREATE USER 'mgr_pw'@'%' IDENTIFIED BY 'old'");
    Connect();
    Select(name);
    // The quote in the new password checks the escaping of the change as well, not only that of
    // the creation.
    Window->Password->setText("new'one");
    Logged.clear();
    Window->ChangePasswordClick();
    EXPECT_TRUE(LogsIn(name, "new'one"));
    EXPECT_FALSE(LogsIn(name, "old"));
    EXPECT_TRUE(Logged.filter("new'one").isEmpty());
}

TEST_F(ManagerTest, ChangePasswordShowsTheServersError) {
    const QByteArray limited = User("mgr_limited");
    const QByteArray target = User("mgr_target");
    Exec("CREATE USER 'mgr_limited'@'%' IDENTIFIED BY 'lim'");
    Exec("GRANT SELECT ON mysql.* TO 'mgr_limited'@'%'");
    Exec("CREATE USER 'mgr_target'@'%' IDENTIFIED BY 'old'");
    Connect();
    Select(target);
    // Swaps the window's session for an account that may only read the mysql tables. The user list
    // is already filled, so the command can be given, and it is the server that refuses it.
    ASSERT_TRUE(Window->Connection->Connect(QString(), Server.Host, "mgr_limited", "lim", Server.Port));
    Window->Password->setText("new");
    Boxes.clear();
    Window->ChangePasswordClick();
    ASSERT_EQ(Boxes.size(), 2);  // the confirmation, then the error
    EXPECT_TRUE(Boxes[1].contains("denied", Qt::CaseInsensitive)) << Boxes[1].toStdString();
    EXPECT_TRUE(LogsIn(target, "old"));
}

TEST_F(ManagerTest, DeleteUserDropsTheAccountAfterConfirmation) {
    const QByteArray name = User("mgr_gone");
    Exec("CREATE USER 'mgr_gone'@'%' IDENTIFIED BY 'pw'");
    Connect();
    Select(name);
    // The hook answers the confirmation with Yes, so the command runs through to the DROP.
    Window->DeleteUserClick();
    EXPECT_EQ(Accounts(name), 0);
    EXPECT_FALSE(Texts(*Window->UserList).contains("mgr_gone"));
}

TEST_F(ManagerTest, ShowingAUserMasksPasswordsChecksItsDatabasesAndDropsStaleRows) {
    const QByteArray name = User("mgr_show");
    const QByteArray full = NewDatabase("full");
    const QByteArray read = NewDatabase("read");
    Exec("CREATE USER 'mgr_show'@'%' IDENTIFIED BY 'pw'");
    // The rows are written straight into mysql.db with one privilege each, to show which column
    // drives which list: Delete_priv alone ticks the full access list, and Select_priv alone the
    // read-only one. The third row names a database that does not exist, and showing the user must
    // delete it.
    Exec("INSERT INTO mysql.db (Host,Db,User,Delete_priv) VALUES ('%','" + full + "','mgr_show','Y')");
    Exec("INSERT INTO mysql.db (Host,Db,User,Select_priv) VALUES ('%','" + read + "','mgr_show','Y')");
    Exec("INSERT INTO mysql.db (Host,Db,User,Select_priv,Delete_priv) VALUES ('%','zt_gone_db','mgr_show','Y','Y')");
    Connect();
    Select(name);
    Window->UserListClick();
    EXPECT_EQ(Checked(*Window->FullAccessList), QStringList({QString::fromLatin1(full)}));
    EXPECT_EQ(Checked(*Window->ReadOnlyList), QStringList({QString::fromLatin1(read)}));
    EXPECT_EQ(Rows("SELECT count(*) FROM mysql.db WHERE User='mgr_show' AND Db='zt_gone_db'"), QStringList({"0"}));
    QTableWidget& grid = *Window->GlobalPriv;
    ASSERT_EQ(grid.columnCount(), 2);
    int masked = 0;
    for (int line = 0; line < grid.rowCount(); ++line) {
        const QString column = grid.item(line, 0)->text();
        if (column == "Password" || column == "authentication_string") {
            EXPECT_EQ(grid.item(line, 1)->text(), "*") << column.toStdString();
            ++masked;
        }
        if (column == "User") {
            EXPECT_EQ(grid.item(line, 1)->text(), "mgr_show");
        }
    }
    // Counts the masked lines, since a grid without the two password columns would otherwise pass
    // unnoticed.
    EXPECT_EQ(masked, 2);
}

TEST_F(ManagerTest, ReadOnlyGrantsSelectOnCheckedDatabasesAndKeepsOthers) {
    const QByteArray name = User("mgr_ro");
    const QByteArray kept = NewDatabase("kept");
    const QByteArray granted = NewDatabase("granted");
    Exec("CREATE USER 'mgr_ro'@'%' IDENTIFIED BY 'pw'");
    Exec("GRANT SELECT ON " + SqlIdentifier(GrantPattern(kept)) + ".* TO 'mgr_ro'@'%'");
    Connect();
    Select(name);
    // Loads the present grants first, which ticks the database already granted. The command then
    // works on the old tick and the new one together.
    Window->UserListClick();
    Check(*Window->ReadOnlyList, granted);
    Window->ReadOnlyBtnClick();
    EXPECT_EQ(DbRows(name), QStringList({granted + "|Y|N", kept + "|Y|N"}));
    EXPECT_EQ(Checked(*Window->ReadOnlyList), QStringList({QString::fromLatin1(granted), QString::fromLatin1(kept)}));
}

// GRANT and mysql.db read "_" as any character: the granted database's name
// is escaped so that a neighbour such as "..._1" and "...X1" stays closed,
// and the lists still check the granted names.
TEST_F(ManagerTest, GrantsOfNamesWithUnderscoresReachThatDatabaseOnly) {
    // The service database has one fixed name on the shared server, unlike the databases made per
    // test, so the lock is held until the test ends.
    TServiceDatabaseLock lock(*Admin);
    const QByteArray name = User("mgr_under");
    const QByteArray read = NewDatabase("r_1");
    // Differs from its partner only where the other has "_". An unescaped grant on "r_1" would
    // open "rX1" too.
    const QByteArray readNeighbour = NewDatabase("rX1");
    const QByteArray full = NewDatabase("f_1");
    const QByteArray fullNeighbour = NewDatabase("fX1");
    Exec("CREATE USER 'mgr_under'@'%' IDENTIFIED BY 'pw'");
    Connect();
    Select(name);
    Check(*Window->ReadOnlyList, read);
    Window->ReadOnlyBtnClick();
    Check(*Window->FullAccessList, full);
    Window->FullAccessBtnClick();
    EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join('\n').toStdString();
    // Full access includes reading, so that database is ticked in both lists, while the read-only
    // one appears in the first alone.
    EXPECT_EQ(Checked(*Window->ReadOnlyList), (QStringList{QString::fromLatin1(full), QString::fromLatin1(read)}));
    EXPECT_EQ(Checked(*Window->FullAccessList), QStringList{QString::fromLatin1(full)});
    // The tables come after the grants, which is enough because the privileges are given on whole
    // databases. They are made in the neighbours too, so that a failed read there means a refusal
    // and not a missing table.
    for (const QByteArray& database : {read, full, readNeighbour, fullNeighbour})
        Exec("CREATE TABLE " + SqlIdentifier(database) + ".t (x INT)");
    EXPECT_TRUE(Reads(name, "pw", read));
    EXPECT_TRUE(Reads(name, "pw", full));
    EXPECT_FALSE(Reads(name, "pw", readNeighbour));
    EXPECT_FALSE(Reads(name, "pw", fullNeighbour));
    EXPECT_EQ(DbRows(name).size(), 3);  // read, full and moltrax_info: none deleted as stale
}

// A user name longer than the server's user column is refused before any
// statement, with the limit named.
TEST_F(ManagerTest, UserNameLongerThanTheServersColumnIsRefused) {
    Connect();
    const QByteArray length = Rows("SELECT character_maximum_length FROM information_schema.columns WHERE "
                                   "table_schema='mysql' AND table_name='user' AND column_name='User'")
                                  .value(0)
                                  .toLatin1();
    // The limit is asked of the server and not fixed here: a column of 80 characters would give a
    // name of 81, the shortest that must be refused.
    const QString name(length.toInt() + 1, 'n');
    Create(name, "pw", true);
    EXPECT_EQ(Boxes, QStringList{"User name '" + name + "' is longer than the server's " + QString::fromLatin1(length) +
                                 " characters"});
    EXPECT_EQ(Accounts(name.toLatin1()), 0);
}

TEST_F(ManagerTest, FullAccessEndsAtTheFirstRefusedDatabase) {
    TServiceDatabaseLock lock(*Admin);
    const QByteArray name = User("mgr_fa");
    // setaccess refuses a name holding "%", which stands for the refusal here.
    const QByteArray first = NewDatabase("a");
    // The refused database stands between two good ones: the one before it must keep its grant,
    // and the one after it must get none.
    const QByteArray refused = NewDatabase("b%");
    const QByteArray third = NewDatabase("c");
    Exec("CREATE USER 'mgr_fa'@'%' IDENTIFIED BY 'pw'");
    Connect();
    Select(name);
    for (const QByteArray& db : {first, refused, third}) Check(*Window->FullAccessList, db);
    Window->FullAccessBtnClick();
    EXPECT_EQ(Boxes, QStringList({"Error"}));
    // The service database's row holds the EXECUTE of the global grants.
    EXPECT_EQ(DbRows(name), QStringList({"moltrax_info|N|N", first + "|Y|Y"}));
    // The global grants are in place although the run ended early, so they are given before the
    // databases are gone through.
    EXPECT_EQ(Rows("SELECT Reload_priv FROM mysql.user WHERE User='mgr_fa'"), QStringList({"Y"}));
}

TEST_F(ManagerTest, InitMakesTheServiceDatabase) {
    TServiceDatabaseLock lock(*Admin);
    Connect();
    // Dropped first, so that the routines and the table counted below can only come from the
    // button.
    Exec("DROP DATABASE IF EXISTS moltrax_info");
    Window->InitBtnClick();
    EXPECT_EQ(Rows("SELECT count(*) FROM information_schema.routines WHERE routine_schema='moltrax_info'"),
              QStringList({"2"}));
    EXPECT_EQ(Rows("SELECT count(*) FROM information_schema.tables WHERE table_schema='moltrax_info'"),
              QStringList({"1"}));
}

TEST_F(ManagerTest, ThumbnailRunConvertsLargeAndBmpColoniesOnly) {
    // Three colonies for three outcomes: a large BMP to be converted, a PNG small enough to keep
    // that lacks only its thumb, and one that already has a thumb.
    const int bmp = Colony(DatabaseName, "BMP", ImageBytes(700, "BMP"));
    const QByteArray png400 = ImageBytes(400, "PNG");
    const int small = Colony(DatabaseName, "PNG", png400);
    const int done = Colony(DatabaseName, "PNG", png400, "old");
    Connect();
    Check(*Window->FullAccessList, DatabaseName);
    Window->UpdateColonyThumbsClick();
    EXPECT_EQ(Boxes, QStringList({"Done"}));
    EXPECT_EQ(ColonyCell(DatabaseName, "imageformat", bmp), "PNG");
    const auto converted = BlobToBitmap("PNG", ColonyCell(DatabaseName, "image", bmp));
    ASSERT_TRUE(converted);
    // The picture is reduced from 700 to 512 pixels a side; its thumb below has 128.
    EXPECT_EQ(converted->size(), QSize(512, 512));
    const auto thumb = BlobToBitmap("JPG", ColonyCell(DatabaseName, "thumb", bmp));
    ASSERT_TRUE(thumb);
    EXPECT_EQ(thumb->size(), QSize(128, 128));
    EXPECT_EQ(ColonyCell(DatabaseName, "imageformat", small), "PNG");
    // Compared byte for byte, so even encoding the same picture again would show.
    EXPECT_EQ(ColonyCell(DatabaseName, "image", small), png400);
    EXPECT_FALSE(ColonyCell(DatabaseName, "thumb", small).isEmpty());
    // The word "old" is no image at all; finding it unchanged shows that a colony with a thumb is
    // passed over.
    EXPECT_EQ(ColonyCell(DatabaseName, "thumb", done), "old");
}

TEST_F(ManagerTest, ThumbnailRunShowsTheRateEvery32Colonies) {
    const QByteArray image = ImageBytes(64, "PNG");
    // With 70 colonies the rate is due twice, at 32 and 64; the remaining 6 do not reach a third.
    for (int i = 0; i < 70; ++i) Colony(DatabaseName, "PNG", image);
    Connect();
    Check(*Window->FullAccessList, DatabaseName);
    QStringList shown;
    // Called during the run, so it catches texts that a later one replaces; each distinct text is
    // kept once.
    Window->ColonyDone = [&shown](TManager& w) {
        if (!shown.contains(w.Speed->text())) shown << w.Speed->text();
    };
    Window->UpdateColonyThumbsClick();
    EXPECT_FALSE(shown.filter(QRegularExpression("^32, rate=[0-9]")).isEmpty()) << shown.join("|").toStdString();
    EXPECT_FALSE(shown.filter(QRegularExpression("^64, rate=[0-9]")).isEmpty()) << shown.join("|").toStdString();
    EXPECT_EQ(WithThumb(DatabaseName), 70);
}

TEST_F(ManagerTest, StopUpdateLeavesOneColonyDoneInEachFurtherDatabase) {
    const QByteArray image = ImageBytes(32, "PNG");
    const QByteArray second = CopyColonyTable("s2");
    const QByteArray third = CopyColonyTable("s3");
    for (const QByteArray& db : {DatabaseName, second, third})
        for (int i = 0; i < 3; ++i) Colony(db, "PNG", image);
    Connect();
    for (const QByteArray& db : {DatabaseName, second, third}) Check(*Window->FullAccessList, db);
    bool otherCommandsDisabled = true;
    // Looks at the buttons while the run is under way and joins the findings with "and", so one
    // wrong state at any call is remembered. It presses Stop at the first colony and not again
    // once StopUpdate is set.
    Window->ColonyDone = [&otherCommandsDisabled](TManager& w) {
        otherCommandsDisabled = otherCommandsDisabled && !w.ConnectBtn->isEnabled() && !w.CloseBtn->isEnabled() &&
                                !w.UpdateColonyThumbs->isEnabled() && w.StopUpdateBtn->isEnabled();
        if (!w.StopUpdate) w.StopUpdateBtn->click();
    };
    Window->UpdateColonyThumbsClick();
    EXPECT_TRUE(otherCommandsDisabled);
    EXPECT_TRUE(Window->ConnectBtn->isEnabled());
    // Ending the run gives back the other commands, but Rehash must stay disabled.
    EXPECT_FALSE(Window->Rehash->isEnabled());
    // Stop is pressed after the first colony of the first database. The run still enters the other
    // two and ends in each after one colony, which leaves 1 thumb of 3 in every database.
    EXPECT_EQ(WithThumb(DatabaseName), 1);
    EXPECT_EQ(WithThumb(second), 1);
    EXPECT_EQ(WithThumb(third), 1);
    EXPECT_EQ(Boxes, QStringList({"Done"}));
}

TEST_F(ManagerTest, InitOnTheCloudHostMakesOnlyTheTable) {
    TServiceDatabaseLock lock(*Admin);
    ConnectToCloud();
    Window->InitBtnClick();
    EXPECT_EQ(Rows("SELECT count(*) FROM information_schema.routines WHERE routine_schema='moltrax_info'"),
              QStringList({"0"}));
    EXPECT_EQ(Rows("SELECT table_name FROM information_schema.tables WHERE table_schema='moltrax_info'"),
              QStringList({"db"}));
    // Admin still carries the test server's host, so this makes the service database in its
    // ordinary form again before the lock is released.
    EXPECT_TRUE(InitServiceDatabase(*Admin));
}

TEST_F(ManagerTest, FullAccessOnTheCloudHostGrantsAllPrivileges) {
    TServiceDatabaseLock lock(*Admin);
    const QByteArray name = User("mgr_cloud");
    const QByteArray first = NewDatabase("a");
    const QByteArray second = NewDatabase("b");
    Exec("CREATE USER 'mgr_cloud'@'%' IDENTIFIED BY 'pw'");
    ConnectToCloud();
    Select(name);
    for (const QByteArray& db : {first, second}) Check(*Window->FullAccessList, db);
    Window->FullAccessBtnClick();
    EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join("\n").toStdString();
    // The rows match those of an ordinary host: Y for both privileges on each ticked database, and
    // neither of them on the service database.
    EXPECT_EQ(DbRows(name), QStringList({"moltrax_info|N|N", first + "|Y|Y", second + "|Y|Y"}));
}

TEST_F(ManagerTest, ApplyUpdatesReportsAnUpToDateDatabase) {
    Connect();
    Check(*Window->FullAccessList, DatabaseName);
    Window->ApplyUpdatesClick();
    // The outcome is looked for in the log, where the database's name is part of the message.
    EXPECT_FALSE(Logged.filter("The database \"" + QString::fromLatin1(DatabaseName) + "\" is up to date").isEmpty())
        << Logged.join("\n").toStdString();
}

TEST_F(ManagerTest, ABrokenImageEndsOnlyItsDatabasesRun) {
    const QByteArray image = ImageBytes(32, "PNG");
    const QByteArray second = CopyColonyTable("s2");
    // The broken colony comes first, so the good one after it shows that the run of this database
    // ended. The other database must still be done, and the closing "Done" must still appear.
    Colony(DatabaseName, "PNG", "not an image");
    Colony(DatabaseName, "PNG", image);
    Colony(second, "PNG", image);
    Connect();
    for (const QByteArray& db : {DatabaseName, second}) Check(*Window->FullAccessList, db);
    Window->UpdateColonyThumbsClick();
    EXPECT_EQ(WithThumb(DatabaseName), 0);
    EXPECT_EQ(WithThumb(second), 1);
    EXPECT_EQ(Boxes, QStringList({"Done"}));
    EXPECT_FALSE(Logged.filter("Colony thumbnails of " + QString::fromLatin1(DatabaseName) + " stopped").isEmpty());
}

// The window connected and showing a user, saved as "manager.png" in the
// working directory to be looked at; under a real X server it is the
// window's screenshot.
TEST_F(ManagerTest, ConnectedWindowSavedForViewing) {
    const QByteArray name = User("mgr_shot");
    Exec("CREATE USER 'mgr_shot'@'%' IDENTIFIED BY 'pw'");
    Exec("GRANT SELECT ON " + SqlIdentifier(DatabaseName) + ".* TO 'mgr_shot'@'%'");
    Connect();
    Select(name);
    Window->UserListClick();
    // Set by hand, as no thumbnail run takes place here, so that the label has something to show
    // in the picture.
    Window->Speed->setText("32, rate=250");
    Window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
    EXPECT_TRUE(Window->grab().save("manager.png"));
    // An empty visible region would mean that the list is hidden or covered, so this checks the
    // layout without comparing pixels.
    EXPECT_FALSE(Window->UserList->visibleRegion().isEmpty());
    EXPECT_FALSE(Window->Speed->visibleRegion().isEmpty());
}

}  // namespace
}  // namespace zentrel::test
