#pragma once
// Servers of a test's own, for tests that restart or freeze a server: the
// shared fixture's server is never stopped.
//
// TPrivateServer starts a second MariaDB server with scripts/start-test-db in
// a temporary folder (a few seconds), can stop it and start it again on the
// same port and data, freeze it (SIGSTOP) and thaw it, and stops it and
// removes its folder when destroyed. A server that cannot be started fails
// the test through Started().
//
// TSilentListener (tests/common) listens on a free loopback port and never
// answers.

#include <QString>
#include <QTemporaryDir>
#include <sys/types.h>

#include "DatabaseTestSupport.h"
#include "SilentListener.h"

namespace zentrel::test {

class TPrivateServer {
public:
    TPrivateServer();
    ~TPrivateServer();
    TPrivateServer(const TPrivateServer&) = delete;
    TPrivateServer& operator=(const TPrivateServer&) = delete;

    bool Started() const { return FStarted; }
    TTestServer Server() const { return FServer; }
    // Stops the server and waits until it has ended.
    bool Stop();
    // Starts it again on its port.
    bool Start();
    void Freeze();
    void Thaw();

private:
    bool Script(const QString& commands);
    pid_t Pid() const;

    QTemporaryDir FDir;
    QString FFolder;
    TTestServer FServer;
    bool FStarted = false;
    bool FFrozen = false;
};

}  // namespace zentrel::test
