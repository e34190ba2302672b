// The companion camera program as a child process: started once with the
// output folder as its argument, told of transfers by signals while it runs,
// never started for a missing file, and silent towards a program that ended.

#include "app/companion/VispenCamera.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include "CompanionSupport.h"
#include "TestSupport.h"
#include "app/companion/ShellUtils.h"
#include "core/services/Syslogger.h"

namespace zentrel::test {
namespace {

class VispenCameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        StartSyslogger(Dir.filePath("log/"));
        Syslog().SetOnLog([this](const QString& line) { Logged << line; });
    }
    void TearDown() override {
        FreeCameraApp();
        StopSyslogger();
    }
    // Waits until the companion's log has n lines.
    QStringList LogOf(int n) {
        EXPECT_TRUE(ProcessEventsUntil([&] { return SignalLog(Dir.path()).size() >= n; })) << n;
        return SignalLog(Dir.path());
    }

    QTemporaryDir Dir;
    QStringList Logged;
};

TEST_F(VispenCameraTest, TheCompanionGetsItsFolderAndTheSignalsInOrderAndIsStartedOnce) {
    const QString app = WriteCompanion(Dir.filePath("companion.sh"));
    StartCameraApp(app, Dir.path());
    ASSERT_TRUE(CameraAppWindow());
    const qint64 pid = CameraAppProcess()->processId();
    EXPECT_EQ(LogOf(1), QStringList{"folder " + Dir.path()});
    StartCameraApp(app, Dir.path());
    EXPECT_EQ(CameraAppProcess()->processId(), pid) << "a running companion is not started twice";

    const std::pair<void (*)(), const char*> steps[] = {
        {SignalCameraAppMoving, "moving"}, {SignalCameraAppMoved, "moved"}, {SignalCameraAppMoving, "moving"},
        {SignalCameraAppMoved, "moved"},   {CloseCameraApp, "close"}};
    int lines = 1;
    for (const auto& [signal, line] : steps) {
        signal();
        EXPECT_EQ(LogOf(++lines).back(), line);
    }
    ASSERT_TRUE(ProcessEventsUntil([] { return !CameraAppWindow(); }));
    // Nothing reaches a companion that has ended; the next start makes a new one.
    SignalCameraAppMoving();
    EXPECT_EQ(SignalLog(Dir.path()).size(), lines);
    StartCameraApp(app, Dir.path());
    EXPECT_TRUE(CameraAppWindow());
    EXPECT_NE(CameraAppProcess()->processId(), pid);
}

TEST_F(VispenCameraTest, NothingStartsForAMissingFileOrAFolder) {
    for (const QString& path : {Dir.filePath("missing.sh"), Dir.path(), QString()}) {
        SCOPED_TRACE(path.toStdString());
        StartCameraApp(path, Dir.path());
        EXPECT_EQ(CameraAppProcess(), nullptr);
        EXPECT_FALSE(CameraAppWindow());
        SignalCameraAppMoving();
        CloseCameraApp();
    }
    EXPECT_TRUE(SignalLog(Dir.path()).isEmpty());
}

TEST_F(VispenCameraTest, AProgramThatEndsAtOnceOrCannotRunIsNotFound) {
    const struct {
        const char* Name;
        QString Path;
        const char* Logged;
    } cases[] = {
        {"ends at once", WriteQuitter(Dir.filePath("quitter.sh")), " ended at its start, exit code 3"},
        {"not executable", Dir.filePath("plain.txt"), " did not start: "},
    };
    QFile plain(Dir.filePath("plain.txt"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.write("echo no\n");
    plain.close();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Logged.clear();
        StartCameraApp(c.Path, Dir.path());
        EXPECT_FALSE(CameraAppWindow());
        EXPECT_EQ(Logged.filter(c.Logged).size(), 1) << Logged.join('\n').toStdString();
        SignalCameraAppMoving();
        CloseCameraApp();
    }
    EXPECT_EQ(SignalLog(Dir.path()), QStringList{"folder " + Dir.path()});
}

// The start itself: the one argument reaches the program as it stands,
// blanks and shell characters included.
TEST_F(VispenCameraTest, TheFolderIsOneArgumentThatNoShellReads) {
    const QString folder = Dir.filePath("out put; $(touch x)");
    ASSERT_TRUE(QDir().mkpath(folder));
    QProcess process;
    ASSERT_TRUE(StartProgramAndFindWindow(WriteCompanion(Dir.filePath("companion.sh")), folder, process));
    EXPECT_TRUE(ProcessRuns(process));
    EXPECT_TRUE(ProcessEventsUntil([&] { return SignalLog(folder).size() == 1; }));
    EXPECT_EQ(SignalLog(folder), QStringList{"folder " + folder});
    EXPECT_FALSE(QFile::exists(Dir.filePath("x")));
    process.terminate();
    EXPECT_TRUE(process.waitForFinished(10000));
    EXPECT_FALSE(ProcessRuns(process));
}

}  // namespace
}  // namespace zentrel::test
