// The program's start-up with real processes of the program, started
// without devices in temporary user folders (ProgramRun.h).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

#include "ProgramRun.h"
#include "TestSupport.h"
#include "app/instrument/AcqForm.h"
#include "app/shell/HungInstances.h"

namespace zentrel::test {
namespace {

// The modules in the program's order.
const QStringList kModuleOrder{
    "DefaultIniFile", "Syslogger",       "ErrorMessages",    "LibCBLAS",       "BLASWrapper",
    "Constants1",     "Splash",          "SlicBinding",      "InferenceLibrary", "ModelCatalogue",
    "LibSvm",         "FeatureExtractors", "Messaging",      "SharedPool",     "LumoIcons",
    "ChartEditor",    "Cameras",         "PrincipalAxis",    "Servers",        "MainDB",
    "BarcodeReader",  "GlobalCache",     "CalibrationState", "Purgatory",      "PelsoraMotors",
    "ManualHelp",     "HelpBrowser",     "AlarmSender",      "KeepAwake"};

// The program's further steps after its modules.
const QStringList kStartupSteps{"modules started", "windows made", "ready"};

QStringList Prefixed(const QString& prefix, QStringList names) {
    for (QString& name : names) name.prepend(prefix);
    return names;
}

QStringList Reversed(QStringList list) {
    std::reverse(list.begin(), list.end());
    return list;
}

int DialogCount(const QString& errors) { return errors.count("dialog: "); }

// The modules start in the program's order and stop in reverse. The copy in
// a folder of its own has no libdravik.so beside it: the binding's one
// message comes through the dialog hook and the rest start. Without a
// system bus keep-awake logs its one line and the run goes on.
TEST(ProgramStart, ModulesStartInOrderAndStopInReverse) {
    TProgramTree tree;
    TProgram program(tree, "OK", "modules.txt", tree.ProgramCopy("elsewhere", {}, false));
    ASSERT_TRUE(program.WaitReady()) << program.ErrorText().toStdString();
    ASSERT_TRUE(program.Close());
    EXPECT_EQ(program.Process().exitCode(), 0);
    EXPECT_EQ(RecordLines(tree.Path("modules.txt")),
              Prefixed("start ", kModuleOrder) + kStartupSteps + Prefixed("stop ", Reversed(kModuleOrder)));
    const QString errors = program.ErrorText();
    EXPECT_EQ(DialogCount(errors), 1) << errors.toStdString();
    EXPECT_TRUE(errors.contains("libdravik.so")) << errors.toStdString();
    const QString log = tree.LogText();
    EXPECT_EQ(log.count("Keep-awake:"), 1) << log.toStdString();
}

// A second start while the first answers: the first is asked to come to
// the front (its log line tells the window's state after it), the second
// ends with 0 before its splash and shows nothing.
TEST(ProgramStart, ASecondStartRaisesTheFirstAndEnds) {
    TProgramTree tree;
    TProgram first(tree);
    ASSERT_TRUE(first.WaitReady()) << first.ErrorText().toStdString();
    TProgram second(tree, {}, "second.txt");
    ASSERT_TRUE(second.WaitEnd());
    EXPECT_EQ(second.Process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.Process().exitCode(), 0);
    EXPECT_EQ(DialogCount(second.ErrorText()), 0);
    const QStringList started = RecordLines(tree.Path("second.txt")).filter("start ");
    EXPECT_EQ(started.last(), "start Splash") << "nothing after the check started";
    ASSERT_TRUE(ProcessEventsUntil([&] { return tree.LogText().contains("Restored on another start's request"); }));
    EXPECT_TRUE(tree.LogText().contains(QRegularExpression("Restored on another start's request: .* is normal and active")))
        << tree.LogText().toStdString();
    EXPECT_TRUE(first.Close());
}

// Outside programs ask the instrument window for the application's
// identifier and, with it, for the application's window.
TEST(ProgramStart, TheInstrumentWindowAnswersTheApplicationQueries) {
    TProgramTree tree;
    TProgram program(tree);
    ASSERT_TRUE(program.WaitReady()) << program.ErrorText().toStdString();
    const LRESULT window = program.Find("TAcqForm");
    struct TCase {
        QStringList args;
        QString answer;
    };
    const std::vector<TCase> cases{
        {{"--to", "TAcqForm", "UM_APPIDCHECK"}, QString("answer %1\n").arg(ZentrelAppID)},
        {{"--to", "TAcqForm", "UM_GETAPPHANDLE", QString::number(ZentrelAppID)}, QString("answer %1\n").arg(window)},
        {{"--to", "TAcqForm", "UM_GETAPPHANDLE", "12345"}, "answer 0\n"},
        {{"WM_NULL"}, "answer 0\n"},
    };
    for (const TCase& c : cases) {
        QProcess send;
        send.setProcessEnvironment(tree.Environment());
        send.start(ZENTREL_SEND, c.args);
        ASSERT_TRUE(send.waitForFinished(20000));
        EXPECT_EQ(send.exitCode(), 0) << c.args.join(' ').toStdString() << send.readAllStandardError().toStdString();
        EXPECT_EQ(QString::fromLatin1(send.readAllStandardOutput()), c.answer) << c.args.join(' ').toStdString();
    }
    EXPECT_TRUE(program.Close());
}

class HungCopy : public ::testing::Test {
protected:
    // The first copy, ready and then stopped: its window no longer answers.
    void StopFirst(TProgram& first) {
        ASSERT_TRUE(first.WaitReady()) << first.ErrorText().toStdString();
        ::kill(static_cast<pid_t>(first.Pid()), SIGSTOP);
    }
    TProgramTree tree;
};

TEST_F(HungCopy, NoEndsTheSecondStart) {
    TProgram first(tree);
    StopFirst(first);
    TProgram second(tree, "No", "second.txt");
    ASSERT_TRUE(second.WaitEnd());
    EXPECT_EQ(second.Process().exitCode(), 0);
    const QString errors = second.ErrorText();
    EXPECT_EQ(DialogCount(errors), 1);
    EXPECT_TRUE(errors.contains(QString("dialog: Zentrel: ") + QString(HungCopyQuestion).replace('\n', ' ')))
        << errors.toStdString();
    EXPECT_EQ(RecordLines(tree.Path("second.txt")).filter("start ").last(), "start Splash");
    EXPECT_EQ(first.Process().state(), QProcess::Running);
}

// Yes ends the first (SIGKILL) before the second goes on to its splash. The
// first is a copy from another folder whose name differs in case.
TEST_F(HungCopy, YesEndsTheFirstAndTheSecondRuns) {
    TProgram first(tree, {}, {}, tree.ProgramCopy("elsewhere", tree.Name().toUpper()));
    StopFirst(first);
    const qint64 firstPid = first.Pid();
    TProgram second(tree, "Yes", "second.txt");
    ASSERT_TRUE(first.WaitEnd(30000));
    EXPECT_EQ(first.Process().exitStatus(), QProcess::CrashExit);
    ASSERT_TRUE(second.WaitReady()) << second.ErrorText().toStdString();
    EXPECT_EQ(DialogCount(second.ErrorText()), 1);
    const QString log = tree.LogText();
    EXPECT_TRUE(log.contains(QString("Ended the Zentrel process %1").arg(firstPid))) << log.toStdString();
    EXPECT_TRUE(RecordLines(tree.Path("second.txt")).contains("start KeepAwake"));
    EXPECT_TRUE(second.Close());
}

// A process of another user with the program's name is not asked about.
TEST_F(HungCopy, AnotherUsersProcessDoesNotCount) {
    if (getuid() != 0) GTEST_SKIP() << "needs root to start a process as another user";
    const QString fake = tree.Path("other-user/" + tree.Name());
    QDir().mkpath(tree.Path("other-user"));
    chmod(QFile::encodeName(tree.Path("")).constData(), 0755);
    chmod(QFile::encodeName(tree.Path("other-user")).constData(), 0755);
    QFile::copy("/bin/sleep", fake);
    QProcess other;
    other.start("setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", fake, "120"});
    ASSERT_TRUE(other.waitForStarted());
    TProgram program(tree);
    ASSERT_TRUE(program.WaitReady()) << program.ErrorText().toStdString();
    EXPECT_EQ(DialogCount(program.ErrorText()), 0);
    EXPECT_EQ(other.state(), QProcess::Running);
    EXPECT_TRUE(program.Close());
    other.kill();
    other.waitForFinished();
}

// Two starts at the same moment: exactly one runs, the other ends with 0.
// Mostly the second waits for the first's start lock and raises it; when
// the younger wins the lock while the older is still loading (before it
// marks its start), the older counts as a copy without a window yet and
// the younger asks about it (answered Cancel here, so the younger ends).
TEST(ProgramStart, OfTwoStartsAtOnceExactlyOneRuns) {
    TProgramTree tree;
    TProgram one(tree), two(tree);
    ASSERT_TRUE(ProcessEventsUntil([&] {
        return one.Process().state() == QProcess::NotRunning || two.Process().state() == QProcess::NotRunning;
    }, std::chrono::seconds(90)));
    TProgram& ended = one.Process().state() == QProcess::NotRunning ? one : two;
    TProgram& running = &ended == &one ? two : one;
    EXPECT_EQ(ended.Process().exitCode(), 0);
    ASSERT_TRUE(running.WaitReady()) << running.ErrorText().toStdString();
    EXPECT_TRUE(running.Close());
}

// A copy killed outright leaves its socket; the next start lets it go.
TEST(ProgramStart, AStaleSocketDoesNotStopTheNextStart) {
    TProgramTree tree;
    {
        TProgram killed(tree);
        ASSERT_TRUE(killed.WaitReady()) << killed.ErrorText().toStdString();
        killed.Process().kill();
        ASSERT_TRUE(killed.WaitEnd());
    }
    ASSERT_TRUE(QFile::exists(tree.SocketPath()));
    TProgram next(tree);
    ASSERT_TRUE(next.WaitReady()) << next.ErrorText().toStdString();
    EXPECT_EQ(DialogCount(next.ErrorText()), 0);
    EXPECT_TRUE(next.Close());
}

}  // namespace
}  // namespace zentrel::test
