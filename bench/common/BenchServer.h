#pragma once
// The private test server of a database benchmark: the one named by
// ZENTREL_TEST_DB, or one started here with scripts/start-test-db and
// stopped when the object goes. Needs ZENTREL_SOURCE_DIR.

#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

class TBenchServer {
public:
    TBenchServer() : Dir(qEnvironmentVariable("ZENTREL_TEST_DB")), FStartedHere(Dir.isEmpty()) {
        if (!FStartedHere) return;
        Dir = FOwn.filePath("server");
        if (!RunScript("start-test-db")) qFatal("the test server does not start");
    }
    ~TBenchServer() {
        if (FStartedHere) RunScript("stop-test-db");
    }
    TBenchServer(const TBenchServer&) = delete;
    TBenchServer& operator=(const TBenchServer&) = delete;

    // "port", "password" or "client.cnf" of the server's folder.
    QByteArray File(const QString& name) const {
        QFile file(Dir + "/" + name);
        if (!file.open(QIODevice::ReadOnly)) qFatal("cannot read %s", qPrintable(file.fileName()));
        return file.readAll().trimmed();
    }
    QString Password() const { return QString::fromLatin1(File("password")); }
    int Port() const { return File("port").toInt(); }
    // The mariadb client's first option: log in as root on this server.
    QString ClientOptions() const { return "--defaults-extra-file=" + Dir + "/client.cnf"; }

    QString Dir;

private:
    bool RunScript(const char* script) const {
        return QProcess::execute("bash", {QStringLiteral(ZENTREL_SOURCE_DIR "/scripts/") + script, Dir}) == 0;
    }

    QTemporaryDir FOwn;
    bool FStartedHere;
};
