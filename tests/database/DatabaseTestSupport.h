#pragma once
// The database tests' access to the private server of scripts/start-test-db,
// found through ZENTREL_TEST_DB (the server's folder). A missing or silent
// server fails the test; it is never skipped.
//
// TDatabaseTest gives each test a database of its own (made before the test,
// dropped after it), an administrative connection Admin on the server, the
// connection under test Db (nick "test", database selected), and the log
// lines and shown errors of the test.

#include <gtest/gtest.h>

#include <QStringList>
#include <QTemporaryDir>
#include <map>
#include <memory>

#include "database/connection/MysqlCustom.h"
#include "core/services/ErrorMessages.h"
#include "database/connection/NickResolver.h"
#include "platform/Dialogs.h"

namespace zentrel::test {

struct TTestServer {
    QString Host = QStringLiteral("127.0.0.1");
    int Port = 0;
    QString User = QStringLiteral("root");
    QString Password;
};

// The running test server; raises std::runtime_error with the cause when
// there is none.
TTestServer TestServer();

// Nicks of the tests, standing in for the server list.
class TTestNicks : public TNickResolver {
public:
    std::map<QString, TConnectionParameters> Nicks;
    bool GetParameters(const QString& nick, TConnectionParameters& parameters) override;
};

class TDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new connection without a nick, to the server only.
    std::unique_ptr<TMysqlCustom> NewConnection();
    // Runs a statement on Admin; fails the test when it fails.
    void Exec(const QByteArray& statement);
    // The server's id of a connection's session.
    int64_t ConnectionId(TMysqlCustom& connection);
    // Ends a connection's session from the server side.
    void Kill(TMysqlCustom& connection);
    // Log lines that end in ": " + statement.
    int LoggedFailures(const QString& statement) const;
    int PendingErrorCount() const;

    TTestServer Server;
    QByteArray DatabaseName;
    TTestNicks Nicks;
    std::unique_ptr<TMysqlCustom> Admin;
    std::unique_ptr<TMysqlCustom> Db;
    QStringList Logged;

private:
    QTemporaryDir FLogDir;
};

}  // namespace zentrel::test
