/*
 * Runs real child processes to check that they are found by executable name and user, and can be
 * ended by process id. One snapshot is taken and then searched several times, so the children must
 * be running before it is made.
 */
#include "platform/Processes.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <unistd.h>

using namespace zentrel;

namespace {

bool Contains(const std::vector<pid_t>& pids, qint64 pid) {
    return std::find(pids.begin(), pids.end(), static_cast<pid_t>(pid)) != pids.end();
}

// A copy of sleep under the given file name, as another program's copy of
// a binary would be.
QString SleepCopy(const QTemporaryDir& folder, const QString& name) {
    const QString copy = folder.filePath(name);
    QFile::copy("/bin/sleep", copy);
    // The execute bits are added to the copied permissions so that QProcess can start the copy.
    QFile::setPermissions(copy, QFile::permissions(copy) | QFileDevice::ExeOther | QFileDevice::ExeOwner);
    return copy;
}

}  // namespace

TEST(Processes, CopiesAreFoundByFileNameWithoutRegardToCaseAndEnded) {
    // Declared before the processes, so the folders are removed only after the QProcess objects
    // are gone.
    QTemporaryDir one, two;
    QProcess lower, upper, other;
    lower.start(SleepCopy(one, "zen-probe"), {"60"});
    upper.start(SleepCopy(two, "ZEN-Probe"), {"60"});
    other.start(SleepCopy(one, "zen-probe-not"), {"60"});
    ASSERT_TRUE(lower.waitForStarted() && upper.waitForStarted() && other.waitForStarted());
    const auto snapshot = ProcessSnapshot();
    ASSERT_TRUE(snapshot.has_value());
    const auto found = ProcessesNamed(*snapshot, "Zen-Probe", getuid());
    EXPECT_EQ(found.size(), 2u);
    EXPECT_TRUE(Contains(found, lower.processId()));
    EXPECT_TRUE(Contains(found, upper.processId()));
    // The same snapshot searched for a different user id gives nothing, so the owner counts as
    // well as the name.
    EXPECT_TRUE(ProcessesNamed(*snapshot, "zen-probe", getuid() + 1).empty()) << "another user's are not ours";
    for (const pid_t pid : found) {
        QString error;
        EXPECT_TRUE(KillAndWait(pid, 10000, error)) << error.toStdString();
    }
    EXPECT_TRUE(lower.waitForFinished(3000));
    // Qt reports a process ended by a signal as CrashExit.
    EXPECT_EQ(lower.exitStatus(), QProcess::CrashExit);
    // "zen-probe-not" merely begins with the searched name; the whole name has to match.
    EXPECT_EQ(other.state(), QProcess::Running);
    other.kill();
    other.waitForFinished();
    upper.waitForFinished();
}

TEST(Processes, TheOwnNameIsTheExecutablesAndAGoneProcessCannotBeEnded) {
    EXPECT_EQ(OwnExeName(), "platform_tests");
    const auto snapshot = ProcessSnapshot();
    ASSERT_TRUE(snapshot.has_value());
    // Other entries of this suite may run at the same time; this process is never among the copies.
    EXPECT_FALSE(Contains(ProcessesNamed(*snapshot, OwnExeName(), getuid()), getpid()))
        << "this process itself never counts";
    const auto own = ProcessStartTime();
    ASSERT_TRUE(own.has_value());
    QString error;
    QProcess ended;
    ended.start("sleep", {"5"});
    ASSERT_TRUE(ended.waitForStarted());
    // Saved while the child runs, because QProcess gives 0 as the id once it has ended.
    const pid_t pid = static_cast<pid_t>(ended.processId());
    const auto child = ProcessStartTime(pid);
    ASSERT_TRUE(child.has_value());
    // Not strictly greater: both start times may fall in the same clock step.
    EXPECT_GE(*child, *own) << "a child starts after its parent";
    ended.kill();
    ended.waitForFinished();
    // waitForFinished has reaped the child, so no entry is left under its id.
    EXPECT_FALSE(ProcessStartTime(pid).has_value());
    EXPECT_FALSE(KillAndWait(pid, 100, error));
    EXPECT_TRUE(error.contains(QStringLiteral("process %1").arg(pid))) << error.toStdString();
}
