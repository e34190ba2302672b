/*
 * Builds the surroundings of a database test: it finds the running server through an environment
 * variable, logs in as administrator, makes a database named after the test, and connects Db to it
 * through the nick "test". The order in SetUp matters, since the client library, log and error
 * list must run before the first connection, and TearDown undoes the steps in reverse. Log lines
 * are gathered in Logged, which the tests search for statements and messages.
 */
#include "DatabaseTestSupport.h"

#include <QCryptographicHash>
#include <QFile>
#include <stdexcept>

#include "core/services/ErrorMessages.h"
#include "core/services/Syslogger.h"
#include "database/connection/MysqlLibrary.h"
#include "database/connection/SafeSql.h"

namespace zentrel::test {

namespace {

// Trimming drops the line end, which would otherwise become part of the password or spoil the port
// number.
QByteArray ReadServerFile(const QString& dir, const QString& name) {
    QFile file(dir + "/" + name);
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error(("test database server: cannot read " + file.fileName() +
                                  " (is the server of scripts/start-test-db running?)")
                                     .toStdString());
    }
    return file.readAll().trimmed();
}

// A database name from the running test's name, short enough that its
// privilege pattern ("_" escaped) fits the server's 64-character column; a
// longer name is cut and ends in a digest of the whole, so that tests stay
// apart.
QByteArray TestDatabaseName() {
    // The finished name has two underscores at most, those added below, because the loop turns the
    // others into "x". Escaping them adds two backslashes: 62 + 2 = 64.
    constexpr qsizetype longest = 62;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    QByteArray suite = QByteArray(info->test_suite_name()).toLower();
    QByteArray test = QByteArray(info->name()).toLower();
    for (QByteArray* part : {&suite, &test}) {
        for (char& c : *part) {
            // The cast matters because isalnum is undefined for negative char values.
            if (!std::isalnum(static_cast<unsigned char>(c))) c = 'x';
        }
    }
    const QByteArray name = "zt_" + suite + "_" + test;
    if (name.size() <= longest) return name;
    // 54 characters of the name and 8 hex digits of its digest make the 62 allowed.
    return name.left(longest - 8) + QCryptographicHash::hash(name, QCryptographicHash::Md5).toHex().left(8);
}

}  // namespace

TTestServer TestServer() {
    const QString dir = qEnvironmentVariable("ZENTREL_TEST_DB");
    if (dir.isEmpty()) {
        throw std::runtime_error("ZENTREL_TEST_DB is not set: start the server with scripts/start-test-db DIR");
    }
    TTestServer server;
    server.Port = ReadServerFile(dir, "port").toInt();
    server.Password = QString::fromLatin1(ReadServerFile(dir, "password"));
    return server;
}

bool TTestNicks::GetParameters(const QString& nick, TConnectionParameters& parameters) {
    // Looked up with find, since operator[] would add an empty entry for an unknown nick.
    const auto found = Nicks.find(nick);
    if (found == Nicks.end()) return false;
    parameters = found->second;
    return true;
}

void TDatabaseTest::SetUp() {
    ASSERT_TRUE(StartMysqlLibrary()) << "libmariadb.so.3 is missing";
    StartSyslogger(FLogDir.path());
    Syslog().SetOnLog([this](const QString& line) { Logged << line; });
    StartErrorMessages();
    ASSERT_NO_THROW(Server = TestServer());
    Admin = NewConnection();
    ASSERT_TRUE(Admin->Connected()) << "test database server on port " << Server.Port
                                    << " does not answer: " << Admin->LastErrorStr.toStdString();
    DatabaseName = TestDatabaseName();
    // A run that was cut short may have left a database of this name, as the name depends on the
    // test alone.
    Exec("DROP DATABASE IF EXISTS " + SqlIdentifier(DatabaseName));
    Exec("CREATE DATABASE " + SqlIdentifier(DatabaseName));
    Nicks.Nicks["test"] = {Server.Host, QString::number(Server.Port), Server.User, Server.Password,
                           QString::fromLatin1(DatabaseName)};
    SetNickResolver(&Nicks);
    Db = std::make_unique<TMysqlCustom>();
    ASSERT_TRUE(Db->Connect("test"));
    // Drops the lines of the set-up itself, so that a test sees only what it caused.
    Logged.clear();
}

void TDatabaseTest::TearDown() {
    Db.reset();
    // GoogleTest calls TearDown even after a fatal failure in SetUp, so Admin may be null or not
    // connected here.
    if (Admin && Admin->Connected()) Admin->MysqlQuery("DROP DATABASE IF EXISTS " + SqlIdentifier(DatabaseName));
    Admin.reset();
    SetNickResolver(nullptr);
    StopErrorMessages();
    StopSyslogger();
    StopMysqlLibrary();
}

std::unique_ptr<TMysqlCustom> TDatabaseTest::NewConnection() {
    auto connection = std::make_unique<TMysqlCustom>();
    // The result is not checked here: the pointer is never null, and the caller asks Connected().
    connection->Connect(QString(), Server.Host, Server.User, Server.Password, Server.Port);
    return connection;
}

void TDatabaseTest::Exec(const QByteArray& statement) {
    EXPECT_TRUE(Admin->MysqlQuery(statement)) << statement.constData() << ": "
                                              << Admin->LastErrorStr.toStdString();
}

int64_t TDatabaseTest::ConnectionId(TMysqlCustom& connection) {
    // The id is asked over the connection itself, as the function reports the session it runs in;
    // -1 stands for no answer.
    const TMysqlResult rows = connection.Select("SELECT CONNECTION_ID()");
    return rows.empty() ? -1 : rows[0][0].toLongLong();
}

void TDatabaseTest::Kill(TMysqlCustom& connection) {
    Exec("KILL " + SqlInteger(ConnectionId(connection)));
}

int TDatabaseTest::LoggedFailures(const QString& statement) const {
    int count = 0;
    for (const QString& line : Logged) count += line.endsWith(": " + statement) ? 1 : 0;
    return count;
}

int TDatabaseTest::PendingErrorCount() const { return PendingErrors() ? PendingErrors()->Count() : 0; }

}  // namespace zentrel::test
