#include "app/shell/KeepAwake.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "core/services/Syslogger.h"

namespace zentrel {
namespace {

QString LogText() {
    QFile log(Syslog().LogFileName());
    return log.open(QIODevice::ReadOnly) ? QString::fromLatin1(log.readAll()) : QString();
}

// The system bus is pointed at a socket that does not exist (logind
// unreachable, as on a build machine); PATH is set for each case.
class KeepAwakeTest : public ::testing::Test {
protected:
    void SetUp() override {
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + QFile::encodeName(folder.filePath("no-bus")));
        StartSyslogger(folder.path());
    }
    void TearDown() override {
        StopSyslogger();
        qputenv("PATH", path);
        if (bus.isNull()) qunsetenv("DBUS_SYSTEM_BUS_ADDRESS");
        else qputenv("DBUS_SYSTEM_BUS_ADDRESS", bus);
    }
    // A systemd-inhibit of our own in front of PATH: script is its body.
    void InhibitScript(const QByteArray& script) {
        QFile file(folder.filePath("systemd-inhibit"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n" + script);
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        file.close();
        qputenv("PATH", QFile::encodeName(folder.path()) + ":" + path);
    }

    QTemporaryDir folder;
    const QByteArray bus = qgetenv("DBUS_SYSTEM_BUS_ADDRESS");
    const QByteArray path = qgetenv("PATH");
};

// Neither logind nor a working systemd-inhibit: one log line, the run goes on.
TEST_F(KeepAwakeTest, WithoutLogindOneLineIsLoggedAndTheRunGoesOn) {
    InhibitScript("echo 'Failed to inhibit: no logind' >&2; exit 1\n");
    StartKeepAwake();
    EXPECT_EQ(KeepAwakeWay(), TKeepAwakeWay::kaNone);
    StopKeepAwake();
    const QString log = LogText();
    EXPECT_EQ(log.count("Keep-awake:"), 1) << log.toStdString();
    EXPECT_TRUE(log.contains("may go to sleep")) << log.toStdString();
    EXPECT_TRUE(log.contains("systemd-inhibit ended with code 1")) << log.toStdString();
}

// A systemd-inhibit that holds: it runs its command (the last argument)
// until the module ends, and is asked for a sleep block by Zentrel.
TEST_F(KeepAwakeTest, TheInhibitChildHoldsUntilTheModuleEnds) {
    const QString args = folder.filePath("args");
    InhibitScript("echo \"$@\" > '" + QFile::encodeName(args) + "'\nfor a; do last=$a; done\nexec \"$last\"\n");
    StartKeepAwake();
    EXPECT_EQ(KeepAwakeWay(), TKeepAwakeWay::kaInhibitChild);
    StopKeepAwake();
    EXPECT_EQ(KeepAwakeWay(), TKeepAwakeWay::kaNone);
    QFile given(args);
    ASSERT_TRUE(given.open(QIODevice::ReadOnly));
    EXPECT_EQ(given.readAll().trimmed(),
              "--what=sleep --who=Zentrel --why=The instrument is running --mode=block cat");
    EXPECT_EQ(LogText().count("Keep-awake:"), 0);
}

}  // namespace
}  // namespace zentrel
