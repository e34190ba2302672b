/*
 * Runs a MariaDB server of the test's own by handing short bash commands to the project's scripts.
 * The constructor starts it and reads port and password from the files in its folder; Stop and
 * Start work on that same folder, so port and data persist. Freeze and Thaw signal the process
 * named in the pid file, and FFrozen remembers a freeze so that stopping can undo it first.
 */
#include "PrivateServer.h"

#include <QFile>
#include <QProcess>
#include <csignal>
#include <iostream>

namespace zentrel::test {

namespace {

QString ScriptsFolder() { return QStringLiteral(ZENTREL_FIXTURES "/../../scripts"); }

// An unreadable file gives empty bytes, which toInt turns into 0; callers take a port or pid of 0
// as absent.
QByteArray ReadFile(const QString& name) {
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
}

}  // namespace

TPrivateServer::TPrivateServer() : FFolder(FDir.path() + "/server") {
    FStarted = Script("bash \"$SCRIPTS/start-test-db\" \"$DIR\"");
    FServer.Port = ReadFile(FFolder + "/port").toInt();
    FServer.Password = QString::fromLatin1(ReadFile(FFolder + "/password"));
    FStarted = FStarted && FServer.Port > 0;
}

TPrivateServer::~TPrivateServer() {
    Thaw();
    Script("bash \"$SCRIPTS/stop-test-db\" \"$DIR\"");
}

bool TPrivateServer::Stop() {
    // A process under SIGSTOP cannot act on a request to end until it is continued.
    Thaw();
    return Script("source \"$SCRIPTS/lib/mariadb-server.sh\" && mariadb_stop \"$DIR\"");
}

bool TPrivateServer::Start() {
    // The last test in the command compares the port file with the first port, since connections
    // already hold that number.
    return Script("source \"$SCRIPTS/lib/mariadb-server.sh\" && mariadb_check_tools && "
                  "mariadb_launch \"$DIR\" \"$(cat \"$DIR/port\")\" && [ \"$(cat \"$DIR/port\")\" = " +
                  QString::number(FServer.Port) + " ]");
}

void TPrivateServer::Freeze() {
    // The check for a positive pid is essential: kill with 0 would signal the test's own process
    // group.
    if (const pid_t pid = Pid(); pid > 0 && kill(pid, SIGSTOP) == 0) FFrozen = true;
}

void TPrivateServer::Thaw() {
    if (!FFrozen) return;
    if (const pid_t pid = Pid(); pid > 0) kill(pid, SIGCONT);
    FFrozen = false;
}

bool TPrivateServer::Script(const QString& commands) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("SCRIPTS"), ScriptsFolder());
    // The folders travel as environment variables, quoted in the commands, so blanks in a path do
    // no harm.
    environment.insert(QStringLiteral("DIR"), FFolder);
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral("bash"), {QStringLiteral("-c"), commands});
    const bool finished = process.waitForFinished(120000);
    // The exit code means something only after a normal exit; a script still running after 120
    // seconds counts as failed.
    const bool succeeded = finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    // A failing script says why; the test's output keeps it.
    if (!succeeded) {
        std::cerr << "script failed: " << commands.toStdString() << "\n"
                  << process.readAllStandardOutput().toStdString() << process.readAllStandardError().toStdString();
    }
    return succeeded;
}

pid_t TPrivateServer::Pid() const { return static_cast<pid_t>(ReadFile(FFolder + "/server.pid").toInt()); }

}  // namespace zentrel::test
